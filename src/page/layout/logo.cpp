#include "page/layout/logo.h"

#include "theme/themedata.h"

#include <QPainter>
#include <QPainterPath>

LogoMark::LogoMark(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void LogoMark::paintEvent(QPaintEvent*)
{
    // A rounded square in the primary colour holding a stylised "V" of two strokes over a network of
    // three nodes.
    const ColorScheme& c = themeColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(width(), height());
    QRectF box(0, 0, s, s);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(1, 1, -1, -1), s * 0.22, s * 0.22);
    p.fillPath(path, c.primary);
    QPen pen(c.onPrimary, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF left(s * 0.25, s * 0.28), bottom(s * 0.5, s * 0.74), right(s * 0.75, s * 0.28);
    p.drawPolyline(QList<QPointF> { left, bottom, right });
    p.setPen(Qt::NoPen);
    p.setBrush(c.primaryContainer);
    for (const QPointF& node : { left, bottom, right }) {
        p.drawEllipse(node, s * 0.075, s * 0.075);
    }
}

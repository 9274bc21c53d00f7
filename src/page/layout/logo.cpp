#include "page/layout/logo.h"

#include "theme/themedata.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

LogoMark::LogoMark(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void paintLogo(QPainter& p, qreal s)
{
    // A rounded square in the primary colour holding a stylised "V" of two strokes over a network of
    // three nodes.
    const ColorScheme& c = themeColors();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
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
    p.restore();
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintLogo(p, qMin(width(), height()));
}

QIcon logoIcon()
{
    QIcon icon;
    for (const int side : { 16, 24, 32, 48, 64, 256 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintLogo(painter, side);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

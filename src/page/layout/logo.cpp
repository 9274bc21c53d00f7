#include "page/layout/logo.h"

#include "theme/themedata.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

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

namespace {

// The mark drawn at whatever size is asked for, when it is asked for: nothing is drawn or kept at
// start-up beyond what the window system takes.
class LogoIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        paintLogo(*painter, std::min(rect.width(), rect.height()));
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // The sizes the window systems show a window's icon at.
        return { QSize(16, 16), QSize(32, 32), QSize(48, 48) };
    }
    QIconEngine* clone() const override { return new LogoIconEngine; }
};

} // namespace

QIcon logoIcon()
{
    return QIcon(new LogoIconEngine);
}

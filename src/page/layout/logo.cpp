#include "page/layout/logo.h"

#include "theme/themedata.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

// The mark's geometry, as fractions of its side, shared by the painter and the SVG.
constexpr qreal cornerRadius = 0.22;
constexpr qreal strokeWidth = 0.09;
constexpr qreal nodeRadius = 0.075;
constexpr QPointF nodes[] = { { 0.25, 0.28 }, { 0.5, 0.74 }, { 0.75, 0.28 } };

} // namespace

void paintLogo(QPainter& p, qreal s)
{
    const ColorScheme& c = themeColors();
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(0, 0, s, s);
    QPainterPath path;
    // Inset by a pixel at screen sizes, so that the antialiased edge is not cut; an icon of a few
    // pixels keeps its whole square.
    const qreal inset = s >= 32 ? 1 : 0;
    path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), s * cornerRadius, s * cornerRadius);
    p.fillPath(path, c.primary);
    QPen pen(c.onPrimary, s * strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QList<QPointF> points;
    for (const QPointF& node : nodes) {
        points << node * s;
    }
    p.drawPolyline(points);
    p.setPen(Qt::NoPen);
    p.setBrush(c.primaryContainer);
    for (const QPointF& node : points) {
        p.drawEllipse(node, s * nodeRadius, s * nodeRadius);
    }
}

QString logoSvg(int size)
{
    const ColorScheme& c = themeColors();
    const qreal s = size;
    auto n = [](qreal v) { return QString::number(v, 'g', 6); };
    QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(size);
    svg += QStringLiteral(
        "  <rect x=\"0\" y=\"0\" width=\"%1\" height=\"%1\" rx=\"%2\" ry=\"%2\" fill=\"%3\"/>\n")
               .arg(n(s), n(s * cornerRadius), c.primary.name());
    QStringList points;
    for (const QPointF& node : nodes) {
        points << n(node.x() * s) + u',' + n(node.y() * s);
    }
    svg += QStringLiteral("  <polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
                          "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
               .arg(points.join(u' '), c.onPrimary.name(), n(s * strokeWidth));
    for (const QPointF& node : nodes) {
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                   .arg(n(node.x() * s), n(node.y() * s), n(s * nodeRadius), c.primaryContainer.name());
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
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

LogoMark::LogoMark(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintLogo(p, qMin(width(), height()));
}

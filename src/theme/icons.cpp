#include "theme/icons.h"

#include "theme/iconmask.h"
#include "theme/themechoice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Masks drawn by the build for the icons of the first screen (the list in theme/bakedicons.txt), so
// that showing them needs no font at all.
struct BakedIcon {
    const char* name;
    int side;
    int offset; // into bakedIconBytes, side × side coverage bytes
};
#include "bakedicons.inc"

QImage bakedMask(const QString& name, int side)
{
    const QByteArray key = name.toLatin1();
    const auto end = std::end(bakedIcons);
    const auto it = std::lower_bound(std::begin(bakedIcons), end, std::pair(key.constData(), side),
        [](const BakedIcon& entry, const std::pair<const char*, int>& wanted) {
            const int order = std::strcmp(entry.name, wanted.first);
            return order < 0 || (order == 0 && entry.side < wanted.second);
        });
    if (it == end || key != it->name || it->side != side) {
        return {};
    }
    return QImage(bakedIconBytes + it->offset, side, side, side, QImage::Format_Alpha8);
}

// The icon font at a pixel size. All sizes come from one face read once from the resource.
QRawFont iconRawFont(int pixelSize)
{
    static const QRawFont base = []() {
        // The resource is stored uncompressed, so its bytes are used where they lie in the program.
        const QResource resource(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
        return QRawFont(data, 24, QFont::PreferNoHinting);
    }();
    static QHash<int, QRawFont> sizes;
    auto it = sizes.constFind(pixelSize);
    if (it == sizes.constEnd()) {
        it = sizes.insert(pixelSize, iconFontAt(base, pixelSize));
    }
    return *it;
}

} // namespace

QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal ratio)
{
    // Drawn at device pixels, so that the glyph is rasterised once at its final size.
    const int side = int(std::ceil(pixelSize * ratio));
    QImage mask = bakedMask(name, side);
    if (mask.isNull()) {
        mask = renderIconMask(iconRawFont(side), iconGlyph(name), side);
    }
    // The colour where the glyph covers the pixel, in proportion to the coverage.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

namespace {

// An icon in a colour of the theme follows the theme: drawn in the role's colour of the moment, so a
// change of scheme recolours every icon with the next paint. Other colours stay as they are.
class ThemedIconEngine : public QIconEngine {
public:
    ThemedIconEngine(QString name, int pixelSize, QColor color)
        : m_name(std::move(name))
        , m_size(pixelSize)
        , m_color(std::move(color))
        , m_role(schemeRoleOf(m_color))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const QColor color = m_role ? themeColors().*m_role : m_color;
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        if (m_cached.isNull() || m_cachedColor != color
            || !qFuzzyCompare(m_cached.devicePixelRatio(), ratio)) {
            m_cached = materialPixmap(m_name, m_size, color, ratio);
            m_cachedColor = color;
            m_disabled = QPixmap();
        }
        QPixmap drawn = m_cached;
        if (mode == QIcon::Disabled) {
            // Greyed by the style, as a plain pixmap icon is.
            if (m_disabled.isNull()) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                m_disabled = QApplication::style()->generatedIconPixmap(QIcon::Disabled, m_cached, &option);
            }
            drawn = m_disabled;
        }
        const QSize fits = actualSize(size, mode, QIcon::Off);
        if (fits.width() < m_size) {
            drawn = drawn.scaled(fits * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            drawn.setDevicePixelRatio(ratio);
        }
        return drawn;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As a plain pixmap icon paints: the pixmap for the rect, drawn into it.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        QSize side(m_size, m_size);
        if (side.width() > size.width() || side.height() > size.height()) {
            side.scale(size, Qt::KeepAspectRatio);
        }
        return side;
    }
    QIconEngine* clone() const override { return new ThemedIconEngine(m_name, m_size, m_color); }
    QString key() const override { return QStringLiteral("varnek-themed"); }

private:
    QString m_name;
    int m_size;
    QColor m_color;
    QColor ColorScheme::*m_role;
    QPixmap m_cached;
    QColor m_cachedColor;
    QPixmap m_disabled;
};

} // namespace

QIcon materialIcon(const QString& name, int pixelSize, const QColor& color)
{
    // Drawn when first painted, for the screen's device pixel ratio, in the theme's colour of the moment.
    return QIcon(new ThemedIconEngine(name, pixelSize, color));
}

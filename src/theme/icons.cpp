#include "theme/icons.h"

#include "theme/iconmask.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QResource>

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

QIcon materialIcon(const QString& name, int pixelSize, const QColor& color)
{
    // Drawn for the sharpest screen there is, so that no screen needs it scaled up; on one of ratio 1
    // nothing has to be scaled at all.
    return QIcon(materialPixmap(name, pixelSize, color, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0));
}

#include "theme/icons.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

struct Codepoint {
    const char* name;
    char32_t code;
};

// Sorted by name when the build generates it.
constexpr Codepoint codepoints[] = {
#include "materialcodepoints.inc"
};

const Codepoint* findCodepoint(const QByteArray& name)
{
    const auto end = std::end(codepoints);
    const auto it = std::lower_bound(
        std::begin(codepoints), end, name, [](const Codepoint& entry, const QByteArray& key) {
            return std::strcmp(entry.name, key.constData()) < 0;
        });
    return it != end && name == it->name ? it : nullptr;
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
        QRawFont font = base;
        font.setPixelSize(pixelSize);
        it = sizes.insert(pixelSize, font);
    }
    return *it;
}

} // namespace

QString iconGlyph(const QString& name)
{
    const QByteArray key = name.toLatin1();
    const Codepoint* entry = findCodepoint(key);
    // The font has one style; an outlined, rounded or sharp name falls back to the plain glyph.
    for (const char* style : { "_outlined", "_rounded", "_sharp" }) {
        if (!entry && key.endsWith(style)) {
            entry = findCodepoint(key.chopped(int(std::strlen(style))));
        }
    }
    if (!entry) {
        return {};
    }
    return QString::fromUcs4(&entry->code, 1);
}

QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal ratio)
{
    // Drawn at device pixels, so that the glyph is rasterised once at its final size.
    const int side = int(std::ceil(pixelSize * ratio));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    const QRawFont font = iconRawFont(side);
    const QList<quint32> glyphs
        = font.isValid() ? font.glyphIndexesForString(iconGlyph(name)) : QList<quint32> {};
    if (!glyphs.isEmpty() && glyphs.first() != 0) {
        // The icons are drawn on the em square: centred across the advance and between ascent and descent.
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        const qreal x = (side - advances.first().x()) / 2;
        const qreal baseline = (side - (font.ascent() + font.descent())) / 2 + font.ascent();
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({ glyphs.first() });
        run.setPositions({ QPointF(x, baseline) });
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon materialIcon(const QString& name, int pixelSize, const QColor& color)
{
    // Drawn for the sharpest screen there is, so that no screen needs it scaled up; on one of ratio 1
    // nothing has to be scaled at all.
    return QIcon(materialPixmap(name, pixelSize, color, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0));
}

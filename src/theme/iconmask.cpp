#include "theme/iconmask.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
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

QRawFont iconFontAt(const QRawFont& base, int pixelSize)
{
    QRawFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

QImage renderIconMask(const QRawFont& font, const QString& glyph, int side)
{
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    const QList<quint32> glyphs = font.isValid() ? font.glyphIndexesForString(glyph) : QList<quint32> {};
    if (glyphs.isEmpty() || glyphs.first() == 0) {
        return mask;
    }
    // The icons are drawn on the em square: centred across the advance and between ascent and descent.
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const qreal x = (side - advances.first().x()) / 2;
    const qreal baseline = (side - (font.ascent() + font.descent())) / 2 + font.ascent();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ glyphs.first() });
    run.setPositions({ QPointF(x, baseline) });
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return mask;
}

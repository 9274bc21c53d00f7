#include "theme/themedata.h"

#include "theme/themestyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// sRGB <-> CIE L*a*b* (D65).
double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;

double labF(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}
double labFInv(double t)
{
    return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0);
}

struct Lab {
    double l, a, b;
};

Lab toLab(const QColor& color)
{
    double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    double fx = labF(x / Xn), fy = labF(y / Yn), fz = labF(z / Zn);
    return { 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz) };
}

// Linear RGB of a Lab colour; false when it falls outside sRGB.
bool fromLab(const Lab& lab, double rgb[3])
{
    double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    double x = Xn * labFInv(fx), y = Yn * labFInv(fy), z = Zn * labFInv(fz);
    rgb[0] = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    rgb[1] = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    rgb[2] = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    constexpr double eps = 1e-6;
    return std::all_of(rgb, rgb + 3, [](double c) { return c >= -eps && c <= 1 + eps; });
}

} // namespace

QColor toneOf(const QColor& seed, double tone, double chroma)
{
    const Lab lab = toLab(seed);
    const double hue = std::atan2(lab.b, lab.a);
    double rgb[3] = { 0, 0, 0 };
    // Lower the chroma until the colour fits into sRGB.
    for (double c = chroma; c >= 0; c -= 0.5) {
        if (fromLab({ tone, c * std::cos(hue), c * std::sin(hue) }, rgb)) {
            break;
        }
    }
    return QColor::fromRgbF(float(std::clamp(fromLinear(std::clamp(rgb[0], 0.0, 1.0)), 0.0, 1.0)),
        float(std::clamp(fromLinear(std::clamp(rgb[1], 0.0, 1.0)), 0.0, 1.0)),
        float(std::clamp(fromLinear(std::clamp(rgb[2], 0.0, 1.0)), 0.0, 1.0)));
}

double chromaOf(const QColor& color)
{
    const Lab lab = toLab(color);
    return std::hypot(lab.a, lab.b);
}

ColorScheme ColorScheme::fromSeed(const QColor& seed)
{
    const Lab lab = toLab(seed);
    const double seedChroma = std::hypot(lab.a, lab.b);
    // Chroma of the palettes, after Material 3: primary keeps the seed's colourfulness (at least 48),
    // secondary is muted, the neutrals are nearly grey.
    const double primary = std::max(seedChroma, 48.0), secondary = 16, neutral = 4, neutralVariant = 8;
    ColorScheme s;
    s.primary = toneOf(seed, 40, primary);
    s.onPrimary = toneOf(seed, 100, primary);
    s.primaryContainer = toneOf(seed, 90, primary);
    s.secondary = toneOf(seed, 40, secondary);
    s.secondaryContainer = toneOf(seed, 90, secondary);
    s.surface = toneOf(seed, 98, neutral);
    s.surfaceVariant = toneOf(seed, 90, neutralVariant);
    s.onSurface = toneOf(seed, 10, neutral);
    s.onSurfaceVariant = toneOf(seed, 30, neutralVariant);
    s.outlineVariant = toneOf(seed, 80, neutralVariant);
    s.dialogBackground = toneOf(seed, 94, neutral);
    s.deriveDisabledColors();
    return s;
}

void ColorScheme::deriveDisabledColors()
{
    const auto over = [this](double opacity) {
        const auto mix
            = [opacity](float top, float bottom) { return float(top * opacity + bottom * (1 - opacity)); };
        return QColor::fromRgbF(mix(onSurface.redF(), surface.redF()),
            mix(onSurface.greenF(), surface.greenF()), mix(onSurface.blueF(), surface.blueF()));
    };
    disabledContent = over(0.38);
    disabledOutline = over(0.12);
    disabledContainer = over(0.04);
}

namespace {
ColorScheme& currentScheme()
{
    // The seed: Material blue 500, until the options say otherwise (theme/themechoice.h).
    static ColorScheme scheme = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3));
    return scheme;
}
} // namespace

const ColorScheme& themeColors()
{
    return currentScheme();
}

void setThemeColors(const ColorScheme& colors)
{
    currentScheme() = colors;
}

QFont themeFont(int pixelSize)
{
    // The first family of these that the machine has; naming only that one spares the font machinery
    // a fallback search for each missing name.
    static const QStringList families = []() {
        const QStringList wanted { QStringLiteral("Noto_Sans_SC"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Sans SC") };
        // Looked up among the installed families' names: asking for each name (hasFamily) would run the
        // font configuration's alias rules over it, which costs more than the rest of the fonts' set-up.
        const QStringList installed = QFontDatabase::families();
        for (const QString& family : wanted) {
            if (installed.contains(family, Qt::CaseInsensitive)) {
                return QStringList { family };
            }
        }
        return wanted;
    }();
    QFont font;
    font.setFamilies(families);
    // Glyphs fitted to whole pixels: crisp at the small sizes of the screens, and each glyph is drawn
    // once per size rather than once for every fraction of a pixel it may start at.
    font.setHintingPreference(QFont::PreferFullHinting);
    if (pixelSize > 0) {
        font.setPixelSize(pixelSize);
    }
    return font;
}

QFont titleFont()
{
    QFont font = themeFont(titleTextSize);
    // Without a medium face the regular one is drawn either way (only bold is synthesised); asking for
    // the regular weight then shares its prepared font with the body text.
    static const bool hasMedium = [&font]() {
        const QString family = font.families().constFirst();
        const QStringList styles = QFontDatabase::styles(family);
        return std::any_of(styles.begin(), styles.end(),
            [&](const QString& style) { return QFontDatabase::weight(family, style) == QFont::Medium; });
    }();
    if (hasMedium) {
        font.setWeight(QFont::Medium);
    }
    return font;
}

QPalette themePalette(const ColorScheme& c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Button, c.surface);
    // Text on buttons and boxes is on-surface unless the theme's style gives a control its own.
    palette.setColor(QPalette::ButtonText, c.onSurface);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    // What the style draws itself for a disabled control (check marks, arrows, frames) uses these.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::PlaceholderText, QPalette::HighlightedText }) {
        palette.setColor(QPalette::Disabled, role, c.disabledContent);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, c.disabledContainer);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.disabledContainer);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.disabledOutline);
    return palette;
}

void applyToolTipColors(const ColorScheme& c)
{
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, c.onSurface);
    tip.setColor(QPalette::ToolTipText, c.surface);
    QToolTip::setPalette(tip);
}

void applyTheme(QApplication& app)
{
    app.setStyle(new ThemeStyle);
    const ColorScheme& c = themeColors();
    app.setPalette(themePalette(c));
    app.setFont(themeFont(bodyTextSize));
    applyToolTipColors(c);
    // No style sheet anywhere: the theme's style draws everything.
}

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
    const auto over = [&s](double opacity) {
        const auto mix
            = [opacity](float top, float bottom) { return float(top * opacity + bottom * (1 - opacity)); };
        return QColor::fromRgbF(mix(s.onSurface.redF(), s.surface.redF()),
            mix(s.onSurface.greenF(), s.surface.greenF()), mix(s.onSurface.blueF(), s.surface.blueF()));
    };
    s.disabledContent = over(0.38);
    s.disabledOutline = over(0.12);
    s.disabledContainer = over(0.04);
    return s;
}

const ColorScheme& themeColors()
{
    // The seed: Material blue 500.
    static const ColorScheme scheme = ColorScheme::fromSeed(QColor(0x21, 0x96, 0xF3));
    return scheme;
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

QString applicationStyleSheet(const ColorScheme& c)
{
    // Values are named, not numbered: a rule can go or come without shifting the others' values.
    // A rule for a few widgets names them by id (#name) or by a class of their own: each widget is
    // matched against every rule kept under its classes (QLineEdit, QToolButton, ...), so a rule kept
    // there for widgets elsewhere slows the styling of each such widget it covers.
    // The sheet is set on the other tabs and the layers only (applyThemeSheet); the first tab and the
    // title bar are drawn by ThemeStyle after these same rules (theirs are kept here as its reference:
    // test_theme draws each first-tab control both ways and compares them).
    QString sheet = QStringLiteral(R"(
QMainWindow, #pageBackground { background: {surface}; }
#titleBar { background: {primary}; }
#titleBar TextLabel { color: {onPrimary}; }
#outlinedCard { border: 1px solid {outlineVariant}; border-radius: 12px; background: transparent; }
QLineEdit { border: 1px solid {outlineVariant}; border-radius: 6px; padding: 4px 6px; background: {surface}; selection-background-color: {primaryContainer}; }
QLineEdit:focus { border: 2px solid {primary}; }
QLineEdit[readOnly="true"] { background: {surface}; }
QPushButton { border: 1px solid {outlineVariant}; border-radius: 16px; padding: 6px 14px; background: transparent; color: {primary}; }
QPushButton:hover { background: {primaryContainer}; }
QPushButton:pressed { background: {secondaryContainer}; }
QPushButton#filledButton { background: {primary}; color: {onPrimary}; border: none; }
QToolButton { border: none; border-radius: 16px; padding: 4px; background: transparent; }
QToolButton:hover { background: {primaryContainer}; }
QComboBox { border: 1px solid {outlineVariant}; border-radius: 6px; padding: 4px 8px; background: {surface}; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; background: transparent; }
QComboBox::down-arrow { image: url(:/theme/arrow_drop_down.png); width: 20px; height: 20px; }
QComboBox::down-arrow:disabled { image: url(:/theme/arrow_drop_down_disabled.png); }
QCheckBox[textSize="18"]::indicator { width: 18px; height: 18px; }
QScrollArea { background: transparent; border: none; }
QToolTip { color: {surface}; background: {onSurface}; border: none; padding: 4px; }
QMenu { background: {surface}; border: 1px solid {outlineVariant}; }
QMenu::item:selected { background: {primaryContainer}; }
#dialogFrame, #dialogTextBox { background: {surfaceVariant}; border-radius: 4px; }
#dialogText { color: {onSurfaceVariant}; font-size: 20px; }
#commandText { color: {onSurfaceVariant}; font-size: 18px; }
QTabBar#tabStrip { background: transparent; }
QTabBar#tabStrip::tab { color: {onPrimary}; background: transparent; font-size: {tabTextSize}px; padding: 6px 18px 6px 18px; margin-bottom: 5px; border: none; border-bottom: 3px solid transparent; }
QTabBar#tabStrip::tab:selected { border-bottom: 3px solid {onPrimary}; }
QTabBar#tabStrip::tab:hover { background: rgba(255,255,255,30); }
QTabBar#tabStrip QToolButton { background: {primary}; color: {onPrimary}; border: none; }
#titleBar QToolButton { color: {onPrimary}; padding: 0; border-radius: 4px; }
#titleBar QToolButton:hover { background: rgba(255,255,255,40); }
QPushButton#confirmCancel { border: 2px solid {secondary}; color: {secondary}; border-radius: 16px; padding: 8px 10px; background: transparent; }
QPushButton#confirmOk { background: {secondary}; color: {surface}; border: none; border-radius: 16px; padding: 8px 14px; }
QPushButton[emphasis="true"] { border: 2px solid {primary}; color: {primary}; }
QPushButton[tone="secondary"] { border: 2px solid {secondary}; color: {secondary}; }
FieldMessage { color: {fieldMessage}; font-size: {smallTextSize}px; }
QToolButton#todoAdd { border: 1px solid {primary}; border-radius: 8px; }
QComboBox#cardSelector[connected="true"] { color: {cardConnected}; }
QComboBox#cardSelector[connected="false"] { color: {cardOther}; }
QComboBox#cardSelector QAbstractItemView { color: {onSurface}; }
#aboutDivider { background: {outlineVariant}; }
#secureCrtPathField, #xshellPathField { border: 1px solid {outlineVariant}; border-radius: 12px; padding: 2px 8px; }
QLineEdit[commandField="true"] { background: {surfaceVariant}; border: 1px solid {outlineVariant}; border-radius: 12px; padding: 4px 10px; }
QLineEdit[commandField="true"]:focus { border: 2px solid {primary}; }
#searchDivider { background: {outlineVariant}; }
#secureCrtBrowse, #xshellBrowse { border: 2px solid {primary}; border-radius: 15px; padding: 4px 16px; }
#todoEditBar { background: {secondaryContainer}; }
#todoTitle { background: white; border: 1px solid black; border-radius: 12px; padding: 0 12px; }
#todoSave { background: {primaryContainer}; color: {onSurface}; border: none; border-radius: 16px; }
#todoSave:hover { background: {secondaryContainer}; }
#richTextToolbar { background: {surfaceVariant}; }
FormatButton { border-radius: 4px; padding: 3px; }
FormatButton:checked { background: {primaryContainer}; border: 1px solid {primary}; }
QLineEdit:disabled { color: {disabledContent}; background: {disabledContainer}; border: 1px solid {disabledOutline}; }
QPushButton:disabled, QPushButton[emphasis="true"]:disabled { color: {disabledContent}; border: 1px solid {disabledOutline}; background: transparent; }
QPushButton#filledButton:disabled, QPushButton#confirmOk:disabled, QPushButton#todoSave:disabled { color: {disabledContent}; background: {disabledOutline}; }
QComboBox:disabled { color: {disabledContent}; background: {disabledContainer}; border: 1px solid {disabledOutline}; }
)");
    auto n = [](const QColor& color) { return color.name(QColor::HexArgb); };
    const std::pair<const char*, QString> values[] = {
        { "surface", n(c.surface) },
        { "surfaceVariant", n(c.surfaceVariant) },
        { "onSurface", n(c.onSurface) },
        { "onSurfaceVariant", n(c.onSurfaceVariant) },
        { "primary", n(c.primary) },
        { "onPrimary", n(c.onPrimary) },
        { "primaryContainer", n(c.primaryContainer) },
        { "secondary", n(c.secondary) },
        { "secondaryContainer", n(c.secondaryContainer) },
        { "outlineVariant", n(c.outlineVariant) },
        { "dialogBackground", n(c.dialogBackground) },
        { "disabledContent", n(c.disabledContent) },
        { "disabledOutline", n(c.disabledOutline) },
        { "disabledContainer", n(c.disabledContainer) },
        { "cardConnected", n(QColor(cardConnectedColor)) },
        { "cardOther", n(QColor(cardOtherColor)) },
        { "fieldMessage", n(QColor(fieldMessageColor)) },
        { "smallTextSize", QString::number(smallTextSize) },
        { "tabTextSize", QString::number(tabTextSize) },
    };
    for (const auto& [name, value] : values) {
        sheet.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    }
    return sheet;
}

QPalette themePalette(const ColorScheme& c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Button, c.surface);
    // Text on buttons and boxes is on-surface unless a rule of the style sheet says otherwise.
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

void applyTheme(QApplication& app)
{
    app.setStyle(new ThemeStyle);
    const ColorScheme& c = themeColors();
    app.setPalette(themePalette(c));
    app.setFont(themeFont(bodyTextSize));
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, c.onSurface);
    tip.setColor(QPalette::ToolTipText, c.surface);
    QToolTip::setPalette(tip);
    // No application style sheet: the first tab and the window's frame are drawn by the theme's
    // style; the other tabs and the layers take the sheet on their roots (applyThemeSheet).
}

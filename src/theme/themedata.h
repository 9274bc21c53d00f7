#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QPalette;

// The light colour scheme, derived from the seed colour by tone, and the roles the screens use.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor secondary;
    QColor secondaryContainer;
    QColor surface;
    QColor surfaceVariant;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outlineVariant;
    QColor dialogBackground;
    // Disabled controls: their text and marks, their outline and their fill, each on-surface laid
    // over the surface (38 %, 12 % and 4 % as Material's disabled states have it).
    QColor disabledContent;
    QColor disabledOutline;
    QColor disabledContainer;

    static ColorScheme fromSeed(const QColor& seed);
    // The three disabled colours from surface and on-surface.
    void deriveDisabledColors();
};

// A colour of the seed's hue at the given tone (CIE L*), with the chroma clipped into sRGB.
QColor toneOf(const QColor& seed, double tone, double chroma);
// The colourfulness (CIE chroma) of a colour.
double chromaOf(const QColor& color);

// The scheme the screens are drawn in now.
const ColorScheme& themeColors();
// Replaces it (theme/themechoice.h repaints the running program with it).
void setThemeColors(const ColorScheme& colors);

// The marks of a connected network card and of any other one.
inline constexpr QRgb cardConnectedColor = 0xFF4CAF50;
inline constexpr QRgb cardOtherColor = 0xFFF44336;
// The messages under form fields.
inline constexpr QRgb fieldMessageColor = 0xFFB3261E;

// Text sizes, in device-independent pixels like every other measure of the screens. The first window
// uses only these, so that few sizes of the font have to be prepared before it shows.
inline constexpr int bodyTextSize = 14; // ordinary text
inline constexpr int smallTextSize = 12; // messages under form fields
inline constexpr int titleTextSize = 14; // the small title style of panel headings, in medium weight
inline constexpr int tabTextSize = 18; // the tab labels and the window title

// The program's font: "Noto_Sans_SC" where bundled, otherwise Noto Sans CJK SC; a pixel size of 0
// keeps the default size.
QFont themeFont(int pixelSize = 0);

// The small title style: panel headings.
QFont titleFont();

// The application's palette: the scheme's roles, and the disabled colours for disabled controls.
QPalette themePalette(const ColorScheme& colors);

// Tool tips in the scheme's colours: on-surface with surface-coloured text.
void applyToolTipColors(const ColorScheme& colors);

// The theme's style (over Fusion, theme/themestyle.h), palette, fonts and tool tips.
void applyTheme(QApplication& app);

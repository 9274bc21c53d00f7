#pragma once

#include "theme/themedata.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <array>

// What the options page chose for the look: the seed colour the whole scheme is derived from, and
// light, dark or whatever the desktop prefers. Kept in the record as themeColor ("#rrggbb") and
// themeLightMode ("light", "dark", "system").
enum class Appearance { Light, Dark, System };

struct ThemeChoice {
    QColor seed;
    Appearance appearance = Appearance::Light;
    bool operator==(const ThemeChoice& other) const = default;
};

// The program's own seed (Material blue 500).
inline const QColor defaultSeed { 0x21, 0x96, 0xF3 };

// The named seeds the options page offers.
struct NamedSeed {
    const char* name;
    QRgb rgb;
};
inline constexpr std::array<NamedSeed, 7> namedSeeds { {
    { "蓝色", 0x2196F3 },
    { "青色", 0x009688 },
    { "绿色", 0x4CAF50 },
    { "紫色", 0x673AB7 },
    { "橙色", 0xFF9800 },
    { "红色", 0xF44336 },
    { "灰蓝", 0x607D8B },
} };

// The stored values read back; anything the program does not know falls back to today's look (the
// default seed, light).
ThemeChoice themeChoiceFromRecord(const QVariant& themeColor, const QVariant& themeLightMode);
QString storedColor(const QColor& seed);
QString storedAppearance(Appearance appearance);

// The dark scheme of a seed, with the same palettes as the light one at Material's dark tones.
ColorScheme darkSchemeFromSeed(const QColor& seed);

// The scheme a choice shows, given whether the desktop prefers dark.
ColorScheme schemeFor(const ThemeChoice& choice, bool desktopPrefersDark);

// The role of the scheme of the moment that has this colour (primary, onSurface, ...), or none.
QColor ColorScheme::*schemeRoleOf(const QColor& color);

// Whether the desktop prefers a dark look: Windows' "apps use light theme" setting; elsewhere the
// window colour of the palette the desktop gave the program before the theme replaced it.
bool desktopPrefersDark();
// Remembers the desktop's palette; called before the theme sets its own.
void noteDesktopPalette();

// Shows the running program in the choice's scheme at once: the application's palette, tool tips,
// every palette set from the old scheme and every themed icon. Nothing when the scheme stays the same.
void applyThemeChoice(const ThemeChoice& choice);
// The choice shown now.
const ThemeChoice& currentThemeChoice();

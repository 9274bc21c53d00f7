#include "theme/themechoice.h"

#include <QApplication>
#include <QOperatingSystemVersion>
#include <QPalette>
#include <QRegularExpression>
#include <QSettings>
#include <QWidget>

#include <optional>

#include <algorithm>

ThemeChoice themeChoiceFromRecord(const QVariant& themeColor, const QVariant& themeLightMode)
{
    ThemeChoice choice { defaultSeed, Appearance::Light };
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const QString color = themeColor.toString().trimmed();
    if (hex.match(color).hasMatch()) {
        choice.seed = QColor(color);
    }
    const QString mode = themeLightMode.toString().trimmed();
    if (mode == QLatin1String("dark")) {
        choice.appearance = Appearance::Dark;
    } else if (mode == QLatin1String("system")) {
        choice.appearance = Appearance::System;
    }
    return choice;
}

QString storedColor(const QColor& seed)
{
    return seed.name(QColor::HexRgb);
}

QString storedAppearance(Appearance appearance)
{
    switch (appearance) {
    case Appearance::Dark:
        return QStringLiteral("dark");
    case Appearance::System:
        return QStringLiteral("system");
    case Appearance::Light:
        break;
    }
    return QStringLiteral("light");
}

ColorScheme darkSchemeFromSeed(const QColor& seed)
{
    // The light scheme's palettes (ColorScheme::fromSeed), at the tones Material 3 gives each role in
    // its dark scheme.
    const double primary = std::max(chromaOf(seed), 48.0), secondary = 16, neutral = 4, neutralVariant = 8;
    ColorScheme s;
    s.primary = toneOf(seed, 80, primary);
    s.onPrimary = toneOf(seed, 20, primary);
    s.primaryContainer = toneOf(seed, 30, primary);
    s.secondary = toneOf(seed, 80, secondary);
    s.secondaryContainer = toneOf(seed, 30, secondary);
    s.surface = toneOf(seed, 6, neutral);
    s.surfaceVariant = toneOf(seed, 30, neutralVariant);
    s.onSurface = toneOf(seed, 90, neutral);
    s.onSurfaceVariant = toneOf(seed, 80, neutralVariant);
    s.outlineVariant = toneOf(seed, 30, neutralVariant);
    s.dialogBackground = toneOf(seed, 17, neutral);
    s.deriveDisabledColors();
    return s;
}

ColorScheme schemeFor(const ThemeChoice& choice, bool desktopPrefersDark)
{
    const bool dark = choice.appearance == Appearance::Dark
        || (choice.appearance == Appearance::System && desktopPrefersDark);
    return dark ? darkSchemeFromSeed(choice.seed) : ColorScheme::fromSeed(choice.seed);
}

namespace {

constexpr std::array<QColor ColorScheme::*, 14> schemeRoles { &ColorScheme::primary, &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer, &ColorScheme::secondary, &ColorScheme::secondaryContainer,
    &ColorScheme::surface, &ColorScheme::surfaceVariant, &ColorScheme::onSurface,
    &ColorScheme::onSurfaceVariant, &ColorScheme::outlineVariant, &ColorScheme::dialogBackground,
    &ColorScheme::disabledContent, &ColorScheme::disabledOutline, &ColorScheme::disabledContainer };

ThemeChoice& shownChoice()
{
    static ThemeChoice choice { defaultSeed, Appearance::Light };
    return choice;
}

std::optional<bool>& desktopDarkPalette()
{
    static std::optional<bool> dark;
    return dark;
}

// A palette set from the old scheme, in the new one: each colour that was a role's takes the role's new
// colour; colours of no role stay.
QPalette remapped(QPalette palette, const ColorScheme& from, const ColorScheme& to)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            const QColor colour = palette.color(g, r);
            for (QColor ColorScheme::*schemeRole : schemeRoles) {
                if (colour == from.*schemeRole) {
                    palette.setColor(g, r, to.*schemeRole);
                    break;
                }
            }
        }
    }
    return palette;
}

} // namespace

QColor ColorScheme::*schemeRoleOf(const QColor& color)
{
    for (QColor ColorScheme::*role : schemeRoles) {
        if (themeColors().*role == color) {
            return role;
        }
    }
    return nullptr;
}

void noteDesktopPalette()
{
    desktopDarkPalette() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool desktopPrefersDark()
{
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
        const QSettings personalize(
            QStringLiteral(
                "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
    }
    return desktopDarkPalette().value_or(false);
}

const ThemeChoice& currentThemeChoice()
{
    return shownChoice();
}

void applyThemeChoice(const ThemeChoice& choice)
{
    shownChoice() = choice;
    const ColorScheme before = themeColors();
    const ColorScheme after = schemeFor(choice, desktopPrefersDark());
    const bool same = std::all_of(
        schemeRoles.begin(), schemeRoles.end(), [&](auto role) { return before.*role == after.*role; });
    if (same) {
        return;
    }
    setThemeColors(after);
    if (!qApp) {
        return;
    }
    QApplication::setPalette(themePalette(after));
    applyToolTipColors(after);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_SetPalette)) {
            widget->setPalette(remapped(widget->palette(), before, after));
        }
    }
    for (QWidget* widget : widgets) {
        widget->update();
    }
}

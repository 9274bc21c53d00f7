#include "theme/themechoice.h"

#include <QRegularExpression>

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
    // Disabled states: on-surface laid over the surface, as in the light scheme.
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

ColorScheme schemeFor(const ThemeChoice& choice, bool desktopPrefersDark)
{
    const bool dark = choice.appearance == Appearance::Dark
        || (choice.appearance == Appearance::System && desktopPrefersDark);
    return dark ? darkSchemeFromSeed(choice.seed) : ColorScheme::fromSeed(choice.seed);
}

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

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

    static ColorScheme fromSeed(const QColor& seed);
};

// A colour of the seed's hue at the given tone (CIE L*), with the chroma clipped into sRGB.
QColor toneOf(const QColor& seed, double tone, double chroma);

const ColorScheme& themeColors();

// The program's font: "Noto_Sans_SC" where bundled, otherwise Noto Sans CJK SC.
QFont themeFont(int pointSize = 0);

QString applicationStyleSheet(const ColorScheme& colors);

// Fusion base style, palette, fonts and the one application style sheet.
void applyTheme(QApplication& app);

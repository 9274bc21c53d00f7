#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// The Material icon font, embedded at build time; icons are named as in the Material set
// ("home_outlined", "network_check", ...).
QFont iconFont(int pixelSize);

// The glyph of a named icon; an empty text for an unknown name.
QString iconGlyph(const QString& name);

// The icon drawn as a pixmap, for buttons and menus.
QIcon materialIcon(const QString& name, int pixelSize, const QColor& color);

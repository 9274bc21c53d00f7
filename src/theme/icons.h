#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Material icons, drawn from the icon font embedded at build time; icons are named as in the
// Material set ("home_outlined", "network_check", ...). The font is read straight from its data and
// never goes through the system's font matching, which is both faster and immune to other fonts of
// the same family name installed on the machine.

// The glyph of a named icon; an empty text for an unknown name.
QString iconGlyph(const QString& name);

// The icon drawn into a square pixmap of the given size (in device-independent pixels) at the given
// device pixel ratio.
QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal ratio = 2.0);

// The icon drawn as a pixmap, for buttons and menus.
QIcon materialIcon(const QString& name, int pixelSize, const QColor& color);

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Material icons, named as in the Material set ("home_outlined", "network_check", ...). Those listed
// in theme/bakedicons.txt were drawn by the build; any other is drawn from the icon font embedded in
// the program, read straight from its data and never through the system's font matching (faster, and
// immune to other fonts of the same family name installed on the machine).

// The icon drawn into a square pixmap of the given size (in device-independent pixels) at the given
// device pixel ratio.
QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal ratio = 2.0);

// The icon drawn as a pixmap, for buttons and menus.
QIcon materialIcon(const QString& name, int pixelSize, const QColor& color);

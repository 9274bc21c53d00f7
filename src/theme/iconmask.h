#pragma once

#include <QImage>
#include <QRawFont>
#include <QString>

// The glyph of a named icon ("home_outlined" falls back to "home"); an empty text for an unknown name.
QString iconGlyph(const QString& name);

// The coverage of one Material icon glyph, centred on the em square of a side × side image
// (Format_Alpha8; empty where the font has no such glyph). The program and the build's icon baker draw
// icons with this one function, so a baked icon is the very image the program would draw.
QImage renderIconMask(const QRawFont& font, const QString& glyph, int side);

// The icon font at one pixel size, from the font file's bytes.
QRawFont iconFontAt(const QRawFont& base, int pixelSize);

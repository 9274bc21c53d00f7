#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

// A button that is only a Material icon of the given size and colour, with the hand cursor; its look
// comes from the theme style (its tool-button box).
QToolButton* iconButton(const QString& name, const QString& icon, int size, const QColor& color,
    const QString& tip = {}, QWidget* parent = nullptr);
// The same made of a button of a class of its own.
void makeIconButton(QToolButton* button, const QString& name, const QString& icon, int size,
    const QColor& color, const QString& tip = {});

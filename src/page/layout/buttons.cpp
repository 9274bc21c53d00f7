#include "page/layout/buttons.h"

#include "theme/icons.h"

void makeIconButton(QToolButton* button, const QString& name, const QString& icon, int size,
    const QColor& color, const QString& tip)
{
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, size, color));
    button->setIconSize(QSize(size, size));
    if (!tip.isEmpty()) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
    button->setCursor(Qt::PointingHandCursor);
}

QToolButton* iconButton(const QString& name, const QString& icon, int size, const QColor& color,
    const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    makeIconButton(button, name, icon, size, color, tip);
    return button;
}

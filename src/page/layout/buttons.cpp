#include "page/layout/buttons.h"

#include "theme/icons.h"

QToolButton* iconButton(const QString& name, const QString& icon, int size, const QColor& color,
    const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, size, color));
    button->setIconSize(QSize(size, size));
    if (!tip.isEmpty()) {
        button->setToolTip(tip);
    }
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

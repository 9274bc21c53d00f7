#pragma once

#include "page/layout/router.h"

#include <QLabel>
#include <QString>

// The named widget on the topmost layer (the open dialog or page), or nullptr when no layer is open or
// it holds none.
template <typename T> T* onTopLayer(const QString& name)
{
    Layer* top = Router::instance().top();
    return top ? top->findChild<T*>(name) : nullptr;
}

// The text of the named label on the topmost layer, the dialog's own text unless named otherwise; ""
// when there is none.
inline QString topLayerText(const QString& name = QStringLiteral("dialogText"))
{
    const QLabel* label = onTopLayer<QLabel>(name);
    return label ? label->text() : QString();
}

#pragma once

#include "tools/controller.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

// Rebuilds a view whenever its controller signals one of the view's update identifiers. The
// connection ends with the view.
inline void bindUpdates(
    QWidget* view, Controller* controller, const QStringList& ids, std::function<void()> refresh)
{
    QObject::connect(controller, &Controller::updated, view,
        [ids, refresh = std::move(refresh)](const QStringList& changed) {
            for (const QString& id : changed) {
                if (ids.contains(id)) {
                    refresh();
                    return;
                }
            }
        });
}

#pragma once

#include "tools/desktop/logcategories.h"
#include "tools/typename.h"

#include <QCoro/QCoroTask>

#include <exception>

// Starts a task nobody awaits. Its failure would otherwise vanish, so it is written to the log: only
// that it failed and the kind of error, never the error's text, which can carry a command line and
// with it a password.
template <typename T> void startDetached(QCoro::Task<T> task, const char* what)
{
    [](QCoro::Task<T> running, const char* name) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (const std::exception& error) {
            qCWarning(lcTasks, "%s failed (%s)", name, readableTypeName(typeid(error)).c_str());
        } catch (...) {
            qCWarning(lcTasks, "%s failed", name);
        }
    }(std::move(task), what);
}

#pragma once

#include <QCoro/QCoroTask>

#include <exception>

// Starts a task nobody awaits. Its failure would otherwise vanish, so it is written to the log
// (without details that could hold user data).
template <typename T> void startDetached(QCoro::Task<T> task, const char* what)
{
    [](QCoro::Task<T> running, const char* name) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (const std::exception& error) {
            qWarning("%s failed: %s", name, error.what());
        } catch (...) {
            qWarning("%s failed", name);
        }
    }(std::move(task), what);
}

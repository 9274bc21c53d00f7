#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// Runs a task to its end on the calling thread's event loop and hands back its value
// (or rethrows its exception).
// (QCoro::waitFor never returns when the task throws, so the exception is caught here first.)
// Whether the tests run as root, who is refused nothing a file's rights forbid (never so on Windows).
inline bool runsAsRoot()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

template <typename T> T runTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto guarded = [](QCoro::Task<void> inner, std::exception_ptr* failure) -> QCoro::Task<void> {
            try {
                co_await std::move(inner);
            } catch (...) {
                *failure = std::current_exception();
            }
        };
        QCoro::waitFor(guarded(std::move(task), &error));
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        auto guarded
            = [](QCoro::Task<T> inner, std::exception_ptr* failure) -> QCoro::Task<std::optional<T>> {
            try {
                T value = co_await std::move(inner);
                co_return std::optional<T>(std::move(value));
            } catch (...) {
                *failure = std::current_exception();
            }
            co_return std::nullopt;
        };
        std::optional<T> result = QCoro::waitFor(guarded(std::move(task), &error));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}

// A path in the form the program gives paths on this system: with backslashes on Windows.
inline QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Spins the event loop until pred() holds or the time runs out; returns pred().
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Whether no process with this id runs any more (or none could be asked).
bool processGone(qint64 pid);

// Text in GBK (code page 936), as a Chinese Windows' console programs write it.
QByteArray gbkBytes(const QString& text);
// Text as this system's console programs write it: GBK on (Chinese) Windows, UTF-8 on Linux.
QByteArray consoleBytes(const QString& text);


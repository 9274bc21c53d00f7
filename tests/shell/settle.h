#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// QCoro 0.8's waitFor() never returns when the task throws (its nested loop is never quit), so the
// tests here run tasks through a wrapper that always ends and hands the exception back.
template <typename T> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>(co_await std::move(task), nullptr);
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>(std::nullopt, std::current_exception());
    }
}

// Runs a task on the event loop to its end; rethrows what it threw.
template <typename T> T runToEnd(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(settle(std::move(task)));
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

#pragma once

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The one thread that touches SQLite. Jobs run one at a time, in the order they were posted; what is
// still queued when the process ends runs before the thread stops.
class DatabaseThread {
public:
    static DatabaseThread& instance();

    void post(std::function<void()> job);

    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;
    ~DatabaseThread();

private:
    DatabaseThread();
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

// An object living in the calling thread, used to hand control back to it.
QObject* threadResumer();

// auto call = onDatabaseThread(fn); co_await call; runs fn on the database thread and resumes the coroutine
// on the thread that awaited, with fn's value or its exception.
template <typename T> class DatabaseCall {
public:
    explicit DatabaseCall(std::function<T()> fn)
        : m_fn(std::move(fn))
        , m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject* resumer = threadResumer();
        DatabaseThread::instance().post([fn = std::move(m_fn), state = m_state, handle, resumer]() {
            try {
                state->value.emplace(fn());
            } catch (...) {
                state->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                resumer, [handle]() { handle.resume(); }, Qt::QueuedConnection);
        });
    }

    T await_resume()
    {
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        return std::move(*m_state->value);
    }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::function<T()> m_fn;
    std::shared_ptr<State> m_state;
};

// Keep the call in a named variable: GCC 12 destroys temporaries of a co_await expression twice when
// the awaited work throws.
template <typename Fn> auto onDatabaseThread(Fn fn)
{
    return DatabaseCall<std::invoke_result_t<Fn>>(std::move(fn));
}

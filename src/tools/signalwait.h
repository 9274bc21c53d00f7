#pragma once

// co_await signalEmitted(object, &Class::signal) ends at the signal's next emission, resumed from the
// event loop as QCoro's qCoro(object, signal) is.
//
// qCoro's wait resumes through a queued call, and Qt still delivers a queued call that was posted before
// its connection was cut. A signal sent twice in one pass of the event loop then reaches a wait that has
// already ended and was freed with its coroutine. Here each queued call holds the wait's state, shared,
// and every call after the first finds it spent and does nothing.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>

namespace detail {

struct SignalWaitState {
    std::coroutine_handle<> waiting;
    QMetaObject::Connection connection;
    bool spent = false;
};

template <typename T, typename Signal> class SignalWait {
public:
    SignalWait(T* object, Signal signal)
        : m_object(object)
        , m_signal(signal)
    {
    }
    // Moved only before it is awaited.
    SignalWait(SignalWait&& other) noexcept
        : m_object(other.m_object)
        , m_signal(other.m_signal)
        , m_state(std::move(other.m_state))
    {
    }
    SignalWait& operator=(SignalWait&&) = delete;
    ~SignalWait()
    {
        if (m_state) {
            m_state->spent = true;
            QObject::disconnect(m_state->connection);
        }
    }

    // An object already gone sends nothing more: the wait ends at once.
    bool await_ready() const noexcept { return m_object.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiting = waiting;
        m_state->connection = QObject::connect(
            m_object.data(), m_signal, m_object.data(),
            [state = m_state]() {
                if (state->spent) {
                    return;
                }
                state->spent = true;
                QObject::disconnect(state->connection);
                state->waiting.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }

private:
    QPointer<T> m_object;
    Signal m_signal;
    std::shared_ptr<SignalWaitState> m_state = std::make_shared<SignalWaitState>();
};

} // namespace detail

template <typename T, typename Signal> QCoro::Task<void> signalEmitted(T* object, Signal signal)
{
    co_await detail::SignalWait<T, Signal>(object, signal);
}

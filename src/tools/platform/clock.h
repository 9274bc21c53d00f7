#pragma once

// Where the program gets its time from. Code that waits or stamps the time takes a Clock (the system
// one by default), so tests hand it a clock they move by hand and never sleep.

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;

    // The local date and time.
    virtual QDateTime now() const = 0;
    // Ends after the delay, on the calling thread's event loop.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds delay) = 0;

    // The real clock; safe to share between threads.
    static std::shared_ptr<Clock> system();
};

#pragma once

#include "tools/platform/clock.h"
#include "tools/signalwait.h"

#include <QList>
#include <QObject>

// A clock that moves only when the test says so: sleeps end once advance() has passed their end.
class ManualClock : public QObject, public Clock {
    Q_OBJECT
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0)))
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override { return m_now; }

    QCoro::Task<void> sleep(std::chrono::milliseconds delay) override
    {
        const QDateTime until = m_now.addMSecs(delay.count());
        m_delays.append(delay);
        ++m_sleepers;
        Q_EMIT sleepStarted();
        // Two advances in one pass of the event loop wake the sleeper once; it then reads the time.
        while (m_now < until) {
            co_await signalEmitted(this, &ManualClock::advanced);
        }
        --m_sleepers;
    }

    void advance(std::chrono::milliseconds by)
    {
        m_now = m_now.addMSecs(by.count());
        Q_EMIT advanced();
    }

    // Sleeps not yet ended, and every delay asked for so far, in order.
    int sleepers() const { return m_sleepers; }
    QList<std::chrono::milliseconds> delays() const { return m_delays; }

Q_SIGNALS:
    void sleepStarted();
    void advanced();

private:
    QDateTime m_now;
    int m_sleepers = 0;
    QList<std::chrono::milliseconds> m_delays;
};

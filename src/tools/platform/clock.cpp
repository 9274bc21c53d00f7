#include "tools/platform/clock.h"

#include "tools/signalwait.h"

#include <QTimer>

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<void> sleep(std::chrono::milliseconds delay) override
    {
        // A timer's signal, awaited: the Windows build has QCoro's header-only parts alone.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await signalEmitted(&timer, &QTimer::timeout);
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

#include "tools/platform/clock.h"

#include <QCoro/QCoroTimer>

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<void> sleep(std::chrono::milliseconds delay) override
    {
        auto wait = QCoro::sleepFor(delay);
        co_await std::move(wait);
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

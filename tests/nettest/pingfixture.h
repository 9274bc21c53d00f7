#pragma once

#include "manualclock.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/ping.h"
#include "tools/registry.h"

#include <gtest/gtest.h>

#include <memory>

// The time the stopped clock shows, as the output's lines begin.
inline const QString start = QStringLiteral("2026-01-01 09:00:00  ");

inline QByteArray gbk(const QString& text)
{
    return gbkBytes(text);
}

// A fresh controller with a clock that stands still and the error dialog's messages collected.
class PingTest : public VarnekTest {
protected:
    void SetUp() override
    {
        controller = Registry::put<NetworktestController>(NetworktestController::tag);
        controller->setClock(clock);
    }
    void TearDown() override
    {
        if (!controller) {
            return;
        }
        // A ping still running is ended with its run.
        if (controller->pingRunning) {
            controller->stopProcess();
        }
        waitUntil([this] { return !controller->pingRunning; }, 2000);
    }

    bool startPing(const QString& target, const QString& count = {})
    {
        PingOptions typed;
        typed.target = target;
        typed.count = count;
        return controller->startPing(Context(), typed);
    }
    bool waitIdle(int ms = 10000)
    {
        return waitUntil([this] { return !controller->pingRunning; }, ms);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    NetworktestController* controller = nullptr;
};

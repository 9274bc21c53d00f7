#pragma once

#include "manualclock.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/nettestwindows.h"
#include "tools/registry.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <signal.h>

using namespace std::chrono_literals;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline const QString loopback = QStringLiteral("127.0.0.1");

inline QByteArray gbk(const QString& text)
{
    return gbkBytes(text);
}

// How often the controller has signalled this update identifier.
inline int countUpdates(const QSignalSpy& spy, const QString& id)
{
    int count = 0;
    for (const QList<QVariant>& signal : spy) {
        count += signal.at(0).toStringList().contains(id) ? 1 : 0;
    }
    return count;
}

// A port nothing listens on: one a listener had a moment ago.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A fresh controller whose pauses are the test's to end, reading console output in the Windows form.
class QuickTestCore : public VarnekTest {
protected:
    void SetUp() override
    {
        controller = Registry::put<TestDataControl>(TestDataControl::tag);
        controller->setClock(clock);
        controller->setOs(Os::Windows);
    }
    void TearDown() override
    {
        if (controller) {
            controller->stopCmmdFunc();
        }
    }

    // Runs the port test to its end, ending each pause as it starts.
    void runPortTest(const QString& host, const QString& port)
    {
        auto test = controller->tcpPingUpdata(host, port);
        bool done = false;
        auto follow = [](QCoro::Task<void> inner, bool* flag) -> QCoro::Task<void> {
            co_await std::move(inner);
            *flag = true;
        }(std::move(test), &done);
        for (int pause = clock->delays().size() + 1; !done; ++pause) {
            ASSERT_TRUE(waitUntil([&] { return done || paused(pause); }));
            if (!done) {
                clock->advance(200ms);
            }
        }
    }

    // The n-th pause has begun and nothing else waits (a pause is ended once only: a second advance
    // before the first has reached the sleeper would reach it twice).
    bool paused(int n) const { return clock->delays().size() == n && clock->sleepers() == 1; }
    bool waitForPause(int n) const
    {
        return waitUntil([&] { return paused(n); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TestDataControl* controller = nullptr;
};

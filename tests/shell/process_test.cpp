#include "tools/shell/gbk.h"
#include "tools/shell/process.h"

#include "fakes.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

class DirectProcessTest : public ::testing::Test {
protected:
    FakePrograms fakes;
};

} // namespace

TEST_F(DirectProcessTest, StreamsOutputBeforeTheExit)
{
    fakes.setLineDelay(QStringLiteral("ping"), 150);
    DirectProcess process;
    GbkDecoder decoder;
    QString text;
    bool outputWhileRunning = false;
    QObject::connect(&process, &DirectProcess::standardOutput, [&](const QByteArray& chunk) {
        text += decoder.decode(chunk);
        outputWhileRunning = outputWhileRunning || process.state() == DirectProcess::State::Running;
    });

    ASSERT_TRUE(runTask(process.start(QStringLiteral("ping"), { "127.0.0.1", "-n", "2" })));
    EXPECT_GT(process.processId(), 0);
    EXPECT_TRUE(waitUntil([&] { return text.contains(QStringLiteral("正在 Ping")); }));
    EXPECT_EQ(process.state(), DirectProcess::State::Running);

    EXPECT_EQ(runTask(process.waitForExit()), 0);
    EXPECT_TRUE(outputWhileRunning);
    EXPECT_EQ(text,
        QStringLiteral("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n"
                       "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                       "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                       "\r\n"
                       "127.0.0.1 的 Ping 统计信息:\r\n"
                       "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r\n"
                       "往返行程的估计时间(以毫秒为单位):\r\n"
                       "    最短 = 0ms，最长 = 0ms，平均 = 0ms\r\n"));
    EXPECT_EQ(fakes.calls(QStringLiteral("ping")), QList<QStringList>({ { "127.0.0.1", "-n", "2" } }));
}

TEST_F(DirectProcessTest, ReportsExitCodeAndStartFailures)
{
    fakes.setExitCode(QStringLiteral("tracert"), 3);
    DirectProcess exits;
    ASSERT_TRUE(runTask(exits.start(QStringLiteral("tracert"), { "-d", "-w", "300", "127.0.0.1" })));
    EXPECT_EQ(runTask(exits.waitForExit()), 3);
    EXPECT_EQ(exits.state(), DirectProcess::State::Exited);

    DirectProcess missing;
    EXPECT_FALSE(runTask(missing.start(QStringLiteral("no-such-program-varnek"), {})));
    EXPECT_EQ(missing.errorString(), QStringLiteral("program not found"));
    EXPECT_THROW(runTask(missing.waitForExit()), ProcessStartError);

    // Found as a path, refused by the system: the failure arrives after the start call.
    DirectProcess unstartable;
    EXPECT_FALSE(runTask(unstartable.start(QStringLiteral("/no/such/dir/prog"), {})));
    EXPECT_EQ(unstartable.state(), DirectProcess::State::FailedToStart);
    EXPECT_FALSE(unstartable.errorString().isEmpty());
    EXPECT_THROW(runTask(unstartable.waitForExit()), ProcessStartError);
}

TEST_F(DirectProcessTest, KillByIdEndsALongRunningProgram)
{
    fakes.setHold(QStringLiteral("tracert"), 60000);
    DirectProcess process;
    ASSERT_TRUE(runTask(process.start(QStringLiteral("tracert"), { "-d", "-w", "300", "127.0.0.1" })));
    ASSERT_TRUE(killProcessById(process.processId()));
    EXPECT_EQ(runTask(process.waitForExit()), -SIGTERM);
    EXPECT_FALSE(killProcessById(process.processId())); // gone and reaped
    EXPECT_FALSE(killProcessById(0));
    EXPECT_FALSE(killProcessById(-1));
}

TEST_F(DirectProcessTest, KillFallsBackToSigkillForAProgramThatIgnoresSigterm)
{
    fakes.setHold(QStringLiteral("ping"), 60000);
    fakes.setSetting(QStringLiteral("ping"), QStringLiteral("IGNORE_TERM"), QStringLiteral("1"));
    DirectProcess process;
    ASSERT_TRUE(runTask(process.start(QStringLiteral("ping"), { "127.0.0.1", "-t" })));
    // Let it set up its signal handling before the signal comes.
    ASSERT_TRUE(waitUntil([&] { return !fakes.calls(QStringLiteral("ping")).isEmpty(); }));
    ASSERT_TRUE(killProcessById(process.processId()));
    EXPECT_EQ(runTask(process.waitForExit()), -SIGKILL);
}

TEST_F(DirectProcessTest, ManyShortProcessesLeaveNothingBehind)
{
    QObject owner;
    constexpr int count = 100;
    int exited = 0;
    std::vector<QCoro::Task<bool>> starts;
    for (int i = 0; i < count; ++i) {
        auto* process = new DirectProcess(&owner);
        QObject::connect(process, &DirectProcess::finished, [&](int code) { exited += code == 0 ? 1 : 0; });
        starts.push_back(process->start(QStringLiteral("netsh"), { "x" }));
    }
    for (auto& start : starts) {
        EXPECT_TRUE(runTask(std::move(start)));
    }
    EXPECT_TRUE(waitUntil([&] { return exited == count; }, 30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<QProcess*>().isEmpty());
    EXPECT_EQ(fakes.calls(QStringLiteral("netsh")).size(), count);
}

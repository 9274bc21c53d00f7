#include "tools/shell/gbk.h"
#include "tools/shell/process.h"

#include "fakes.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

Command command(QString program, QStringList arguments = {})
{
    Command command;
    command.program = std::move(program);
    command.arguments = std::move(arguments);
    return command;
}

class ProcessTest : public ::testing::Test {
protected:
    FakePrograms fakes;
};

} // namespace

TEST_F(ProcessTest, StreamsOutputBeforeTheExit)
{
    fakes.setLineDelay(QStringLiteral("ping"), 150);
    Process process(command(QStringLiteral("ping"), { "127.0.0.1", "-n", "2" }));
    GbkDecoder decoder;
    QString text;
    bool outputWhileRunning = false;
    QObject::connect(&process, &Process::standardOutput, [&](const QByteArray& chunk) {
        text += decoder.decode(chunk);
        outputWhileRunning = outputWhileRunning || process.state() == Process::State::Running;
    });

    ASSERT_TRUE(runTask(process.start()));
    EXPECT_GT(process.processId(), 0);
    EXPECT_TRUE(waitUntil([&] { return text.contains(QStringLiteral("正在 Ping")); }));
    EXPECT_EQ(process.state(), Process::State::Running);

    EXPECT_EQ(runTask(process.waitForExit()), 0);
    EXPECT_TRUE(outputWhileRunning);
    EXPECT_EQ(text, fakePingTwoReplies);
    EXPECT_EQ(fakes.calls(QStringLiteral("ping")), QList<QStringList>({ { "127.0.0.1", "-n", "2" } }));
}

TEST_F(ProcessTest, ReportsExitCodeAndStartFailures)
{
    fakes.setExitCode(QStringLiteral("tracert"), 3);
    Process exits(command(QStringLiteral("tracert"), { "-d", "-w", "300", "127.0.0.1" }));
    ASSERT_TRUE(runTask(exits.start()));
    EXPECT_EQ(runTask(exits.waitForExit()), 3);
    EXPECT_EQ(exits.state(), Process::State::Exited);

    Process missing(command(QStringLiteral("no-such-program-varnek")));
    EXPECT_FALSE(runTask(missing.start()));
    EXPECT_EQ(missing.errorString(), QStringLiteral("program not found"));
    EXPECT_THROW(runTask(missing.waitForExit()), ShellException);

    // Found as a path, refused by the system: the failure arrives after the start call.
    Process unstartable(command(QStringLiteral("/no/such/dir/prog")));
    EXPECT_FALSE(runTask(unstartable.start()));
    EXPECT_EQ(unstartable.state(), Process::State::FailedToStart);
    EXPECT_FALSE(unstartable.errorString().isEmpty());
    EXPECT_THROW(runTask(unstartable.waitForExit()), ShellException);
}

TEST_F(ProcessTest, RunsInItsWorkingDirectoryAndFindsRelativeProgramsThere)
{
    Command relative = command(QStringLiteral("./tracert"), { "127.0.0.1" });
    relative.workingDirectory = FakePrograms::directory();
    Process process(relative);
    ASSERT_TRUE(runTask(process.start()));
    EXPECT_EQ(runTask(process.waitForExit()), 0);
    const auto calls = fakes.allCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].workingDirectory, nativePath(QDir(FakePrograms::directory()).canonicalPath()));
    EXPECT_FALSE(runTask(process.start())); // a process runs once
    EXPECT_EQ(process.errorString(), QStringLiteral("already started"));
    EXPECT_FALSE(process.stop());
}

TEST_F(ProcessTest, KillByIdEndsALongRunningProgram)
{
    fakes.setHold(QStringLiteral("tracert"), 60000);
    Process process(command(QStringLiteral("tracert"), { "-d", "-w", "300", "127.0.0.1" }));
    ASSERT_TRUE(runTask(process.start()));
    ASSERT_TRUE(process.stop());
#ifdef Q_OS_WIN
    // TerminateProcess's exit code; the id stays valid while Qt holds the process's handle.
    EXPECT_EQ(runTask(process.waitForExit()), -1);
#else
    EXPECT_EQ(runTask(process.waitForExit()), -SIGTERM);
    EXPECT_FALSE(killProcessById(process.processId())); // gone and reaped
#endif
    EXPECT_FALSE(killProcessById(0));
    EXPECT_FALSE(killProcessById(-1));
}

TEST_F(ProcessTest, KillFallsBackToSigkillForAProgramThatIgnoresSigterm)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX only: Windows has no SIGTERM to ignore, TerminateProcess ends any program";
#else
    fakes.setHold(QStringLiteral("ping"), 60000);
    fakes.setSetting(QStringLiteral("ping"), QStringLiteral("IGNORE_TERM"), QStringLiteral("1"));
    Process process(command(QStringLiteral("ping"), { "127.0.0.1", "-t" }));
    ASSERT_TRUE(runTask(process.start()));
    // Let it set up its signal handling before the signal comes.
    ASSERT_TRUE(waitUntil([&] { return !fakes.calls(QStringLiteral("ping")).isEmpty(); }));
    ASSERT_TRUE(killProcessById(process.processId()));
    EXPECT_EQ(runTask(process.waitForExit()), -SIGKILL);
#endif
}

TEST_F(ProcessTest, ManyShortProcessesLeaveNothingBehind)
{
    QObject owner;
    constexpr int count = 100;
    int exited = 0;
    // Looked up once, as a scan does, and started from its path each time.
    Command netsh = command(QStringLiteral("netsh"), { "x" });
    ASSERT_TRUE(netsh.resolve());
    EXPECT_EQ(netsh.path, FakePrograms::path(QStringLiteral("netsh")));
    std::vector<QCoro::Task<bool>> starts;
    std::vector<Process*> processes;
    for (int i = 0; i < count; ++i) {
        auto* process = new Process(netsh, &owner);
        QObject::connect(process, &Process::finished, [&](int code) { exited += code == 0 ? 1 : 0; });
        processes.push_back(process);
        starts.push_back(process->start());
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(runTask(std::move(starts[size_t(i)])))
            << "start " << i << ": " << processes[size_t(i)]->errorString().toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return exited == count; }, 30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<QProcess*>().isEmpty());
    EXPECT_EQ(fakes.calls(QStringLiteral("netsh")).size(), count);
}

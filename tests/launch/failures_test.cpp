#include "launchfixture.h"
#include "outputcapture.h"
#include "tools/desktop/logfile.h"
#include "tools/launch/nettest.h"

#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QString puttyFailed = QStringLiteral("启动putty.exe出错,error:");
const QString secureCRTFailed = QStringLiteral("启动secureCRT出错,error:");
const QString xshellFailed = QStringLiteral("启动Xshell出错,error:");
const QString winSCPFailed = QStringLiteral("启动WinSCP.exe出错,error:");
const QString mstscFailed = QStringLiteral("保存凭证或启动远程桌面工具出错,error:");

// A start that failed: the launcher's prefix, then the program, the reason (the system's words) and
// the working directory (in the system's form).
bool notStarted(const QString& message, const QString& prefix, const QString& program)
{
    return message.startsWith(prefix + "ShellException(" + program + ", error: ")
        && message.endsWith(", workingDirectory: " + nativePath(QDir::currentPath()) + ")");
}

QString exited(const QString& prefix, const QString& program, int code)
{
    return prefix + "ShellException(" + program + ", exitCode " + QString::number(code)
        + ", workingDirectory: " + nativePath(QDir::currentPath()) + ")";
}

} // namespace

// The launchers do not look for the client beforehand: a client that is not there fails its start, and
// the message names it without the command's arguments.
TEST_F(LaunchTest, AMissingClientIsNamedInTheLaunchersMessage)
{
    ASSERT_TRUE(QFile::remove(puttyPath()));
    ASSERT_TRUE(QFile::remove(winscpPath()));
    const QString nowhere = work.filePath("nowhere/client.exe");
    setConfig("xshellPath", nowhere);
    setConfig("secureCRTPath", nowhere);
    terminal->serialPort = "COM1";

    runTask(puttySshClient(Context(), settings(), "127.0.0.1", "", "admin", testSecret));
    runTask(puttySerialClient(Context(), settings()));
    runTask(winSCPClient(Context(), settings(), "sftp", "127.0.0.1", "", "admin", testSecret));
    runTask(xshellSSHClient(Context(), settings(), "127.0.0.1", "", "admin", testSecret));
    runTask(secureCRTTelnetClient(Context(), settings(), "127.0.0.1", ""));

    // The PuTTY on the search path is not the bundled one: nothing started.
    EXPECT_EQ(started(), QList<QStringList>());
    ASSERT_EQ(errors.size(), 5);
    EXPECT_PRED3(notStarted, errors[0], puttyFailed, puttyPath());
    EXPECT_PRED3(notStarted, errors[1], puttyFailed, puttyPath());
    EXPECT_PRED3(notStarted, errors[2], winSCPFailed, winscpPath());
    EXPECT_PRED3(notStarted, errors[3], xshellFailed, nowhere);
    EXPECT_PRED3(notStarted, errors[4], secureCRTFailed, nowhere);
}

// A windowed client's exit code is known only when its user closes it: the message comes then.
TEST_F(LaunchTest, ANonZeroExitIsReportedWhenTheClientEnds)
{
    fakes.setExitCode("putty.exe", 2);
    fakes.setHold("putty.exe", 1000);
    QCoro::Task<void> running = puttySshClient(Context(), settings(), "127.0.0.1", "", "admin", testSecret);
    ASSERT_TRUE(waitUntil([this] { return started().size() == 1; }));
    drainEvents();
    EXPECT_EQ(errors, QStringList());
    EXPECT_FALSE(running.isReady());

    runTask(std::move(running));
    EXPECT_EQ(errors, QStringList { exited(puttyFailed, puttyPath(), 2) });
}

TEST_F(LaunchTest, RemoteDesktopStopsWhenTheCredentialCannotBeStored)
{
    fakes.setExitCode("cmdkey", 1);
    runTask(mstscStart(Context(), settings(), "127.0.0.1", "", "admin", testSecret));
    ASSERT_EQ(started().size(), 1);
    EXPECT_EQ(started()[0].first(), FakePrograms::name("cmdkey"));
    EXPECT_EQ(errors, QStringList { exited(mstscFailed, "cmdkey", 1) });

    errors.clear();
    fakes.clearCalls();
    fakes.setExitCode("cmdkey", 0);
    fakes.setExitCode("mstsc", 3);
    runTask(mstscStart(Context(), settings(), "127.0.0.1", "3390", "", ""));
    EXPECT_EQ(errors, QStringList { exited(mstscFailed, "mstsc", 3) });
}

// Every launcher, once working and once failing: the password shows up in no output of the program
// and in no message, while the clients' own output is passed through.
TEST_F(LaunchTest, NoPasswordInAnyOutputOrMessage)
{
    const QString password = testSecret + " x";
    const QString name = testSecret + "-user";
    setConfig("secureCRTPath", FakePrograms::path("SecureCRT"));
    terminal->serialPort = "COM1";
    const std::function<QCoro::Task<void>()> launches[] = {
        [&] { return puttySshClient(Context(), settings(), "127.0.0.1", "", name, password); },
        [&] { return puttyTelnetClient(Context(), settings(), "127.0.0.1", "", name); },
        [&] { return xshellSSHClient(Context(), settings(), "127.0.0.1", "", name, password); },
        [&] { return xshellTelnetClient(Context(), settings(), "127.0.0.1", "", name, password); },
        [&] { return secureCRTSSHClient(Context(), settings(), "127.0.0.1", "", name, password); },
        [&] { return secureCRTTelnetClient(Context(), settings(), "127.0.0.1", ""); },
        [&] { return winSCPClient(Context(), settings(), "sftp", "127.0.0.1", "", name, password); },
        [&] { return mstscStart(Context(), settings(), "127.0.0.1", "", name, password); },
        [&] { return terminalRun(Context(), settings(), "SSH", "127.0.0.1", "", name, password); },
        [&] { return serialClient(Context(), settings()); },
        [&] { return secureCRTSerialClient(Context(), settings()); },
    };
    for (const QString program : { "putty.exe", "Xshell", "SecureCRT", "WinSCP.exe", "cmdkey", "mstsc" }) {
        fakes.setOutput(program, "client says hello\n");
        fakes.setStandardError(program, "client complains\n");
    }

    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    for (const int exitCode : { 0, 1 }) {
        for (const QString program :
            { "putty.exe", "Xshell", "SecureCRT", "WinSCP.exe", "cmdkey", "mstsc" }) {
            fakes.setExitCode(program, exitCode);
        }
        for (const auto& launch : launches) {
            runTask(launch());
        }
    }
    ASSERT_TRUE(QFile::remove(puttyPath()));
    runTask(puttySshClient(Context(), settings(), "127.0.0.1", "", name, password));
    const QByteArray output = out.bytes();
    const QByteArray diagnostics = err.bytes();

    // Both rounds start every client, and remote desktop its two programs when cmdkey works.
    EXPECT_EQ(started().size(), 11 + 1 + 11);
    EXPECT_EQ(errors.size(), 11 + 1);
    EXPECT_TRUE(output.contains("client says hello"));
    EXPECT_TRUE(diagnostics.contains("client complains"));
    EXPECT_FALSE(output.contains("VarnekTestSecret"));
    EXPECT_FALSE(diagnostics.contains("VarnekTestSecret"));
    for (const QString& message : std::as_const(errors)) {
        EXPECT_FALSE(message.contains("VarnekTestSecret")) << message.toStdString();
    }
}

// The program's log gets the launchers' failures, named without their arguments: the password never
// reaches the file (which stays in the test run's folder, where the secrets check reads it too).
TEST_F(LaunchTest, FailedStartsReachTheLogWithoutThePassword)
{
    const QString logDir = QDir(QDir::tempPath()).filePath(QStringLiteral("program-log"));
    ASSERT_TRUE(installProgramLog(logDir));
    ASSERT_TRUE(QFile::remove(puttyPath()));
    runTask(puttySshClient(Context(), settings(), "127.0.0.1", "", "admin", testSecret));
    removeProgramLog();

    QFile log(QDir(logDir).filePath(QStringLiteral("varnek.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(
        QStringLiteral("warning varnek.launch: a client did not start: ShellException(") + puttyPath()))
        << text.toStdString();
    EXPECT_FALSE(text.contains(testSecret));
}

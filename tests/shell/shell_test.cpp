#include "tools/shell/shell.h"

#include "fakes.h"
#include "outputcapture.h"
#include "testutil.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The failure of a run, which must fail.
ShellException failureOf(QCoro::Task<QList<ProcessResult>> task)
{
    try {
        runTask(std::move(task));
    } catch (const ShellException& e) {
        return e;
    }
    ADD_FAILURE() << "the run did not fail";
    throw std::runtime_error("no failure");
}

QString here()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

class ShellTest : public ::testing::Test {
protected:
    ShellTest() { shell.setEcho(false); }

    FakePrograms fakes;
    Shell shell;
};

} // namespace

TEST_F(ShellTest, RunsTrimmedNonEmptyLinesInOrder)
{
    fakes.setOutput(QStringLiteral("cmd"), consoleBytes(QStringLiteral("中文 out\n")));
    fakes.setStandardError(QStringLiteral("cmd"), QByteArrayLiteral("warning\n"));
    const auto results = runTask(shell.run(QStringLiteral(
        "  netsh interface ip set dns 12 static  \r\n\n \t \n\tcmd /c start \"\" \"C:\\a b\\x.exe\" \n  ")));

    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].command, QStringLiteral("netsh interface ip set dns 12 static"));
    EXPECT_EQ(results[0].program, QStringLiteral("netsh"));
    EXPECT_EQ(results[0].arguments, QStringList({ "interface", "ip", "set", "dns", "12", "static" }));
    EXPECT_EQ(results[0].exitCode, 0);
    EXPECT_EQ(results[0].stdOut, QStringLiteral("\r\n"));
    EXPECT_EQ(results[1].stdOut, QStringLiteral("中文 out\n"));
    EXPECT_EQ(results[1].stdErr, QStringLiteral("warning\n"));

    const auto calls = fakes.allCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].program, FakePrograms::name(QStringLiteral("netsh")));
    EXPECT_EQ(calls[1].program, FakePrograms::name(QStringLiteral("cmd")));
    EXPECT_EQ(calls[1].arguments, QStringList({ "/c", "start", "", "C:\\a b\\x.exe" }));
    EXPECT_EQ(calls[1].workingDirectory, nativePath(QDir::currentPath()));
}

TEST_F(ShellTest, NonZeroExitStopsTheRun)
{
    fakes.setExitCode(QStringLiteral("netsh"), 5, 2);
    fakes.setStandardError(QStringLiteral("netsh"), QByteArrayLiteral("secret detail"), 2);
    const ShellException e = failureOf(shell.run(QStringLiteral("netsh one\n  netsh two x\nnetsh three")));

    const QString expected
        = QStringLiteral("ShellException(netsh two x, exitCode 5, workingDirectory: ") + here() + u')';
    EXPECT_EQ(e.toString(), expected);
    EXPECT_STREQ(e.what(), expected.toUtf8().constData());
    EXPECT_EQ(e.toStringWithoutArguments(),
        QStringLiteral("ShellException(netsh, exitCode 5, workingDirectory: ") + here() + u')');
    EXPECT_EQ(e.exitCode(), 5);
    EXPECT_EQ(e.result().stdErr, QStringLiteral("secret detail"));
    EXPECT_EQ(fakes.calls(QStringLiteral("netsh")), QList<QStringList>({ { "one" }, { "two", "x" } }));
}

TEST_F(ShellTest, ProgramThatCannotStartStopsTheRun)
{
    const ShellException missing
        = failureOf(shell.run(QStringLiteral("no-such-program-varnek /pass:x\nnetsh after")));
    EXPECT_EQ(missing.toString(),
        QStringLiteral(
            "ShellException(no-such-program-varnek /pass:x, error: program not found, workingDirectory: ")
            + here() + u')');
    EXPECT_EQ(missing.toStringWithoutArguments(),
        QStringLiteral("ShellException(no-such-program-varnek, error: program not found, workingDirectory: ")
            + here() + u')');
    EXPECT_FALSE(missing.exitCode().has_value());

    // A path that exists nowhere gets past the lookup and fails in the start itself.
    const ShellException unstartable
        = failureOf(shell.run(QStringLiteral("/no/such/dir/prog a\nnetsh after")));
    EXPECT_FALSE(unstartable.cause().isEmpty());
    EXPECT_EQ(unstartable.toString(),
        QStringLiteral("ShellException(/no/such/dir/prog a, error: ") + unstartable.cause()
            + QStringLiteral(", workingDirectory: ") + here() + u')');

    EXPECT_TRUE(fakes.calls(QStringLiteral("netsh")).isEmpty());
}

TEST_F(ShellTest, CrashIsAFailure)
{
    fakes.setSetting(QStringLiteral("netsh"), QStringLiteral("SIGNAL"), QStringLiteral("11"));
    const ShellException e = failureOf(shell.run(QStringLiteral("netsh x")));
    EXPECT_FALSE(e.exitCode().has_value());
    EXPECT_TRUE(e.toString().startsWith(QStringLiteral("ShellException(netsh x, error: ")))
        << e.toString().toStdString();
}

TEST_F(ShellTest, WorkingDirectoryAndRelativePrograms)
{
    shell.setWorkingDirectory(FakePrograms::directory());
    runTask(shell.run(QStringLiteral("./netsh a")));
    const auto calls = fakes.allCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].workingDirectory, nativePath(QDir(FakePrograms::directory()).canonicalPath()));

    fakes.setExitCode(QStringLiteral("netsh"), 1);
    EXPECT_EQ(failureOf(shell.run(QStringLiteral("netsh"))).toString(),
        QStringLiteral("ShellException(netsh, exitCode 1, workingDirectory: ")
            + QDir::toNativeSeparators(FakePrograms::directory()) + u')');
}

TEST_F(ShellTest, EchoesEachCommandBeforeRunningItUnlessOff)
{
    fakes.setOutput(QStringLiteral("netsh"), QByteArrayLiteral("child output\n"));
    Shell echoing;
    QString echoed;
    {
        OutputCapture capture;
        runTask(echoing.run(QStringLiteral("netsh a \"b c\"\n\n  cmdkey /list  ")));
        echoed = capture.text();
    }
    EXPECT_EQ(echoed, QStringLiteral("$ netsh a \"b c\"\n$ cmdkey /list\n"));

    QString silent;
    {
        OutputCapture capture;
        runTask(shell.run(QStringLiteral("netsh a\ncmdkey /pass:secret")));
        runTask(shell.run(QList<QStringList>({ { "cmdkey", "/pass:secret" } })));
        silent = capture.text();
    }
    EXPECT_EQ(silent, QString());
}

TEST_F(ShellTest, PreSplitCommandsKeepBlanksInsideArguments)
{
    const auto results = runTask(
        shell.run(QList<QStringList>({ { "cmdkey", "/generic:10.0.0.1", "/user:admin", "/pass:a b" }, {},
            { "mstsc", "/v:10.0.0.1", "" } })));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].command, QStringLiteral("cmdkey /generic:10.0.0.1 /user:admin \"/pass:a b\""));
    EXPECT_EQ(fakes.calls(QStringLiteral("cmdkey")),
        QList<QStringList>({ { "/generic:10.0.0.1", "/user:admin", "/pass:a b" } }));
    EXPECT_EQ(fakes.calls(QStringLiteral("mstsc")), QList<QStringList>({ { "/v:10.0.0.1", "" } }));
}

TEST_F(ShellTest, TaskOutlivesItsShell)
{
    OutputCapture capture; // the temporary Shell echoes
    auto task = Shell().run(QStringLiteral("netsh a\nnetsh b"));
    EXPECT_EQ(runTask(std::move(task)).size(), 2);
    EXPECT_EQ(fakes.calls(QStringLiteral("netsh")).size(), 2);
}

TEST_F(ShellTest, ForwardedOutputGoesToTheProgramsOwn)
{
    fakes.setOutput(QStringLiteral("putty.exe"), QByteArrayLiteral("client says hi\n"));
    shell.setForwardOutput(true);
    QList<ProcessResult> results;
    QString forwarded;
    {
        OutputCapture capture;
        results = runTask(shell.run(QStringLiteral("putty.exe -ssh 127.0.0.1")));
        forwarded = capture.text();
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].stdOut, QString());
    EXPECT_EQ(forwarded, QStringLiteral("client says hi\n"));
}

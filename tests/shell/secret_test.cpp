#include "tools/ipconfig.h"
#include "tools/shell/process.h"
#include "tools/shell/shell.h"

#include "fakes.h"
#include "outputcapture.h"
#include "testsecrets.h"
#include "testutil.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QString password = QString::fromStdString(makeTestSecret("9f3a"));

// Every text a caller could show or log about the failure.
QStringList textsOf(const ShellException& e)
{
    return { QString::fromUtf8(e.what()), e.toString(), e.toStringWithoutArguments(), e.command(),
        e.program(), e.cause(), e.workingDirectory(), e.result().command, e.result().arguments.join(u' ') };
}

struct SecretCase {
    const char* name;
    std::function<void(FakePrograms&)> prepare;
    std::function<QCoro::Task<QList<ProcessResult>>()> run;
};

Command secretCommand(QString program)
{
    Command command;
    command.program = std::move(program);
    command.arguments = { QStringLiteral("/generic:127.0.0.1"), QStringLiteral("/user:admin"),
        QStringLiteral("/pass:") + password };
    command.secret = true;
    return command;
}

} // namespace

TEST(SecretCommand, NoTextAndNoOutputHoldsThePassword)
{
    const QString line = QStringLiteral("cmdkey /generic:127.0.0.1 /user:admin /pass:") + password;
    const QString missingLine = QStringLiteral("no-such-program-varnek /pass:") + password;
    const QList<SecretCase> cases = {
        { "exits non-zero, runner marked secret", [](FakePrograms& f) { f.setExitCode("cmdkey", 1); },
            [line] {
                Shell shell;
                shell.setSecret(true);
                return shell.run(line);
            } },
        { "cannot start, runner marked secret", [](FakePrograms&) {},
            [missingLine] {
                Shell shell;
                shell.setSecret(true);
                return shell.run(missingLine);
            } },
        // The command says it is secret; the runner still has its echo on.
        { "exits non-zero, command marked secret", [](FakePrograms& f) { f.setExitCode("cmdkey", 2); },
            [] { return Shell().run(QList<Command>({ secretCommand("cmdkey") })); } },
        { "cannot start, command marked secret", [](FakePrograms&) {},
            [] { return Shell().run(QList<Command>({ secretCommand("/no/such/dir/cmdkey") })); } },
        { "crashes", [](FakePrograms& f) { f.setSetting("cmdkey", "SIGNAL", "11"); },
            [] { return Shell().run(QList<Command>({ secretCommand("cmdkey") })); } },
    };
    for (const SecretCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrograms fakes;
        c.prepare(fakes);
        std::optional<ShellException> failure;
        QString output;
        {
            OutputCapture out, err(STDERR_FILENO);
            try {
                runTask(c.run());
            } catch (const ShellException& e) {
                failure = e;
            }
            output = out.text() + err.text();
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->secret());
        EXPECT_FALSE(output.contains(password)) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("$ ")));
        for (const QString& text : textsOf(*failure)) {
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        }
        EXPECT_TRUE(failure->toString().startsWith(QStringLiteral("ShellException(") + failure->program()))
            << failure->toString().toStdString();
    }
}

TEST(SecretCommand, StreamedProcessThatCannotStartKeepsItsArguments)
{
    Process process(secretCommand(QStringLiteral("no-such-program-varnek")));
    EXPECT_FALSE(runTask(process.start()));
    try {
        runTask(process.waitForExit());
        ADD_FAILURE() << "no failure";
    } catch (const ShellException& e) {
        for (const QString& text : textsOf(e)) {
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        }
    }
}

TEST(SecretCommand, ResultsAndHandMadeFailuresHoldNoArguments)
{
    FakePrograms fakes;
    Shell shell;
    shell.setSecret(true);
    const auto results = runTask(shell.run(QList<QStringList>({ { "cmdkey", "/pass:" + password } })));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].command, QStringLiteral("cmdkey"));
    EXPECT_TRUE(results[0].arguments.isEmpty());
    EXPECT_EQ(fakes.calls("cmdkey"), QList<QStringList>({ { "/pass:" + password } }));

    // A caller that fills a result itself and forgets to leave the words out.
    ProcessResult made;
    made.command = "cmdkey /pass:" + password;
    made.program = "cmdkey";
    made.arguments = { "/pass:" + password };
    made.secret = true;
    for (const QString& text : textsOf(ShellException::fromExitCode(made, QStringLiteral("/")))) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
}

// The text the command-result dialog is given after a failed address command.
TEST(SecretCommand, AddressCommandFailureText)
{
    FakePrograms fakes;
    fakes.setExitCode("netsh", 1);
    const QMap<QString, QString> settings = { { "idx", "12" }, { "ip", password }, { "mask", "255.0.0.0" },
        { "gateway", "" }, { "dns1", "" }, { "dns2", "" } };
    QString outcome;
    QString output;
    {
        OutputCapture out, err(STDERR_FILENO);
        AddressChange netsh;
        netsh.os = Os::Windows;
        outcome = runTask(setIP(settings, netsh));
        output = out.text() + err.text();
    }
    EXPECT_TRUE(outcome.contains(QStringLiteral("ShellException(netsh, exitCode 1")))
        << outcome.toStdString();
    EXPECT_FALSE(outcome.contains(password));
    EXPECT_FALSE(output.contains(password));
}

// What a command adds to its program's environment, and its standard error streamed with the output.

#include "tools/shell/process.h"

#include "fakes.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

struct Streamed {
    int exitCode;
    QByteArray output;
};

Streamed stream(Command command)
{
    Process process(std::move(command));
    QByteArray output;
    QObject::connect(&process, &Process::standardOutput, [&](const QByteArray& chunk) { output += chunk; });
    EXPECT_TRUE(runTask(process.start()));
    const int exitCode = runTask(process.waitForExit());
    return { exitCode, output };
}

} // namespace

TEST(ProcessEnvironment, EntriesAreAddedToTheProgramsOwnAndStandardErrorJoinsTheOutputOnRequest)
{
    FakePrograms fakes;
    fakes.setOutput("netsh", "out\n");
    fakes.setStandardError("netsh", "err\n");
    Command command;
    command.program = "netsh";

    // Standard error is dropped unless asked for; the environment is ours unchanged.
    Streamed plain = stream(command);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.output, "out\n");

    // An added variable reaches the program (the stand-in's exit code is chosen by one) while the
    // rest of our environment stays (PATH found it, its record file took the call).
    command.environment = QStringList { "FAKE_NETSH_EXIT=7" };
    command.errorsInOutput = true;
    Streamed merged = stream(command);
    EXPECT_EQ(merged.exitCode, 7);
    EXPECT_EQ(merged.output, "err\nout\n");
    EXPECT_EQ(fakes.calls("netsh").size(), 2);
    EXPECT_TRUE(qgetenv("FAKE_NETSH_EXIT").isEmpty());
}

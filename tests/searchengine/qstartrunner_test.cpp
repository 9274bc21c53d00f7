#include "tools/qstartrunner.h"
#include "tools/shell/shell.h"

#include "fakes.h"
#include "outputcapture.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QstartRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setErrorReporter([this](QObject*, const QString& message) { errors << message; });
    }
    void TearDown() override { setErrorReporter({}); }

    FakePrograms fakes;
    QStringList errors;
};

} // namespace

TEST_F(QstartRunnerTest, WindowsFormsThroughCmd)
{
    struct Case {
        QString path, arguments, line;
        QStringList words;
    };
    const Case cases[] = {
        { "C:\\x.exe", "", "cmd /c start \"\" \"C:\\x.exe\" ", { "/c", "start", "", "C:\\x.exe" } },
        // With arguments the empty title still comes first: start's first quoted word is the title.
        { "C:\\x.exe", "/s", "cmd /c start \"\" \"C:\\x.exe\" /s", { "/c", "start", "", "C:\\x.exe", "/s" } },
        { "C:\\Tools\\a.exe", "-x 1", "cmd /c start \"\" \"C:\\Tools\\a.exe\" -x 1",
            { "/c", "start", "", "C:\\Tools\\a.exe", "-x", "1" } },
        { "C:\\Program Files\\b.exe", "", "cmd /c start \"\" \"C:\\Program Files\\b.exe\" ",
            { "/c", "start", "", "C:\\Program Files\\b.exe" } },
    };
    for (const Case& c : cases) {
        fakes.clearCalls();
        QstartLaunch launch = qStartLaunchFor(c.path, c.arguments, Os::Windows);
        EXPECT_EQ(launch.kind, QstartLaunch::Kind::Script);
        EXPECT_EQ(launch.script, c.line);
        OutputCapture out;
        runTask(Shell().run(launch.script));
        EXPECT_EQ(out.text(), QStringLiteral("$ ") + c.line.trimmed() + u'\n');
        EXPECT_EQ(fakes.calls(QStringLiteral("cmd")), QList<QStringList> { c.words }) << c.line.toStdString();
    }
}

TEST_F(QstartRunnerTest, WindowsFileNameCannotAddACommandToCmd)
{
    // "&" is allowed in a Windows file name; cmd /c must still see it inside quotes.
    const QstartLaunch launch = qStartLaunchFor(QStringLiteral("C:\\dl\\a&calc.exe"), QString(), Os::Windows);
    QStringList words = splitCommandLine(launch.script);
    const QString program = words.takeFirst();
    EXPECT_EQ(windowsCommandLine(program, words), QStringLiteral("cmd /c start \"\" \"C:\\dl\\a&calc.exe\""));
}

TEST_F(QstartRunnerTest, LinuxOpensDocumentsAndStartsPrograms)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("report.pdf"));
    QFile(document).open(QIODevice::WriteOnly);

    runTask(qStartRunner({}, document, QString()));
    EXPECT_EQ(fakes.calls(QStringLiteral("xdg-open")), QList<QStringList> { { document } });
    runTask(qStartRunner({}, dir.path(), QStringLiteral("ignored")));
    EXPECT_EQ(fakes.calls(QStringLiteral("xdg-open")).value(1), QStringList { dir.path() });

    // A program by its path, and one found on PATH, with the arguments split as the runner splits.
    runTask(qStartRunner({}, FakePrograms::path(QStringLiteral("mstsc")), QStringLiteral("-x 'a b' \"\"")));
    runTask(qStartRunner({}, QStringLiteral("cmdkey"), QStringLiteral("/list")));
    ASSERT_TRUE(waitUntil([&] { return fakes.calls(QStringLiteral("cmdkey")).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return fakes.calls(QStringLiteral("mstsc")).size() == 1; }));
    EXPECT_EQ(fakes.calls(QStringLiteral("mstsc"))[0], (QStringList { "-x", "a b", "" }));
    EXPECT_EQ(fakes.calls(QStringLiteral("cmdkey"))[0], QStringList { "/list" });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(QstartRunnerTest, FailuresShowTheRunnersError)
{
    fakes.setExitCode(FakePrograms::opener(), 2);
    runTask(qStartRunner({}, QStringLiteral("/nonexistent/file.txt"), QString()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
        QStringLiteral("启动程序出错,error:ShellException(")
            + FakePrograms::openCommand(QStringLiteral("/nonexistent/file.txt"))
            + QStringLiteral(", exitCode 2, workingDirectory: ") + nativePath(QDir::currentPath()) + u')');
}

#ifndef Q_OS_WIN
// On Linux an executable file is started itself (on Windows cmd's start takes every target, and its
// failures are its exit code, above).
TEST_F(QstartRunnerTest, LinuxProgramThatCannotStartShowsTheRunnersError)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken"));
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    file.write("\x7f"
               "ELF garbage");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    runTask(qStartRunner({}, broken, QString()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("启动程序出错,error:ShellException(") + broken))
        << errors[0].toStdString();
}
#endif

// A path that a starter would read as one of its options is refused before anything starts.
TEST_F(QstartRunnerTest, PathBeginningWithADashIsRefused)
{
    runTask(qStartRunner({}, QStringLiteral("--help"), QString()));
    runTask(qStartRunner({}, QStringLiteral("-x.exe"), QStringLiteral("a")));
    EXPECT_EQ(errors, (QStringList { pathRefused, pathRefused }));
    EXPECT_TRUE(fakes.allCalls().isEmpty());
}

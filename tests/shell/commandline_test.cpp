#include "tools/shell/shell.h"

#include "fakes.h"
#include "testutil.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    QString line;
    QStringList words;
};

const QList<SplitCase>& splitCases()
{
    static const QList<SplitCase> cases = {
        { "blanks", QStringLiteral("a b  c"), { "a", "b", "c" } },
        { "tabs and surrounding blanks", QStringLiteral("  a\t \tb  "), { "a", "b" } },
        { "nothing", QStringLiteral("   "), {} },
        { "double quotes", QStringLiteral("\"a b\" c"), { "a b", "c" } },
        { "single quotes", QStringLiteral("'a b'\tc"), { "a b", "c" } },
        { "quoted parts join", QStringLiteral("a\"b c\"d"), { "ab cd" } },
        { "mixed quote kinds join", QStringLiteral("'a'\"b\"c"), { "abc" } },
        { "empty double quotes", QStringLiteral("a \"\" b"), { "a", "", "b" } },
        { "empty single quotes", QStringLiteral("''"), { "" } },
        { "empty quotes inside a word", QStringLiteral("a\"\"b"), { "ab" } },
        { "single quote inside double", QStringLiteral("\"it's\""), { "it's" } },
        { "double quote inside single", QStringLiteral("'say \"hi\"'"), { "say \"hi\"" } },
        { "backslashes unchanged", QStringLiteral("C:\\Windows\\a b"), { "C:\\Windows\\a", "b" } },
        { "backslash does not escape a blank", QStringLiteral("a\\ b"), { "a\\", "b" } },
        { "backslash does not escape a quote", QStringLiteral("\"C:\\my dir\\\" x"),
            { "C:\\my dir\\", "x" } },
        { "unc path", QStringLiteral("\\\\server\\share"), { "\\\\server\\share" } },
        { "unclosed quote runs to the end", QStringLiteral("a \"b  c"), { "a", "b  c" } },
        { "unclosed quote at the end", QStringLiteral("a \""), { "a", "" } },
        { "start with title and path", QStringLiteral("cmd /c start \"\" \"C:\\Tools\\a.exe\" "),
            { "cmd", "/c", "start", "", "C:\\Tools\\a.exe" } },
        { "start with arguments", QStringLiteral("cmd /c start  \"C:\\Tools\\a.exe\" -x 1"),
            { "cmd", "/c", "start", "C:\\Tools\\a.exe", "-x", "1" } },
        { "netsh second dns", QStringLiteral("netsh interface ip add dns 12 addr =8.8.4.4 index = 2"),
            { "netsh", "interface", "ip", "add", "dns", "12", "addr", "=8.8.4.4", "index", "=", "2" } },
        { "quoted program path", QStringLiteral("\"C:\\Program Files\\PuTTY\\putty.exe\" -ssh 10.0.0.1"),
            { "C:\\Program Files\\PuTTY\\putty.exe", "-ssh", "10.0.0.1" } },
    };
    return cases;
}

} // namespace

TEST(CommandLine, SplitsLikeAPosixShellWithoutEscapes)
{
    for (const SplitCase& c : splitCases()) {
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.name << ": " << c.line.toStdString();
    }
}

TEST(CommandLine, JoinedWordsSplitBackToTheSameWords)
{
    QList<QStringList> samples;
    for (const SplitCase& c : splitCases()) {
        samples.append(c.words);
    }
    samples.append({ "/pass:a b", "", "x\"y", "'", "a\t\"b\"' c" });
    for (const QStringList& words : samples) {
        const QString line = joinCommandLine(words);
        EXPECT_EQ(splitCommandLine(line), words) << line.toStdString();
    }
    EXPECT_EQ(joinCommandLine({ "cmdkey", "/pass:a b", "" }), QStringLiteral("cmdkey \"/pass:a b\" \"\""));
}

TEST(CommandLine, WindowsQuoting)
{
    struct Case {
        QString argument;
        QString quoted;
    };
    const QList<Case> cases = {
        { "abc", "abc" },
        { "", "\"\"" },
        { "a b", "\"a b\"" },
        { "a\tb", "\"a\tb\"" },
        { "/pass:p w", "\"/pass:p w\"" },
        { "C:\\dir\\", "C:\\dir\\" }, // no quotes needed, so its backslashes stay as they are
        { "\\\\server\\share", "\\\\server\\share" },
        { "C:\\my dir\\", "\"C:\\my dir\\\\\"" }, // the trailing backslash must not eat the closing quote
        { "a\"b", "\"a\\\"b\"" },
        { "a\\\"b", "\"a\\\\\\\"b\"" },
        { "a\\b c", "\"a\\b c\"" }, // backslashes not before a quote are literal
        { "\"", "\"\\\"\"" },
        // cmd's operators stay inside quotes, where cmd /c takes them as text.
        { "C:\\dl\\a&calc.exe", "\"C:\\dl\\a&calc.exe\"" },
        { "a|b", "\"a|b\"" },
        { "a>b<c", "\"a>b<c\"" },
        { "x^y", "\"x^y\"" },
        { "f(1)", "\"f(1)\"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsArgument(c.argument), c.quoted) << c.argument.toStdString();
    }
    EXPECT_EQ(
        windowsCommandLine(QStringLiteral("C:\\Program Files\\PuTTY\\putty.exe"), { "-ssh", "a b", "", "x" }),
        QStringLiteral("\"C:\\Program Files\\PuTTY\\putty.exe\" -ssh \"a b\" \"\" x"));
    EXPECT_EQ(windowsCommandLine(QStringLiteral("netsh"), { "interface", "ip" }),
        QStringLiteral("netsh interface ip"));
}

TEST(CommandLine, FindsProgramsOnPathOrTakesPaths)
{
    FakePrograms fakes;
    EXPECT_EQ(findProgram(QStringLiteral("netsh")), FakePrograms::path(QStringLiteral("netsh")));
    EXPECT_EQ(findProgram(QStringLiteral("putty.exe")), FakePrograms::path(QStringLiteral("putty.exe")));
    EXPECT_EQ(findProgram(QStringLiteral("no-such-program-varnek")), QString());
    EXPECT_EQ(findProgram(QString()), QString());
    // Paths come back as the system writes them; an absolute one starts at a drive on Windows.
    const QString root = hostOs == Os::Windows ? QStringLiteral("C:\\") : QStringLiteral("/");
    EXPECT_EQ(
        findProgram(root + QStringLiteral("opt/x/prog")), nativePath(root + QStringLiteral("opt/x/prog")));
    EXPECT_EQ(findProgram(QStringLiteral("app/putty.exe"), root + QStringLiteral("work/stage")),
        nativePath(root + QStringLiteral("work/stage/app/putty.exe")));
    EXPECT_EQ(findProgram(QStringLiteral("./netsh")),
        nativePath(QDir::current().absoluteFilePath(QStringLiteral("./netsh"))));
}

TEST(Platform, ProcessArgumentsInEachSystemsForm)
{
    const QStringList arguments = { "-ssh", "a b", "", "x\"y", "C:\\my dir\\" };
    const ProcessArguments windows = processArgumentsFor(arguments, Os::Windows);
    EXPECT_TRUE(windows.arguments.isEmpty());
    EXPECT_EQ(windows.nativeArguments, QStringLiteral("-ssh \"a b\" \"\" \"x\\\"y\" \"C:\\my dir\\\\\""));
    // Qt puts the program in front of the native arguments: the whole is the tested command line.
    const QString putty = QStringLiteral("C:\\Program Files\\PuTTY\\putty.exe");
    EXPECT_EQ(
        u'"' + putty + QStringLiteral("\" ") + windows.nativeArguments, windowsCommandLine(putty, arguments));
    EXPECT_EQ(windowsCommandLine(QStringLiteral("mstsc"), {}), QStringLiteral("mstsc"));

    const ProcessArguments linux = processArgumentsFor(arguments, Os::Linux);
    EXPECT_EQ(linux.arguments, arguments);
    EXPECT_TRUE(linux.nativeArguments.isEmpty());
}

TEST(Platform, PathNamesInEachSystemsForm)
{
    struct Case {
        QString name;
        bool windows;
        bool linux;
    };
    const QList<Case> cases = {
        { "netsh", false, false },
        { "putty.exe", false, false },
        { "app/putty.exe", true, true },
        { "app\\putty.exe", true, false },
        { "C:putty.exe", true, false },
        { "/usr/bin/ping", true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPathName(c.name, Os::Windows), c.windows) << c.name.toStdString();
        EXPECT_EQ(isPathName(c.name, Os::Linux), c.linux) << c.name.toStdString();
    }
}

TEST(Platform, ConsoleOutputInEachSystemsEncoding)
{
    // "正在 Ping" as a Chinese Windows console writes it, and as a Linux one does.
    const QByteArray gbk("\xd5\xfd\xd4\xda Ping\r\n");
    const QByteArray utf8("\xe6\xad\xa3\xe5\x9c\xa8 Ping\r\n");
    if (hostOs == Os::Linux) {
        EXPECT_EQ(consoleCodePage(Os::Windows), 936u);
        EXPECT_EQ(decodeConsoleOutput(gbk, Os::Windows), QStringLiteral("正在 Ping\r\n"));
    }
    EXPECT_EQ(consoleCodePage(Os::Linux), 0u);
    EXPECT_EQ(decodeConsoleOutput(utf8, Os::Linux), QStringLiteral("正在 Ping\r\n"));
    EXPECT_EQ(decodeConsoleOutput(QByteArray(), Os::Windows), QString());
}

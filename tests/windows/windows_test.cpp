// The Windows forms run through Windows' own machinery (built only for Windows and run under Wine):
// CreateProcess with our command line, cmd's start, DPAPI key files opened by another process, and the
// registry's serial ports. The cross-platform suites cover the rest under Wine as well.
#include "searchengine/everything.h"
#include "searchengine/searchcontroller.h"
#include "tools/findserialport.h"
#include "tools/golib/golibloader.h"
#include "tools/platform/platform.h"
#include "tools/qstartrunner.h"
#include "tools/shell/process.h"

#include "fakes.h"
#include "golibfile.h"
#include "testsecrets.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

Command command(QString program, QStringList arguments, QString directory = {})
{
    Command command;
    command.program = std::move(program);
    command.arguments = std::move(arguments);
    command.workingDirectory = std::move(directory);
    return command;
}

// Copies the stand-in under a name into a folder, made first.
QString copyStandIn(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString target = folder + u'/' + name;
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(FakePrograms::path(QStringLiteral("putty.exe")), target));
    return target;
}

} // namespace

// Each list of words reaches the child's C runtime as the same words, through one CreateProcess
// command line made by windowsArguments.
TEST(WindowsProcess, CreateProcessHandsEveryWordOverWhole)
{
    const QList<QStringList> cases {
        { "plain", "two words", "" },
        { R"(say "hi")", R"(\"already\")", R"(ends\)", R"(c:\dir with blank\)" },
        { "a&b", "x|y", "<in>", "^caret", "(group)", "&&", "100%" },
        { QStringLiteral("中文 参数"), QStringLiteral("密码:!@#$"), R"(\\server\share)" },
    };
    for (const QStringList& words : cases) {
        FakePrograms fakes;
        Process process(command(QStringLiteral("mstsc"), words));
        process.setOutput(Process::Output::Capture);
        runTask(process.run());
        EXPECT_EQ(fakes.calls(QStringLiteral("mstsc")), QList<QStringList> { words })
            << words.join(u'|').toStdString();
    }
}

// A program whose path holds blanks and Chinese, started in a Chinese working directory.
TEST(WindowsProcess, StartsFromAPathWithBlanksAndChineseInAChineseFolder)
{
    FakePrograms fakes;
    QTemporaryDir dir;
    const QString program
        = copyStandIn(dir.filePath(QStringLiteral("程序 目录 (x86)")), QStringLiteral("putty.exe"));
    const QString work = dir.filePath(QStringLiteral("工作目录"));
    QDir().mkpath(work);

    Process process(command(program, { QStringLiteral("-ssh"), QStringLiteral("用户@127.0.0.1") }, work));
    process.setOutput(Process::Output::Capture);
    runTask(process.run());

    const QList<FakePrograms::Call> calls = fakes.allCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList({ QStringLiteral("-ssh"), QStringLiteral("用户@127.0.0.1") }));
    EXPECT_EQ(QDir::fromNativeSeparators(calls[0].workingDirectory).toLower(), work.toLower());
}

// Quick-launch entries go through the real cmd's start, which hands the target on and returns.
TEST(WindowsProcess, CmdStartOpensAQuickLaunchEntry)
{
    QTemporaryDir dir;
    const QString target
        = copyStandIn(dir.filePath(QStringLiteral("快速 启动")), QStringLiteral("WinSCP.exe"));
    const QString record = dir.filePath(QStringLiteral("record.jsonl"));
    // The stand-in's record file without its folder on PATH: "cmd" is Windows' own here.
    qputenv("FAKE_RECORD_FILE", QDir::toNativeSeparators(record).toLocal8Bit());
    for (const QString& arguments : { QString(), QStringLiteral("-ini=nul \"a b\"") }) {
        QFile::remove(record);
        const QstartLaunch launch = qStartLaunchFor(QDir::toNativeSeparators(target), arguments, Os::Windows);
        ASSERT_EQ(launch.kind, QstartLaunch::Kind::Script);
        runTask(qStartRunner(Context(), QDir::toNativeSeparators(target), arguments));
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(record) && QFile(record).size() > 0; }, 20000))
            << arguments.toStdString();
    }
    qunsetenv("FAKE_RECORD_FILE");
}

// A key file another program holds open without sharing makes the entry fail with an error, never a
// new key or garbage; once it is let go, the same key (DPAPI, this user) decrypts what was encrypted.
TEST(WindowsKeyFile, AKeyFileHeldExclusivelyIsAnErrorNotANewKey)
{
    const QString built = builtGolibFile();
    ASSERT_FALSE(built.isEmpty());
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("第一/golib"));
    const QString second = dir.filePath(QStringLiteral("第二 份/golib"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    ASSERT_TRUE(QFile::copy(built, first + "/golib.a"));
    ASSERT_TRUE(QFile::copy(built, second + "/golib.a"));
    const QString secret = QString::fromStdString(makeTestSecret("keyfile"));

    QString cipher;
    {
        GolibLoader made(first + "/golib.a");
        cipher = made.aesEncryptCBC(secret);
        ASSERT_TRUE(QFile::exists(first + "/golib.key"));
    }
    ASSERT_TRUE(QFile::copy(first + "/golib.key", second + "/golib.key"));

    GolibLoader held(second + "/golib.a");
    const std::wstring key = QDir::toNativeSeparators(second + "/golib.key").toStdWString();
    const HANDLE file = CreateFileW(key.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    try {
        held.aesDecryptCBC(cipher);
        ADD_FAILURE() << "decrypted with the key file held";
    } catch (const GolibError& error) {
        EXPECT_EQ(error.reason(), GolibError::Reason::Refused);
        EXPECT_FALSE(error.message().contains(secret));
    }
    CloseHandle(file);
    EXPECT_EQ(held.aesDecryptCBC(cipher), secret);
}

// The serial ports are the values of the registry's SERIALCOMM key.
TEST(WindowsSerial, ListsThePortsOfTheRegistry)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                  REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const wchar_t port[] = L"COM217";
    ASSERT_EQ(RegSetValueExW(key, L"\\Device\\VarnekTest217", 0, REG_SZ, reinterpret_cast<const BYTE*>(port),
                  sizeof(port)),
        ERROR_SUCCESS);
    const QStringList ports = findSerialPort();
    RegDeleteValueW(key, L"\\Device\\VarnekTest217");
    RegCloseKey(key);
    EXPECT_TRUE(ports.contains(QStringLiteral("COM217"))) << ports.join(u',').toStdString();
    for (const QString& name : ports) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("COM"))) << name.toStdString();
    }
}

// The search page opens Everything64.dll of the working directory (here a stand-in with the SDK's
// exports) for each search; without the file a search has no rows and no message.
TEST(WindowsEverything, TheWorkingDirectorysLibraryAnswersAndAMissingOneGivesNoRows)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("工作 目录"));
    QDir().mkpath(work);
    const QString library = work + QStringLiteral("/Everything64.dll");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_FAKE_EVERYTHING), library));
    QLibrary fake(library);
    ASSERT_TRUE(fake.load()) << fake.errorString().toStdString();
    reinterpret_cast<void (*)(uint32_t, uint32_t, int)>(fake.resolve("Fake_Reset"))(
        2, searchPageRequestFlags().flags(), -1);

    SearchController found(library);
    runTask(found.searchrun(QStringLiteral("a")));
    ASSERT_EQ(found.resultRows.size(), 2);
    EXPECT_EQ(found.resultRows[0].value(QStringLiteral("filename")).toString(), QStringLiteral("a.txt"));

    SearchController missing(dir.filePath(QStringLiteral("空/Everything64.dll")));
    missing.resultRows = found.resultRows;
    runTask(missing.searchrun(QStringLiteral("a")));
    EXPECT_TRUE(missing.resultRows.isEmpty());
}

// The Linux forms of the launchers: the clients found on the system, and no password on any command
// line. The stand-ins record what they were handed besides their words (tests/fakes/README.md).

#include "launchfixture.h"
#include "tools/launch/nettest.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString host = QStringLiteral("127.0.0.1");
const QString user = QStringLiteral("admin");
const QString puttyMissing
    = QStringLiteral("未找到 PuTTY:请安装 Debian 软件包 putty (sudo apt install putty).");
const QString rdpMissing = QStringLiteral("未找到远程桌面工具 xfreerdp 或 Remmina:请安装 Debian 软件包 "
                                          "freerdp2-x11 (sudo apt install freerdp2-x11).");
const QString transferMissing = QStringLiteral(
    "未找到 FileZilla,也没有能打开该地址的程序:请安装 Debian 软件包 filezilla (sudo apt install filezilla).");

} // namespace

class LinuxClientTest : public LaunchTest {
protected:
    void SetUp() override
    {
        if (hostOs != Os::Linux) {
            GTEST_SKIP() << "the Linux clients' forms need a Linux host (named pipes, /proc)";
        }
        LaunchTest::SetUp();
        os = Os::Linux;
    }

    void TearDown() override
    {
        if (m_path) {
            qputenv("PATH", *m_path);
        }
    }

    // Only these stand-ins can be found along PATH (and nothing of the system's).
    void onlyOnPath(const QStringList& programs)
    {
        if (!m_path) {
            m_path = qgetenv("PATH");
        }
        m_bin = std::make_unique<QTemporaryDir>();
        for (const QString& program : programs) {
            QFile::link(FakePrograms::path(program), m_bin->filePath(program));
        }
        qputenv("PATH", QFile::encodeName(m_bin->path()));
    }

    // The calls of the clients, without PuTTY's answer to --version.
    QList<FakePrograms::Call> clientCalls() const
    {
        QList<FakePrograms::Call> calls;
        for (const FakePrograms::Call& call : fakes.allCalls()) {
            if (call.arguments != QStringList { QStringLiteral("--version") }) {
                calls.append(call);
            }
        }
        return calls;
    }

    QList<QStringList> clientWords() const
    {
        QList<QStringList> words;
        for (const FakePrograms::Call& call : clientCalls()) {
            words.append(QStringList { call.program } + call.arguments);
        }
        return words;
    }

    std::optional<QByteArray> m_path;
    std::unique_ptr<QTemporaryDir> m_bin;
};

// A password with blanks, quotes, non-ASCII and a leading dash reaches every client whole, and never
// as a word: PuTTY reads it from a named pipe that is gone once read, xfreerdp from its standard input.
TEST_F(LinuxClientTest, ClientsFoundOnTheSystemGetThePasswordOffTheCommandLine)
{
    const QString password = QStringLiteral("-") + testSecret + QStringLiteral(" a\"b' 密码");
    struct Row {
        const char* name;
        QStringList path; // the stand-ins on PATH
        bool bundledPutty;
        std::function<QCoro::Task<void>(Context, LaunchSettings)> start;
        QStringList words; // {pwfile}: the pipe's path
        std::optional<QString> passwordFile;
        std::optional<QString> input;
    };
    const QString log = puttyLog();
    const Row rows[] = {
        { "putty ssh: app/putty.exe when present", {}, true,
            [&](Context c, LaunchSettings s) { return puttySshClient(c, s, host, "2222", user, password); },
            { "putty.exe", "-ssh", "-l", user, "-pwfile", "{pwfile}", "-P", "2222", host, "-sessionlog", log,
                "-logappend" },
            password + "\n", std::nullopt },
        { "putty ssh: else putty on PATH", { "putty" }, false,
            [&](Context c, LaunchSettings s) { return puttySshClient(c, s, host, "", user, password); },
            { "putty", "-ssh", "-l", user, "-pwfile", "{pwfile}", host, "-sessionlog", log, "-logappend" },
            password + "\n", std::nullopt },
        { "putty ssh without a password: no pipe", { "putty" }, false,
            [&](Context c, LaunchSettings s) { return puttySshClient(c, s, host, "", user, ""); },
            { "putty", "-ssh", host, "-sessionlog", log, "-logappend" }, std::nullopt, std::nullopt },
        { "putty telnet on PATH", { "putty" }, false,
            [&](Context c, LaunchSettings s) { return puttyTelnetClient(c, s, host, "2323", user); },
            { "putty", "-telnet", "-l", user, "-P", "2323", host, "-sessionlog", log, "-logappend" },
            std::nullopt, std::nullopt },
        { "putty serial on PATH", { "putty" }, false,
            [&](Context c, LaunchSettings s) {
                s.serial = SerialLine { "/dev/ttyS0", "115200" };
                return puttySerialClient(c, s);
            },
            { "putty", "-serial", "/dev/ttyS0", "-sercfg", "115200,8,n,1,n", "-sessionlog", log,
                "-logappend" },
            std::nullopt, std::nullopt },
        { "rdp: xfreerdp, the password on its standard input", { "xfreerdp", "remmina" }, false,
            [&](Context c, LaunchSettings s) { return mstscStart(c, s, host, "3390", user, password); },
            { "xfreerdp", "/v:127.0.0.1:3390", "/u:admin", "/from-stdin:force" }, std::nullopt,
            password + "\n" },
        { "rdp: xfreerdp without a password reads nothing", { "xfreerdp" }, false,
            [&](Context c, LaunchSettings s) { return mstscStart(c, s, host, "3389", user, ""); },
            { "xfreerdp", "/v:127.0.0.1", "/u:admin" }, std::nullopt, std::nullopt },
        { "rdp: else remmina, which asks for the password", { "remmina" }, false,
            [&](Context c, LaunchSettings s) { return mstscStart(c, s, host, "3390", user, password); },
            { "remmina", "-c", "rdp://admin@127.0.0.1:3390" }, std::nullopt, std::nullopt },
        { "sftp: filezilla with user, host and port", { "filezilla", "xdg-open" }, false,
            [&](Context c, LaunchSettings s) { return winSCPClient(c, s, "sftp", host, "", user, password); },
            { "filezilla", "sftp://admin@127.0.0.1:22" }, std::nullopt, std::nullopt },
        { "scp goes as sftp", { "filezilla" }, false,
            [&](Context c, LaunchSettings s) {
                return winSCPClient(c, s, "scp", host, "2222", "", password);
            },
            { "filezilla", "sftp://127.0.0.1:2222" }, std::nullopt, std::nullopt },
        { "securecrt ssh at its path: the user, SecureCRT asks for the password", {}, false,
            [&](Context c, LaunchSettings s) {
                return secureCRTSSHClient(c, s, host, "2222", user, password);
            },
            { "SecureCRT", "/SSH2", "/ACCEPTHOSTKEYS", "/AUTH", "password", host, "/p", "2222", "/L", user },
            std::nullopt, std::nullopt },
        { "ftp: else the desktop's handler", { "xdg-open" }, false,
            [&](Context c, LaunchSettings s) { return winSCPClient(c, s, "ftp", host, "", user, password); },
            { "xdg-open", "ftp://admin@127.0.0.1:21" }, std::nullopt, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fakes.clearCalls();
        errors.clear();
        onlyOnPath(row.path);
        QFile::remove(puttyPath());
        if (row.bundledPutty) {
            ASSERT_TRUE(QFile::link(FakePrograms::path(QStringLiteral("putty.exe")), puttyPath()));
        }
        runTask(row.start(Context(), settings()));
        EXPECT_EQ(errors, QStringList());
        const QList<FakePrograms::Call> calls = clientCalls();
        ASSERT_EQ(calls.size(), 1);
        const FakePrograms::Call& call = calls.first();
        QStringList expected = row.words;
        const qsizetype pipeAt = expected.indexOf("{pwfile}");
        if (pipeAt >= 0) {
            const QString pipe = call.arguments.value(pipeAt - 1);
            expected[pipeAt] = pipe;
            EXPECT_EQ(call.passwordFileExisted, true);
            EXPECT_TRUE(call.passwordFileGone);
            // The pipe's private folder is gone too.
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(pipe).path())) << pipe.toStdString();
        }
        EXPECT_EQ(QStringList { call.program } + call.arguments, expected);
        EXPECT_EQ(call.passwordFileContent, row.passwordFile);
        EXPECT_EQ(call.standardInput, row.input);
        for (const QString& word : call.arguments) {
            EXPECT_FALSE(word.contains(testSecret)) << word.toStdString();
        }
    }
}

// An older PuTTY without -pwfile asks for the password itself; one that ends before reading its pipe
// still leaves nothing behind.
TEST_F(LinuxClientTest, OlderPuttyAsksItselfAndAnUnreadPipeIsRemoved)
{
    onlyOnPath({ "putty" });
    QFile::remove(puttyPath());
    fakes.setOutput("putty", "PuTTY: Release 0.76\nBuild platform: 64-bit Unix\n", 1);
    runTask(puttySshClient(Context(), settings(), host, "", user, testSecret));
    EXPECT_EQ(clientWords(),
        (QList<QStringList> {
            { "putty", "-ssh", "-l", user, host, "-sessionlog", puttyLog(), "-logappend" } }));

    fakes.clearCalls();
    fakes.setOutput("putty", "", 1);
    fakes.setSetting("putty", "SKIP_PWFILE", "1");
    runTask(puttySshClient(Context(), settings(), host, "", user, testSecret));
    const QList<FakePrograms::Call> calls = clientCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].passwordFileExisted, true);
    EXPECT_FALSE(calls[0].passwordFileContent.has_value());
    const QString pipe = calls[0].arguments.value(calls[0].arguments.indexOf("-pwfile") + 1);
    EXPECT_FALSE(QFileInfo::exists(pipe));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(pipe).path()));
    EXPECT_EQ(errors, QStringList());
}

// A missing client is named with its Debian package; Xshell is for Windows only.
TEST_F(LinuxClientTest, MissingClientsAreNamedWithTheirPackage)
{
    onlyOnPath({});
    QFile::remove(puttyPath());
    runTask(puttySshClient(Context(), settings(), host, "", user, testSecret));
    runTask(puttyTelnetClient(Context(), settings(), host, "", user));
    runTask(mstscStart(Context(), settings(), host, "", user, testSecret));
    runTask(winSCPClient(Context(), settings(), "sftp", host, "", user, testSecret));
    onlyOnPath({ "xdg-open" });
    fakes.setExitCode("xdg-open", 4);
    runTask(winSCPClient(Context(), settings(), "ftp", host, "", user, testSecret));
    runTask(xshellSSHClient(Context(), settings(), host, "", user, testSecret));
    // A client that fails is named, without its words.
    onlyOnPath({ "xfreerdp" });
    fakes.setExitCode("xfreerdp", 1);
    runTask(mstscStart(Context(), settings(), host, "", user, testSecret));
    ASSERT_EQ(errors.size(), 7);
    EXPECT_TRUE(
        errors.takeLast().startsWith("启动远程桌面工具出错,error:ShellException(xfreerdp, exitCode 1"));
    EXPECT_EQ(errors,
        (QStringList { puttyMissing, puttyMissing, rdpMissing, transferMissing, transferMissing,
            "Xshell 只有 Windows 版本:请在'选项'页面中选择 PuTTY 或 SecureCRT." }));
    for (const QString& message : std::as_const(errors)) {
        EXPECT_FALSE(message.contains(".exe")) << message.toStdString();
    }
}

// While the clients run, no process's command line holds the password.
TEST_F(LinuxClientTest, NoRunningClientsCommandLineHoldsThePassword)
{
    // A secret of its own: the Windows forms' tests, which may run alongside, pass theirs as words.
    const QString secret = QString::fromStdString(
        makeTestSecret("cmdline-" + std::to_string(QCoreApplication::applicationPid())));
    onlyOnPath({ "putty", "xfreerdp" });
    QFile::remove(puttyPath());
    // The login itself runs a while (PuTTY's first call answers --version).
    fakes.setSetting("putty", "HOLD_MS", "1500", 2);
    fakes.setHold("xfreerdp", 1500);
    QCoro::Task<void> ssh = puttySshClient(Context(), settings(), host, "", user, secret);
    ASSERT_TRUE(waitUntil([this] { return clientCalls().size() == 1; }));
    QCoro::Task<void> rdp = mstscStart(Context(), settings(), host, "", user, secret);
    ASSERT_TRUE(waitUntil([this] { return clientCalls().size() == 2; }));

    const QByteArray secretBytes = secret.toUtf8();
    int clients = 0;
    for (QDirIterator it(QStringLiteral("/proc")); it.hasNext();) {
        QFile cmdline(it.next() + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray words = cmdline.readAll();
        clients += words.contains("-ssh") || words.contains("/from-stdin") ? 1 : 0;
        EXPECT_FALSE(words.contains(secretBytes)) << it.filePath().toStdString();
    }
    EXPECT_GE(clients, 2);
    runTask(std::move(ssh));
    runTask(std::move(rdp));
    EXPECT_EQ(errors, QStringList());
}

// Values that a client would take as an option are refused before anything starts, on both systems
// and from every launcher.
TEST_F(LaunchTest, HostsAndPortsThatLookLikeOptionsAreRefused)
{
    const QString hostRefused = QStringLiteral("目标地址不能以'-'或'/'开头,请检查地址!");
    const QString portRefused = QStringLiteral("端口必须是1到65535之间的数字,请检查端口!");
    struct {
        const char* host;
        const char* port;
        std::optional<QString> refusal;
    } rows[] = {
        { "-proxycmd", "", hostRefused },
        { "/SCRIPT", "", hostRefused },
        { "127.0.0.1", "0", portRefused },
        { "127.0.0.1", "65536", portRefused },
        { "127.0.0.1", "1.5", portRefused },
        { "127.0.0.1", "-22", portRefused },
        { "127.0.0.1", "22 ", portRefused },
        { "127.0.0.1", "123456", portRefused },
        { "127.0.0.1", "", std::nullopt },
        { "127.0.0.1", "1", std::nullopt },
        { "127.0.0.1", "065535", std::nullopt },
        { "host-1.example", "65535", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.host) + " " + row.port);
        EXPECT_EQ(loginTargetRefusal(row.host, row.port), row.refusal);
    }

    for (const Os system : { Os::Windows, Os::Linux }) {
        os = system;
        fakes.clearCalls();
        errors.clear();
        runTask(puttySshClient(Context(), settings(), "-proxycmd", "", "admin", testSecret));
        runTask(secureCRTSSHClient(Context(), settings(), "/SCRIPT", "", "admin", testSecret));
        runTask(winSCPClient(Context(), settings(), "sftp", "127.0.0.1", "99999", "admin", testSecret));
        runTask(mstscStart(Context(), settings(), "-x", "", "admin", testSecret));
        runTask(terminalRun(Context(), settings(), "TELNET", "127.0.0.1", "2 3", "admin", ""));
        EXPECT_EQ(errors, (QStringList { hostRefused, hostRefused, portRefused, hostRefused, portRefused }));
        EXPECT_TRUE(fakes.allCalls().isEmpty());
    }
}

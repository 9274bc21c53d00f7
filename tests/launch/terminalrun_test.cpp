#include "launchfixture.h"
#include "tools/launch/nettest.h"
#include "tools/launch/openurl.h"

#include <optional>

namespace {

const QString notConfigured = QStringLiteral("请先在'选项'页面中配置客户端工具类型和路径");
const QString noToolPath = QStringLiteral("未配置工具路径");
const QString noProtocol = QStringLiteral("没有找到登录协议");

// How the client settings stand: "fake" is the stand-in's path, "" an empty one, none a key never set.
struct Settings {
    std::optional<QString> termType;
    std::optional<QString> crtPath;
    std::optional<QString> xshellPath;
};

const Settings noType { std::nullopt, "fake", "fake" };
const Settings puttyType { "putty", std::nullopt, std::nullopt };
const Settings crt { "SecureCRT", "fake", std::nullopt };
const Settings crtEmpty { "SecureCRT", "", "fake" };
const Settings crtNone { "SecureCRT", std::nullopt, "fake" };
const Settings xshell { "Xshell", std::nullopt, "fake" };
const Settings xshellEmpty { "Xshell", "fake", "" };
const Settings xshellNone { "Xshell", "fake", std::nullopt };
const Settings otherType { "MobaXterm", "fake", "fake" };

struct Decision {
    Settings settings;
    const char* protocol;
    // Either a message or the program started (as the stand-in records it).
    QString message;
    QString program;
};

} // namespace

class TerminalRunTest : public LaunchTest {
protected:
    void apply(const Settings& settings)
    {
        const auto value = [](const std::optional<QString>& setting, const QString& fake) {
            return !setting ? QVariant() : QVariant(*setting == "fake" ? fake : *setting);
        };
        setConfig("selectTermType", settings.termType ? QVariant(*settings.termType) : QVariant());
        setConfig("secureCRTPath", value(settings.crtPath, FakePrograms::path("SecureCRT")));
        setConfig("xshellPath", value(settings.xshellPath, FakePrograms::path("Xshell")));
    }
};

TEST_F(TerminalRunTest, ChecksInOrderThenStartsTheLauncherOfProtocolAndClientType)
{
    const Decision table[] = {
        // No client type: only SSH and Telnet need one.
        { noType, "SSH", notConfigured, {} },
        { noType, "TELNET", notConfigured, {} },
        { noType, "RDP", {}, FakePrograms::name("mstsc") },
        { noType, "SFTP", {}, "WinSCP.exe" },
        { noType, "HTTP", {}, FakePrograms::urlOpener() },
        { noType, "", noProtocol, {} },
        // PuTTY.
        { puttyType, "SSH", {}, "putty.exe" },
        { puttyType, "TELNET", {}, "putty.exe" },
        { puttyType, "SCP", {}, "WinSCP.exe" },
        { puttyType, "FTP", {}, "WinSCP.exe" },
        { puttyType, "HTTPS", {}, FakePrograms::urlOpener() },
        { puttyType, "未选择", noProtocol, {} },
        { puttyType, "ssh", noProtocol, {} },
        { puttyType, "", noProtocol, {} },
        // SecureCRT: with its path it serves SSH and Telnet; without it nothing starts at all.
        { crt, "SSH", {}, FakePrograms::name("SecureCRT") },
        { crt, "TELNET", {}, FakePrograms::name("SecureCRT") },
        { crt, "RDP", {}, FakePrograms::name("mstsc") },
        { crtEmpty, "SSH", noToolPath, {} },
        { crtEmpty, "TELNET", noToolPath, {} },
        { crtEmpty, "RDP", noToolPath, {} },
        { crtEmpty, "SFTP", noToolPath, {} },
        { crtEmpty, "SCP", noToolPath, {} },
        { crtEmpty, "FTP", noToolPath, {} },
        { crtEmpty, "HTTP", noToolPath, {} },
        { crtEmpty, "HTTPS", noToolPath, {} },
        { crtEmpty, "未选择", noToolPath, {} },
        { crtNone, "HTTP", noToolPath, {} },
        // Xshell: its path matters for SSH and Telnet only.
        { xshell, "SSH", {}, FakePrograms::name("Xshell") },
        { xshell, "TELNET", {}, FakePrograms::name("Xshell") },
        { xshellEmpty, "SSH", noToolPath, {} },
        { xshellNone, "TELNET", noToolPath, {} },
        { xshellEmpty, "RDP", {}, FakePrograms::name("mstsc") },
        { xshellNone, "HTTPS", {}, FakePrograms::urlOpener() },
        // A client type the program does not know.
        { otherType, "SSH", noProtocol, {} },
        { otherType, "TELNET", noProtocol, {} },
        { otherType, "FTP", {}, "WinSCP.exe" },
    };
    for (const Decision& row : table) {
        SCOPED_TRACE(
            std::string(row.settings.termType.value_or("(none)").toStdString()) + " " + row.protocol);
        apply(row.settings);
        fakes.clearCalls();
        errors.clear();
        runTask(terminalRun(Context(), settings(), QString::fromUtf8(row.protocol), "127.0.0.1", "", "", ""));
        EXPECT_EQ(errors, row.message.isEmpty() ? QStringList() : QStringList { row.message });
        EXPECT_EQ(startedPrograms(), row.program.isEmpty() ? QStringList() : QStringList { row.program });
    }
}

// terminalRun hands each launcher what the table says: Telnet through PuTTY gets no password, through
// SecureCRT neither user nor password, through Xshell both; the file-transfer protocols become the
// WinSCP scheme.
TEST_F(TerminalRunTest, HandsEachLauncherItsInputs)
{
    const auto run = [this](const char* type, const char* protocol) {
        setConfig("selectTermType", QString::fromLatin1(type));
        fakes.clearCalls();
        runTask(terminalRun(
            Context(), settings(), QString::fromLatin1(protocol), "127.0.0.1", "2323", "admin", testSecret));
        return started().value(0);
    };
    EXPECT_EQ(run("putty", "TELNET"),
        (QStringList { "putty.exe", "-telnet", "-l", "admin", "-P", "2323", "127.0.0.1", "-sessionlog",
            puttyLog(), "-logappend" }));
    EXPECT_EQ(run("SecureCRT", "TELNET"),
        (QStringList { FakePrograms::name("SecureCRT"), "/TELNET", "127.0.0.1", "2323" }));
    EXPECT_EQ(run("Xshell", "TELNET"),
        (QStringList {
            FakePrograms::name("Xshell"), "-url", "telnet://admin:" + testSecret + "@127.0.0.1:2323" }));
    EXPECT_EQ(run("putty", "SCP").value(1), "scp://admin:" + testSecret + "@127.0.0.1:2323");
    EXPECT_EQ(run("putty", "FTP").value(1), "ftp://admin:" + testSecret + "@127.0.0.1:2323");
    EXPECT_EQ(run("putty", "SFTP").value(1), "sftp://admin:" + testSecret + "@127.0.0.1:2323");
    EXPECT_EQ(run("putty", "HTTP"), (QStringList { FakePrograms::urlOpener(), "http://127.0.0.1:2323" }));
    EXPECT_EQ(errors, QStringList());
}

// A setting changed on the options page applies to the next start.
TEST_F(TerminalRunTest, ReadsTheSettingsAtEachStart)
{
    runTask(terminalRun(Context(), settings(), "SSH", "127.0.0.1", "", "", ""));
    setConfig("selectTermType", "SecureCRT");
    runTask(terminalRun(Context(), settings(), "SSH", "127.0.0.1", "", "", ""));
    setConfig("secureCRTPath", "");
    runTask(terminalRun(Context(), settings(), "SSH", "127.0.0.1", "", "", ""));
    EXPECT_EQ(startedPrograms(), (QStringList { "putty.exe", FakePrograms::name("SecureCRT") }));
    EXPECT_EQ(errors, QStringList { noToolPath });
}

TEST_F(TerminalRunTest, SerialClientChecksThenStartsPuttyForPuttyAndXshellAndSecureCRTForItself)
{
    terminal->serialPort = "/dev/ttyS0";
    const struct {
        Settings settings;
        QString message;
        QString program;
    } table[] = {
        { noType, notConfigured, {} },
        { crtEmpty, noToolPath, {} },
        { crtNone, noToolPath, {} },
        { crt, {}, FakePrograms::name("SecureCRT") },
        { puttyType, {}, "putty.exe" },
        // The Xshell path plays no part: the bundled PuTTY serves.
        { xshellNone, {}, "putty.exe" },
        { otherType, {}, {} },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.settings.termType.value_or("(none)").toStdString());
        apply(row.settings);
        fakes.clearCalls();
        errors.clear();
        runTask(serialClient(Context(), settings()));
        EXPECT_EQ(errors, row.message.isEmpty() ? QStringList() : QStringList { row.message });
        EXPECT_EQ(started().size(), row.program.isEmpty() ? 0 : 1);
        EXPECT_EQ(started().value(0).value(0), row.program);
    }
}

// The quick test panel calls these launchers directly: a SecureCRT without its path stops terminalRun,
// not them.
TEST_F(TerminalRunTest, DirectLaunchersNeedNoClientSettings)
{
    apply(crtEmpty);
    runTask(mstscStart(Context(), settings(), "127.0.0.1", "", "", ""));
    runTask(winSCPClient(Context(), settings(), "ftp", "127.0.0.1", "", "", ""));
    runTask(openHttpsUrl(Context(), "127.0.0.1", ""));
    EXPECT_EQ(startedPrograms(),
        (QStringList { FakePrograms::name("mstsc"), "WinSCP.exe", FakePrograms::urlOpener() }));
    EXPECT_EQ(errors, QStringList());
}

// The settings come from the registered controllers, never from another instance made later; with no
// serial line chosen yet, the launcher makes the controller and takes its defaults.
TEST_F(TerminalRunTest, SettingsAreReadFromTheRegisteredControllers)
{
    terminal->serialPort = "COM3";
    ConfigController otherConfig;
    otherConfig.configData.insert("selectTermType", "SecureCRT");
    TerminalController otherTerminal;
    otherTerminal.serialPort = "COM9";
    runTask(serialClient(Context(), settings()));
    ASSERT_EQ(started().size(), 1);
    EXPECT_EQ(started()[0].mid(0, 3), (QStringList { "putty.exe", "-serial", "COM3" }));

    Registry::remove<TerminalController>(TerminalController::tag);
    fakes.clearCalls();
    runTask(puttySerialClient(Context(), settings()));
    ASSERT_EQ(started().size(), 1);
    // No port chosen: the port's word is left out.
    EXPECT_EQ(started()[0].mid(0, 4), (QStringList { "putty.exe", "-serial", "-sercfg", "9600,8,n,1,n" }));
}

#include "qstartfixture.h"

#include "tools/controllers/commandgate.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/searchbar.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/platform/consoleforms.h"

namespace {

QCoro::Task<void> done()
{
    co_return;
}

Row row(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    Row made;
    for (const auto& [column, value] : columns) {
        made.insert(QString::fromLatin1(column), QString::fromUtf8(value));
    }
    return made;
}

const char* const qsMissing = "error(未找到快速启动项,请检查快速启动命令是否正确)";
const char* const sshUsage = "error(命令格式错误,请检查.例: 'start ssh 192.168.1.1 22 username password')";

} // namespace

// The command bar over the real controllers, with every launcher replaced by a recorder: each row of
// the table is a typed text and what it did, as "operation(argument|argument...)" or "error(message)".
// The IP settings go all the way to the stand-in netsh.
class SearchBarTest : public QstartTest {
protected:
    void SetUp() override
    {
        QstartTest::SetUp();
        BarLaunchers& launchers = barLaunchers();
        launchers.start = [this](Context, QString path, QString arguments) {
            return record("qStartRunner", { path, arguments });
        };
        launchers.commandWindow = [this](Context, QString program, QStringList arguments) {
            record("cmmdWindow", QStringList { program } + arguments);
        };
        launchers.portTest = [this](Context, QString host, QString port) {
            record("tcpTestWindow", { host, port });
        };
        launchers.login
            = [this](Context, QString protocol, QString host, QString port, QString user, QString password) {
                  return record("terminalRun", { protocol, host, port, user, password });
              };
        launchers.mstsc = [this](Context, QString host, QString port, QString user, QString password) {
            return record("mstscStart", { host, port, user, password });
        };
        launchers.winScp
            = [this](Context, QString scheme, QString host, QString port, QString user, QString password) {
                  return record("winSCPClient", { scheme, host, port, user, password });
              };
        launchers.http = [this](Context, QString host, QString port) {
            return record("openHttpUrl", { host, port });
        };
        launchers.https = [this](Context, QString host, QString port) {
            return record("openHttpsUrl", { host, port });
        };
        launchers.serial = [this](Context) {
            const auto* terminal = Registry::find<TerminalController>(TerminalController::tag);
            return record("serialClient", { terminal->serialPort, terminal->baudRate });
        };
        setResultReporter(
            [this](QObject*, QCoro::Task<QString> pending) { results.push_back(std::move(pending)); });

        controller->entries
            = { row({ { "name", "blank" }, { "path", "C:\\blank.exe" }, { "back1", "" }, { "cmmd", "" } }),
                  row({ { "name", "web" }, { "path", "https://127.0.0.1/" }, { "back1", "web" },
                      { "cmmd", "-x 1" } }),
                  row({ { "name", "web2" }, { "path", "second" }, { "back1", "web" }, { "cmmd", "" } }) };

        auto* ip = Registry::put<IpDataController>(IpDataController::tag);
        AddressChange windows;
        windows.os = Os::Windows;
        ip->setAddressChange(windows);
        ip->cards = { CardRecord { { "idx", "7" } }, CardRecord { { "idx", "9" } } };
        selectedCardIndex = 1;
        ip->favourites = {
            row({ { "name", "office" }, { "ipaddress", "127.0.0.5" }, { "mask", "255.0.0.0" },
                { "gateway", "127.0.0.1" }, { "dns1", "127.0.0.53" }, { "dns2", "" } }),
            row({ { "name", "lab" }, { "ipaddress", "127.0.0.7" }, { "mask", "255.0.0.0" }, { "gateway", "" },
                { "dns1", "" }, { "dns2", "" } }),
            row({ { "name", "127.0.0.7" }, { "ipaddress", "127.0.0.8" }, { "mask", "255.0.0.0" },
                { "gateway", "" }, { "dns1", "" }, { "dns2", "" } }),
        };

        auto* terminal = Registry::put<TerminalController>(TerminalController::tag);
        terminal->termList
            = { row({ { "back1", "lab" }, { "ip", "" }, { "protocol", "SSH" }, { "password", "" } }),
                  row({ { "back1", "box" }, { "ip", "127.0.0.2" }, { "port", "22" }, { "username", "root" },
                      { "protocol", "SSH" }, { "password", "" } }) };

        // A netsh that answers something other than success: the outcome is known at once, with no
        // refresh of the cards two seconds later.
        fakes.setOutput("netsh", "?");
    }

    QCoro::Task<void> record(const char* operation, const QStringList& arguments)
    {
        actions << QString::fromLatin1(operation) + u'(' + arguments.join(u'|') + u')';
        return done();
    }

    // What the text did.
    QStringList run(const QString& text)
    {
        actions.clear();
        errors.clear();
        fakes.clearCalls();
        commandGate({}, text, [this](const QString& plain) { actions << "search(" + plain + ")"; });
        for (auto& pending : results) {
            runTask(std::move(pending));
        }
        results.clear();
        const QList<QStringList> netsh = fakes.calls("netsh");
        if (!netsh.isEmpty()) {
            actions << "netsh(" + netsh[0].join(u' ') + ")";
        }
        for (const QString& error : std::as_const(errors)) {
            actions << "error(" + error + ")";
        }
        return actions;
    }

    QStringList actions;
    std::vector<QCoro::Task<QString>> results;
};

TEST_F(SearchBarTest, EveryCommandAndMessage)
{
    const struct {
        const char* text;
        std::vector<const char*> actions;
        // What Windows does instead, where its form differs.
        std::vector<const char*> onWindows = {};
    } cases[] = {
        // The gate: nothing, the search page, or a command word in mixed case that is no command.
        { "", {} },
        { "notepad", { "search(notepad)" } },
        { "qsweb", { "search(qsweb)" } },
        { "Cmd ipconfig", {} },
        { "Qs web", {} },
        // qs: both prefix forms go, the first exact match starts.
        { "qs web", { "qStartRunner(https://127.0.0.1/|-x 1)" } },
        { "QS web", { "qStartRunner(https://127.0.0.1/|-x 1)" } },
        { "qs QS web", { "qStartRunner(https://127.0.0.1/|-x 1)" } },
        { "qs qs web", { qsMissing } },
        { "qs Web", { qsMissing } },
        { "qs ", { "qStartRunner(C:\\blank.exe|)" } },
        // cmd: start, tcpping, anything else in the command window.
        { "cmd ipconfig /all", { "cmmdWindow(ipconfig|/all)" } },
        { "cmd ipconfig  /all", { "cmmdWindow(ipconfig||/all)" } },
        { "cmd ipset office", { "cmmdWindow(ipset|office)" } },
        // Linux runs the quick test panel's forms of ping and tracert, Windows runs them as typed.
        { "cmd ping 127.0.0.1", { "cmmdWindow(ping|-c|4|127.0.0.1)" }, { "cmmdWindow(ping|127.0.0.1)" } },
        { "cmd tracert 127.0.0.1", { "cmmdWindow(traceroute|-n|-w|0.3|127.0.0.1)" },
            { "cmmdWindow(tracert|127.0.0.1)" } },
        { "cmd ping -n 2 127.0.0.1", { "cmmdWindow(ping|-n|2|127.0.0.1)" } },
        { "CMD ping 127.0.0.1", { "cmmdWindow(ping|-c|4|127.0.0.1)" }, { "cmmdWindow(ping|127.0.0.1)" } },
        { "cmd start notepad c:\\a.txt", { "qStartRunner(notepad| c:\\a.txt)" } },
        { "cmd start notepad", { "qStartRunner(notepad|)" } },
        { "cmd START start notepad", { "qStartRunner(start| notepad)" } },
        { "cmd start START notepad  a", { "qStartRunner(notepad|  a)" } },
        { "cmd tcpping 127.0.0.1", { "error(参数输入错误,请检查,例: 'cmd tcpping 192.168.1.1 80')" } },
        { "cmd TCPPING Host 22", { "tcpTestWindow(host|22)" } },
        { "cmd tcpping 127.0.0.1 80 more", { "tcpTestWindow(127.0.0.1|80)" } },
        { "cmd tcpping  127.0.0.1", { "tcpTestWindow(|127.0.0.1)" } },
        // ipset: DHCP, or a favourite by name or else by address, row by row, on the chosen card.
        { "ipset dhcp", { "netsh(interface ipv4 set address 9 source=dhcp)" } },
        { "IPSET DHCPx", { "netsh(interface ipv4 set address 9 source=dhcp)" } },
        { "ipset office",
            { "netsh(interface ip set address 9 source=static addr=127.0.0.5 mask=255.0.0.0 "
              "gateway=127.0.0.1)" } },
        { "ipset 127.0.0.5",
            { "netsh(interface ip set address 9 source=static addr=127.0.0.5 mask=255.0.0.0 "
              "gateway=127.0.0.1)" } },
        { "ipset 127.0.0.7",
            { "netsh(interface ip set address 9 source=static addr=127.0.0.7 mask=255.0.0.0 gateway=)" } },
        { "ipset Office", { "error(未找到收藏夹配置,请确认名称或IP是否正确.)" } },
        // term: a saved login by its quick command.
        { "term box", { "terminalRun(SSH|127.0.0.2|22|root|)" } },
        { "term lab", { "error(目标地址不能为空.)" } },
        { "term Box", { qsMissing } },
        // serial: the port and the baud rate, 9600 when none is given.
        { "serial COM3", { "serialClient(COM3|9600)" } },
        { "serial COM3 115200", { "serialClient(COM3|115200)" } },
        { "serial COM3 ", { "serialClient(COM3|9600)" } },
        { "SERIAL COM3  115200", { "serialClient(COM3|9600)" } },
        // start: a client keyword in one case, then host, port, user and password.
        { "start ssh 127.0.0.1 22 root", { "terminalRun(SSH|127.0.0.1|22|root|)" } },
        { "start ssh 127.0.0.1", { "terminalRun(SSH|127.0.0.1|||)" } },
        { "start ssh  127.0.0.1", { "terminalRun(SSH||127.0.0.1||)" } },
        { "start telnet 127.0.0.1 23 myssh x", { "terminalRun(TELNET|127.0.0.1|23|myssh|x)" } },
        { "start SSH 127.0.0.1", { "terminalRun(SSH|127.0.0.1|||)" } },
        { "start START ssh 127.0.0.1", { "terminalRun(SSH|127.0.0.1|||)" } },
        { "START start ssh 127.0.0.1", { sshUsage } },
        { "start mstsc 127.0.0.1 3389 u p", { "mstscStart(127.0.0.1|3389|u|p)" } },
        { "start sftp 127.0.0.1", { "winSCPClient(sftp|127.0.0.1|||)" } },
        { "START SCP 127.0.0.1 22", { "winSCPClient(scp|127.0.0.1|22||)" } },
        { "start ftp 127.0.0.1 21 u p", { "winSCPClient(ftp|127.0.0.1|21|u|p)" } },
        { "start https 127.0.0.1 8443 a b", { "openHttpsUrl(127.0.0.1|8443)" } },
        { "start http 127.0.0.1", { "openHttpUrl(127.0.0.1|)" } },
        { "start HTTP  80 a b c d e", { "openHttpUrl(|80)" } },
        { "start Ssh 127.0.0.1", { sshUsage } },
        { "start telnet", { sshUsage } },
        { "start ", { sshUsage } },
        { "start rdp 127.0.0.1", { sshUsage } },
        { "start ssh 1 2 3 4 5", { sshUsage } },
        { "start telnet 1 2 3 4 5",
            { "error(命令格式错误,请检查.例: 'start telnet 192.168.1.1 23 username')" } },
        { "start mstsc 1 2 3 4 5",
            { "error(命令格式错误,请检查.例: 'start mstsc 192.168.1.1 3389 username password')" } },
        { "start sftp 1 2 3 4 5",
            { "error(命令格式错误,请检查.例: 'start sftp 192.168.1.1 22 username password')" } },
        { "start scp 1 2 3 4 5",
            { "error(命令格式错误,请检查.例: 'start scp 192.168.1.1 22 username password')" } },
        { "start ftp 1 2 3 4 5",
            { "error(命令格式错误,请检查.例: 'start ftp 192.168.1.1 21 username password')" } },
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* action : hostOs == Os::Windows && !c.onWindows.empty() ? c.onWindows : c.actions) {
            expected << QString::fromUtf8(action);
        }
        EXPECT_EQ(run(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

TEST_F(SearchBarTest, ProgramLaunchersReachTheStandIns)
{
    // With the program's own launchers the quick-launch entry runs through the runner.
    resetBarLaunchers();
    controller->entries = { row({ { "path", FakePrograms::path("mstsc").toUtf8().constData() },
        { "back1", "rdp" }, { "cmmd", "/v:127.0.0.1 \"a b\"" } }) };
    commandGate({}, "qs rdp", [](const QString&) { FAIL(); });
    ASSERT_TRUE(waitUntil([&] { return fakes.startedCalls("mstsc").size() == 1; }));
    EXPECT_EQ(fakes.startedCalls("mstsc")[0], (QStringList { "/v:127.0.0.1", "a b" }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Windows runs a typed ping or tracert as typed.
TEST(TypedConsoleCommand, WindowsRunsItAsTyped)
{
    const Command ping = typedConsoleCommand("ping", { "127.0.0.1" }, Os::Windows);
    EXPECT_EQ(QStringList { ping.program } + ping.arguments, (QStringList { "ping", "127.0.0.1" }));
    const Command trace = typedConsoleCommand("tracert", { "127.0.0.1" }, Os::Windows);
    EXPECT_EQ(QStringList { trace.program } + trace.arguments, (QStringList { "tracert", "127.0.0.1" }));
}

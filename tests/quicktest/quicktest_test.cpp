// The quick test panel: the TCP port test against loopback listeners, the command window's command
// through the stand-in Windows programs and the real Linux tools, and the panel's buttons with their
// messages, windows and launchers.

#include "fakes.h"
#include "manualclock.h"
#include "page/homepage/nettest.h"
#include "page/layout/router.h"
#include "testsecrets.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/nettestwindows.h"
#include "tools/paths.h"
#include "tools/platform/consoleforms.h"
#include "tools/registry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

using namespace std::chrono_literals;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString loopback = QStringLiteral("127.0.0.1");

QByteArray gbk(const QString& text)
{
    return QStringEncoder("GBK").encode(text);
}

// How often the controller has signalled this update identifier.
int countUpdates(const QSignalSpy& spy, const QString& id)
{
    int count = 0;
    for (const QList<QVariant>& signal : spy) {
        count += signal.at(0).toStringList().contains(id) ? 1 : 0;
    }
    return count;
}

// A port nothing listens on: one a listener had a moment ago.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// A fresh controller whose pauses are the test's to end, reading console output in the Windows form.
class QuickTestCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        Registry::clear();
        setErrorReporter([this](QObject*, const QString& message) { errors << message; });
        controller = Registry::put<TestDataControl>(TestDataControl::tag);
        controller->setClock(clock);
        controller->setOs(Os::Windows);
    }
    void TearDown() override
    {
        controller->stopCmmdFunc();
        Registry::clear();
        setErrorReporter({});
    }

    // Runs the port test to its end, ending each pause as it starts.
    void runPortTest(const QString& host, const QString& port)
    {
        auto test = controller->tcpPingUpdata(host, port);
        bool done = false;
        auto follow = [](QCoro::Task<void> inner, bool* flag) -> QCoro::Task<void> {
            co_await std::move(inner);
            *flag = true;
        }(std::move(test), &done);
        for (int pause = clock->delays().size() + 1; !done; ++pause) {
            ASSERT_TRUE(waitUntil([&] { return done || paused(pause); }));
            if (!done) {
                clock->advance(200ms);
            }
        }
    }

    // The n-th pause has begun and nothing else waits (a pause is ended once only: a second advance
    // before the first has reached the sleeper would reach it twice).
    bool paused(int n) const { return clock->delays().size() == n && clock->sleepers() == 1; }
    bool waitForPause(int n) const
    {
        return waitUntil([&] { return paused(n); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TestDataControl* controller = nullptr;
    QStringList errors;
};

TEST_F(QuickTestCore, PortTestAgainstAnOpenPortMakesFiveProbesTwoHundredMillisecondsApart)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString port = QString::number(server.serverPort());
    QSignalSpy updates(controller, &Controller::updated);
    int accepted = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++accepted;
            socket->deleteLater();
        }
    });

    auto test = controller->tcpPingUpdata(loopback, port);
    EXPECT_EQ(controller->tcpOutput, QStringLiteral("检测中..."));
    for (int probe = 1; probe <= 5; ++probe) {
        ASSERT_TRUE(waitForPause(probe)) << "probe " << probe;
        // The one signal comes at the end, not with each line.
        EXPECT_EQ(countUpdates(updates, QStringLiteral("tcptest")), 0);
        clock->advance(200ms);
    }
    ASSERT_TRUE(waitUntil([&] { return countUpdates(updates, QStringLiteral("tcptest")) == 1; }));

    const QStringList lines = controller->tcpOutput.split(u'\n');
    ASSERT_EQ(lines.size(), 7) << controller->tcpOutput.toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("检测中..."));
    const QRegularExpression open(
        QStringLiteral("^127\\.0\\.0\\.1 地址上的 %1 端口开放\\.延迟:\\d+ms$").arg(port));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(open.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_EQ(lines.last(), QStringLiteral("检测完成..."));
    // At least a second in all: a pause after every probe.
    EXPECT_EQ(clock->delays(), QList<std::chrono::milliseconds>(5, 200ms));
    EXPECT_TRUE(waitUntil([&] { return accepted == 5; }));
    EXPECT_EQ(countUpdates(updates, QStringLiteral("tcptest")), 1);
}

TEST_F(QuickTestCore, PortTestStopsAtTheFirstFailedProbe)
{
    const QString port = QString::number(closedPort());
    runPortTest(loopback, port);
    EXPECT_EQ(controller->tcpOutput,
        QStringLiteral("检测中...\n127.0.0.1 地址上的 ") + port + QStringLiteral(" 端口未开放\n检测完成..."));
    EXPECT_TRUE(clock->delays().isEmpty());
}

TEST_F(QuickTestCore, PortTextThatIsNoPortGivesTheClosedLineWithoutAProbe)
{
    // The command bar hands the port over unchecked.
    for (const QString& port : { QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("65536"),
             QStringLiteral("-1"), QStringLiteral("") }) {
        runPortTest(loopback, port);
        EXPECT_EQ(controller->tcpOutput,
            QStringLiteral("检测中...\n127.0.0.1 地址上的 ") + port
                + QStringLiteral(" 端口未开放\n检测完成..."))
            << port.toStdString();
    }
    EXPECT_TRUE(clock->delays().isEmpty());
}

TEST_F(QuickTestCore, CommandOutputKeepsAGbkCharacterSplitAcrossReadsWhole)
{
    FakePrograms fakes;
    QTemporaryDir dir;
    const QString resume = dir.filePath(QStringLiteral("resume"));
    const QString text = QStringLiteral("ab正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n");
    fakes.setOutput(QStringLiteral("ping"), gbk(text));
    // "正" is two bytes; the first part ends after its first.
    fakes.setSetting(QStringLiteral("ping"), QStringLiteral("SPLIT_AT"), QStringLiteral("3"));
    fakes.setSetting(QStringLiteral("ping"), QStringLiteral("RESUME_FILE"), resume);
    QSignalSpy updates(controller, &Controller::updated);

    bool done = false;
    auto follow = [](QCoro::Task<void> inner, bool* flag) -> QCoro::Task<void> {
        co_await std::move(inner);
        *flag = true;
    }(controller->cmmdFunc(quickButtonCommand(QuickButton::Ping, loopback, Os::Windows)), &done);

    ASSERT_TRUE(waitUntil([&] { return controller->cmdOutput == QStringLiteral("ab"); }));
    EXPECT_GT(controller->cmdPid, 0);
    QFile(resume).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(controller->cmdOutput, text);
    EXPECT_GE(countUpdates(updates, QStringLiteral("pingtest")), 3);
    EXPECT_EQ(fakes.calls(QStringLiteral("ping")), QList<QStringList> { { loopback } });
}

TEST_F(QuickTestCore, ANewCommandStartsFromEmptyOutputAndStandardErrorIsDropped)
{
    FakePrograms fakes;
    fakes.setOutput(QStringLiteral("tracert"), gbk(QStringLiteral("跟踪完成。\r\n")));
    fakes.setStandardError(QStringLiteral("tracert"), "complaint\n");
    controller->cmdOutput = QStringLiteral("left from before");
    runTask(controller->cmmdFunc(QStringLiteral("tracert"), { QStringLiteral("-d"), loopback }));
    EXPECT_EQ(controller->cmdOutput, QStringLiteral("跟踪完成。\r\n"));

    // A program that cannot be started leaves the window empty; only the diagnostic output hears of it.
    runTask(controller->cmmdFunc(QStringLiteral("no-such-program-varnek"), {}));
    EXPECT_EQ(controller->cmdOutput, QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST(QuickTestForms, PingAndTraceOnEachSystem)
{
    struct Row {
        QuickButton button;
        Os os;
        QStringList words;
    };
    const QList<Row> rows {
        { QuickButton::Ping, Os::Windows, { "ping", "host1" } },
        { QuickButton::Ping, Os::Linux, { "ping", "-c", "4", "host1" } },
        { QuickButton::Trace, Os::Windows, { "tracert", "-d", "-w", "300", "host1" } },
        { QuickButton::Trace, Os::Linux, { "traceroute", "-n", "-w", "0.3", "host1" } },
    };
    for (const Row& row : rows) {
        const Command command = quickButtonCommand(row.button, QStringLiteral("host1"), row.os);
        EXPECT_EQ(QStringList { command.program } + command.arguments, row.words);
        // The Linux tools write their failures to standard error, where Windows writes them to output.
        EXPECT_EQ(command.errorsInOutput, row.os == Os::Linux);
    }
}

// The real iputils ping and traceroute on loopback: the Linux forms end by themselves.
TEST_F(QuickTestCore, LinuxFormsRunTheRealToolsToTheirEnd)
{
    controller->setOs(Os::Linux);
    runTask(controller->cmmdFunc(quickButtonCommand(QuickButton::Ping, loopback, Os::Linux)));
    if (controller->cmdOutput.contains(QStringLiteral("Operation not permitted"))) {
        GTEST_SKIP() << "ping may not open its socket here";
    }
    EXPECT_EQ(controller->cmdOutput.count(QRegularExpression(QStringLiteral("icmp_seq=\\d+"))), 4)
        << controller->cmdOutput.toStdString();

    if (findProgram(QStringLiteral("traceroute")).isEmpty()) {
        GTEST_SKIP() << "traceroute is not installed";
    }
    runTask(controller->cmmdFunc(quickButtonCommand(QuickButton::Trace, loopback, Os::Linux)));
    EXPECT_TRUE(controller->cmdOutput.contains(QStringLiteral(" 1  127.0.0.1")))
        << controller->cmdOutput.toStdString();
}

// The panel in a window of its own, with the stand-in clients at the bundled clients' places and
// PuTTY the configured client; the error dialog's messages are collected.
class QuickTestPanel : public QuickTestCore {
protected:
    void SetUp() override
    {
        QuickTestCore::SetUp();
        ASSERT_TRUE(work.isValid());
        findPath(work.path());
        QDir(work.path()).mkpath(QStringLiteral("app/WinSCP"));
        QDir(work.path()).mkpath(QStringLiteral("log"));
        ASSERT_TRUE(QFile::link(FakePrograms::path(QStringLiteral("putty.exe")), putty()));
        ASSERT_TRUE(QFile::link(FakePrograms::path(QStringLiteral("WinSCP.exe")), winscp()));
        auto* config = Registry::put<ConfigController>(ConfigController::tag);
        config->configData = Row { { QStringLiteral("selectTermType"), QStringLiteral("putty") } };
        host = new QWidget;
        host->resize(1280, 720);
        Router::instance().setHost(host);
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(panel = new NetTestWindow);
        host->show();
    }
    void TearDown() override
    {
        Router::instance().reset();
        delete host;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuickTestCore::TearDown();
    }

    QString putty() const { return work.filePath(QStringLiteral("app/putty.exe")); }
    QString winscp() const { return work.filePath(QStringLiteral("app/WinSCP/WinSCP.exe")); }
    QString puttyLog() const { return work.filePath(QStringLiteral("log/putty.log")); }

    void fill(const QString& target, const QString& port = {}, const QString& user = {},
        const QString& password = {})
    {
        const QList<std::pair<const char*, QString>> fields { { "quickTarget", target },
            { "quickPort", port }, { "quickUser", user }, { "quickPassword", password } };
        for (const auto& [name, text] : fields) {
            auto* edit = panel->findChild<QLineEdit*>(QLatin1String(name));
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }
    void click(const char* name)
    {
        QTest::mouseClick(panel->findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    Layer* dialog() const { return Router::instance().top(); }
    QString dialogText(const char* name) const
    {
        auto* label = dialog() ? dialog()->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QString();
    }
    void clickBack() { QTest::mouseClick(dialog()->findChild<QAbstractButton*>("testBack"), Qt::LeftButton); }
    void clickBeside() { QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(3, 3)); }

    // The programs started, each as its name followed by its arguments.
    QList<QStringList> started() const
    {
        QList<QStringList> commands;
        for (const FakePrograms::Call& call : fakes.allCalls()) {
            commands.append(QStringList { call.program } + call.arguments);
        }
        return commands;
    }

    QTemporaryDir work;
    FakePrograms fakes;
    QWidget* host = nullptr;
    NetTestWindow* panel = nullptr;
};

TEST_F(QuickTestPanel, EveryButtonRefusesAnEmptyTargetAndStartsNothing)
{
    const QString target = QStringLiteral("目标地址或域名不能为空!");
    const QString ip = QStringLiteral("ip地址或域名不能为空!");
    const QList<std::pair<const char*, QString>> rows {
        { "quickPing", target },
        { "quickPortTest", QStringLiteral("目标地址或端口不能为空!") },
        { "quickTrace", ip },
        { "quickSsh", target },
        { "quickRdp", target },
        { "quickTelnet", target },
        { "quickSftp", ip },
        { "quickScp", ip },
        { "quickFtp", ip },
        { "quickHttps", ip },
        { "quickHttp", ip },
    };
    fill({}, QStringLiteral("22"), QStringLiteral("root"), QStringLiteral("x"));
    for (const auto& [button, message] : rows) {
        errors.clear();
        click(button);
        EXPECT_EQ(errors, QStringList { message }) << button;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_TRUE(fakes.allCalls().isEmpty());
}

TEST_F(QuickTestPanel, PortTestChecksItsPortAndRunsUpTo65535)
{
    const QList<std::pair<QString, QString>> refused {
        { QString(), QStringLiteral("目标地址或端口不能为空!") },
        { QStringLiteral("0"), QStringLiteral("端口填写错误!") },
        { QStringLiteral("65536"), QStringLiteral("端口填写错误!") },
    };
    for (const auto& [port, message] : refused) {
        errors.clear();
        fill(loopback, port);
        click("quickPortTest");
        EXPECT_EQ(errors, QStringList { message }) << port.toStdString();
        EXPECT_EQ(Router::instance().depth(), 0);
    }
    // Only digits reach the field, five at most.
    fill(loopback, QStringLiteral("6a5.5-35x9"));
    EXPECT_EQ(panel->findChild<QLineEdit*>("quickPort")->text(), QStringLiteral("65535"));
    errors.clear();
    click("quickPortTest");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Router::instance().depth(), 1);
    EXPECT_EQ(dialogText("dialogText"), QStringLiteral("检测中..."));
}

TEST_F(QuickTestPanel, PortTestWindowShowsTheWholeResultAtTheEndAndClosesByAClickBeside)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString port = QString::number(server.serverPort());
    fill(loopback, port);
    click("quickPortTest");
    for (int probe = 1; probe <= 5; ++probe) {
        ASSERT_TRUE(waitForPause(probe));
        EXPECT_EQ(dialogText("dialogText"), QStringLiteral("检测中..."));
        clock->advance(200ms);
    }
    ASSERT_TRUE(waitUntil([&] { return dialogText("dialogText").endsWith(QStringLiteral("检测完成...")); }));
    EXPECT_EQ(dialogText("dialogText"), controller->tcpOutput);
    EXPECT_EQ(dialogText("dialogText").count(QStringLiteral(" 端口开放.延迟:")), 5);
    clickBeside();
    EXPECT_EQ(Router::instance().depth(), 0);
}

TEST_F(QuickTestPanel, CommandWindowStaysOnAClickBesideAndBackEndsTheRunningTrace)
{
    fakes.setHold(QStringLiteral("tracert"), 20000);
    fill(loopback);
    click("quickTrace");
    ASSERT_EQ(Router::instance().depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return dialogText("commandText").contains(QStringLiteral("跟踪完成。")); }));
    const QStringList traceWords { QStringLiteral("-d"), QStringLiteral("-w"), QStringLiteral("300"),
        loopback };
    EXPECT_EQ(fakes.calls(QStringLiteral("tracert")), QList<QStringList> { traceWords });
    const qint64 pid = controller->cmdPid;
    ASSERT_GT(pid, 0);

    clickBeside();
    EXPECT_EQ(Router::instance().depth(), 1);
    EXPECT_FALSE(processGone(pid));

    clickBack();
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
    // The text stays with the controller.
    EXPECT_TRUE(controller->cmdOutput.contains(QStringLiteral("跟踪完成。")));
}

TEST_F(QuickTestPanel, PingButtonShowsTheOutputAsItArrives)
{
    fakes.setLineDelay(QStringLiteral("ping"), 30);
    fill(loopback);
    click("quickPing");
    ASSERT_TRUE(waitUntil(
        [&] { return dialogText("commandText").contains(QStringLiteral("来自 127.0.0.1 的回复")); }));
    EXPECT_FALSE(dialogText("commandText").contains(QStringLiteral("统计信息")));
    ASSERT_TRUE(waitUntil([&] { return dialogText("commandText").contains(QStringLiteral("平均 = 0ms")); }));
    EXPECT_EQ(fakes.calls(QStringLiteral("ping")), QList<QStringList> { { loopback } });
    clickBack();
    EXPECT_EQ(Router::instance().depth(), 0);
}

TEST_F(QuickTestPanel, LoginButtonsStartTheirLaunchersWithTheTypedValues)
{
    const QString secret = QString::fromStdString(makeTestSecret("quick1"));
    struct Case {
        const char* button;
        QString port;
        QString user;
        QString password;
        QList<QStringList> expected;
    };
    const QString log = puttyLog();
    const QList<Case> cases {
        { "quickSsh", {}, "root", secret,
            { { "putty.exe", "-ssh", "-l", "root", "-pw", secret, loopback, "-sessionlog", log,
                "-logappend" } } },
        // Empty port, user and password: the launchers pick the defaults.
        { "quickSsh", {}, {}, {}, { { "putty.exe", "-ssh", loopback, "-sessionlog", log, "-logappend" } } },
        { "quickTelnet", "2323", "root", secret,
            { { "putty.exe", "-telnet", "-l", "root", "-P", "2323", loopback, "-sessionlog", log,
                "-logappend" } } },
        { "quickRdp", {}, "root", secret,
            { { "cmdkey", "/generic:" + loopback, "/user:root", "/pass:" + secret },
                { "mstsc", "/v:" + loopback } } },
        { "quickSftp", {}, "root", secret,
            { { "WinSCP.exe", "sftp://root:" + secret + "@" + loopback + ":22", "/newinstance" } } },
        { "quickScp", "2222", {}, {}, { { "WinSCP.exe", "scp://" + loopback + ":2222", "/newinstance" } } },
        { "quickFtp", {}, {}, {}, { { "WinSCP.exe", "ftp://" + loopback + ":21", "/newinstance" } } },
        { "quickHttps", {}, {}, {}, { { "xdg-open", "https://" + loopback } } },
        { "quickHttp", "8080", {}, {}, { { "xdg-open", "http://" + loopback + ":8080" } } },
    };
    for (const Case& c : cases) {
        fakes.clearCalls();
        fill(loopback, c.port, c.user, c.password);
        click(c.button);
        ASSERT_TRUE(waitUntil([&] { return started().size() == c.expected.size(); })) << c.button;
        // Give a second command (mstsc after cmdkey) no chance to be missed, nor an extra one.
        QTest::qWait(50);
        EXPECT_EQ(started(), c.expected) << c.button;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(Router::instance().depth(), 0);
}

} // namespace

// The quick test panel's logic: the TCP port test against loopback listeners, and the command
// window's command through the stand-in Windows programs and the real Linux tools.

#include "fakes.h"
#include "quicktestfixture.h"
#include "tools/platform/consoleforms.h"
#include "tools/shell/command.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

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

} // namespace

namespace {

TEST_F(QuickTestCore, ACommandStillRunningEndsWithTheProgram)
{
    FakePrograms fakes;
    fakes.setHold(QStringLiteral("tracert"), 20000);
    auto run = controller->cmmdFunc(quickButtonCommand(QuickButton::Trace, loopback, Os::Windows));
    ASSERT_TRUE(waitUntil([&] { return controller->cmdOutput.contains(QStringLiteral("跟踪完成。")); }));
    const qint64 pid = controller->cmdPid;
    ASSERT_GT(pid, 0);
    // What the program's end does to its controllers.
    Registry::clear();
    controller = nullptr;
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
}

} // namespace

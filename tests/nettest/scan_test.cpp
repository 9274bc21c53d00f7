// The scanner: its lists, its order, its throttle on a clock moved by hand, the probes' reports, and
// whole scans on the worker thread against listeners and pings on 127.0.0.x.

#include "fakes.h"
#include "manualclock.h"
#include "scanfixture.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace std::chrono_literals;

namespace {

QStringList numbers(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n) {
        list << QString::number(n);
    }
    return list;
}

} // namespace

TEST(ScanLists, PortList)
{
    struct Case {
        QString text;
        QStringList ports;
        QStringList refusals;
    };
    const QList<Case> cases {
        { "80,80,79-81", { "80", "79", "81" }, {} },
        { "21,22,80,100-200", QStringList { "21", "22", "80" } + numbers(100, 200), {} },
        { "200-100", {}, { "端口范围填写错误,请检查: 200-100" } },
        { "22,200-100,23", { "22", "23" }, { "端口范围填写错误,请检查: 200-100" } },
        { "0,65535,65534-65535", { "0", "65535", "65534" }, {} },
        { "80,,abc,70000,65536-65537,-5,1-2-3", { "80" },
            { "端口填写错误,请检查: ", "端口填写错误,请检查: abc", "端口填写错误,请检查: 70000",
                "端口填写错误,请检查: 65536-65537", "端口填写错误,请检查: -5",
                "端口填写错误,请检查: 1-2-3" } },
        { "", {}, { "端口填写错误,请检查: " } },
        { "08,8,7-9", { "08", "8", "7", "9" }, {} },
    };
    for (const Case& c : cases) {
        const PortList list = parsePortList(c.text);
        EXPECT_EQ(list.ports, c.ports) << c.text;
        EXPECT_EQ(list.refusals, c.refusals) << c.text;
    }
    EXPECT_EQ(parsePortList("21,22,80,100-200").ports.size(), 104);
    // Wide ranges typed many times still give each port once.
    const PortList all = parsePortList(QStringList(300, "0-65535").join(u','));
    EXPECT_EQ(all.ports.size(), 65536);
    EXPECT_EQ(all.ports.last(), "65535");
}

TEST(ScanLists, IpTableCleaned)
{
    EXPECT_EQ(cleanIpTable("[127.0.0.1, 127.0.0.2,,127.0.0.1 ,127.0.0.3]"),
        QStringList({ "127.0.0.1", "127.0.0.2", "127.0.0.3" }));
    EXPECT_TRUE(cleanIpTable("[]").isEmpty());
}

TEST(ScanProbes, PingReportFromChineseTranscripts)
{
    const QString both = QStringLiteral("\r\n正在 Ping 192.168.1.1 具有 32 字节的数据:\r\n"
                                        "来自 192.168.1.1 的回复: 字节=32 时间=1ms TTL=64\r\n"
                                        "来自 192.168.1.1 的回复: 字节=32 时间=2ms TTL=64\r\n\r\n"
                                        "192.168.1.1 的 Ping 统计信息:\r\n"
                                        "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r\n"
                                        "往返行程的估计时间(以毫秒为单位):\r\n"
                                        "    最短 = 1ms，最长 = 2ms，平均 = 1ms\r\n");
    const QString one = QStringLiteral("\r\n正在 Ping 127.0.0.3 具有 32 字节的数据:\r\n"
                                       "请求超时。\r\n"
                                       "来自 127.0.0.3 的回复: 字节=32 时间=3ms TTL=128\r\n\r\n"
                                       "127.0.0.3 的 Ping 统计信息:\r\n"
                                       "    数据包: 已发送 = 2，已接收 = 1，丢失 = 1 (50% 丢失)，\r\n"
                                       "往返行程的估计时间(以毫秒为单位):\r\n"
                                       "    最短 = 3ms，最长 = 3ms，平均 = 3ms\r\n");
    const QString none = QStringLiteral("\r\n正在 Ping 127.0.0.2 具有 32 字节的数据:\r\n请求超时。\r\n"
                                        "请求超时。\r\n\r\n127.0.0.2 的 Ping 统计信息:\r\n"
                                        "    数据包: 已发送 = 2，已接收 = 0，丢失 = 2 (100% 丢失)，\r\n");
    const QDateTime stamp = QDateTime::fromString("2024-05-01 09:03:07", "yyyy-MM-dd HH:mm:ss");
    const ScanFind bothFind = pingProbeFind("192.168.1.1", 0, both, stamp);
    EXPECT_TRUE(bothFind.online);
    EXPECT_EQ(bothFind.latency, 1);
    EXPECT_EQ(scanFindText(bothFind),
        QStringLiteral("2024-05-01 09:03:07 发现地址:  192.168.1.1 发送：2 回复：2  平均延时:1ms"));
    EXPECT_EQ(scanFindText(pingProbeFind("127.0.0.3", 0, one, stamp)),
        QStringLiteral("2024-05-01 09:03:07 发现地址:  127.0.0.3 发送：2 回复：1  平均延时:3ms"));
    // No reply: ping says so by its exit code; and a transcript without round-trip times says nothing.
    // Both are kept for the table, not online.
    EXPECT_FALSE(pingProbeFind("192.168.1.1", 1, both, stamp).online);
    const ScanFind noneFind = pingProbeFind("127.0.0.2", 0, none, stamp);
    EXPECT_FALSE(noneFind.online);
    EXPECT_EQ(noneFind.address, "127.0.0.2");
    // Statistics that name no average still print as ping gave them.
    ScanFind odd = bothFind;
    odd.latency = -1;
    EXPECT_TRUE(scanFindText(odd).endsWith(" 平均延时:nullms"));
    ScanFind port;
    port.address = "127.0.0.1";
    port.port = "8080";
    port.latency = 3;
    EXPECT_EQ(scanFindText(port), QStringLiteral("127.0.0.1  地址上的  8080  端口开放.延时:3ms"));
}

// The throttle alone, on the test's thread, with the probes counted instead of run.
TEST(ScanThrottle, BurstsOneSecondApartThenTwoSeconds)
{
    struct Case {
        const char* name;
        int addresses;
        int ports; // 0: ping scan
        int rate;
        QList<int> bursts;
    };
    const QList<Case> cases {
        { "250 addresses at 100", 250, 0, 100, { 100, 100, 50 } },
        { "3 x 11 ports at 16", 3, 11, 16, { 16, 16, 1 } },
        { "an exact number of bursts", 200, 0, 100, { 100, 100 } },
        { "rate 1", 2, 2, 1, { 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanOrder order;
        order.method = c.ports ? "portscan" : "pingscan";
        for (int i = 1; i <= c.addresses; ++i) {
            order.addresses << QStringLiteral("h%1").arg(i);
        }
        order.ports = numbers(1, c.ports);
        order.rate = c.rate;
        auto clock = std::make_shared<ManualClock>();
        ScanRun run(order, clock, Os::Linux);
        QList<QPair<QString, QString>> starts;
        run.setProbeStarter([&](ScanRun&, const QString& address, const QString& port) {
            starts.append({ address, port });
        });
        QStringList reports;
        QObject::connect(&run, &ScanRun::report, [&](const QString& text) { reports << text; });

        auto task = run.run();
        QList<int> bursts;
        qsizetype before = 0;
        for (int i = 0; i < c.bursts.size(); ++i) {
            ASSERT_TRUE(waitUntil([&] { return clock->delays().size() == i + 1; }));
            bursts << int(starts.size() - before);
            before = starts.size();
            if (i + 1 < c.bursts.size()) {
                clock->advance(1s);
            }
        }
        EXPECT_EQ(bursts, c.bursts);
        // Two seconds after the last start, not before.
        clock->advance(1999ms);
        drainEvents();
        EXPECT_EQ(reports, QStringList { scanStartedText });
        clock->advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
        EXPECT_EQ(reports.last(), scanDoneText);
        QList<std::chrono::milliseconds> delays(c.bursts.size() - 1, 1000ms);
        delays << 2000ms;
        EXPECT_EQ(clock->delays(), delays);

        // Every address, and for each its ports, in order.
        QList<QPair<QString, QString>> expected;
        for (const QString& address : order.addresses) {
            for (const QString& port : c.ports ? order.ports : QStringList { QString() }) {
                expected.append({ address, port });
            }
        }
        EXPECT_EQ(starts, expected);
    }
}

TEST_F(ScanTest, ScanOrderOfTheControllersFields)
{
    struct Case {
        const char* name;
        bool ping, common, custom;
        QString target, end, ports, mode;
        double rate;
        std::optional<ScanOrder> order;
        QStringList errors;
    };
    const QStringList common = controller->commonPorts.split(u',');
    const QList<Case> cases {
        { "ping, single", true, false, false, "localhost", "", "", "single", 100,
            ScanOrder { "pingscan", { "localhost" }, {}, 100 }, {} },
        { "common ports, rate rounded", false, true, false, "127.0.0.1", "", "", "single", 15.95,
            ScanOrder { "portscan", { "127.0.0.1" }, common, 16 }, {} },
        { "custom ports over a range", false, false, true, "127.0.0.1", "127.0.0.3", "80,80,79-81", "range",
            300,
            ScanOrder { "portscan", { "127.0.0.1", "127.0.0.2", "127.0.0.3" }, { "80", "79", "81" }, 300 },
            {} },
        { "no port left", false, false, true, "127.0.0.1", "", "200-100", "single", 100, std::nullopt,
            { "端口范围填写错误,请检查: 200-100" } },
        // Many bad items: one message naming them all, each kind on a line of its own.
        { "bad items in one message", false, false, true, "127.0.0.1", "", "abc,22,,9-8,70000,5-4", "single",
            100, ScanOrder { "portscan", { "127.0.0.1" }, { "22" }, 100 },
            { "端口填写错误,请检查: abc, (空), 70000\n端口范围填写错误,请检查: 9-8, 5-4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        controller->scanPing = c.ping;
        controller->scanCommonPorts = c.common;
        controller->scanCustomPorts = c.custom;
        controller->scanTarget = c.target;
        controller->scanEnd = c.end;
        controller->customPorts = c.ports;
        controller->scanRate = c.rate;
        const std::optional<ScanOrder> order = controller->makeScanOrder(Context(), c.mode);
        ASSERT_EQ(order.has_value(), c.order.has_value());
        if (order) {
            EXPECT_EQ(order->method, c.order->method);
            EXPECT_EQ(order->addresses, c.order->addresses);
            EXPECT_EQ(order->ports, c.order->ports);
            EXPECT_EQ(order->rate, c.order->rate);
        }
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(ScanTest, StartChecks)
{
    struct Case {
        const char* name;
        bool method;
        QString start, end;
        QString error; // empty: started
        bool range;
    };
    const QList<Case> cases {
        { "no method", false, "127.0.0.1", "127.0.0.3", "请选择扫描方式!", false },
        { "no start address", true, "", "127.0.0.3", "目标地址不能为空!", false },
        { "reversed range", true, "127.0.0.9", "127.0.0.1", "开始地址不能大于结束地址!", false },
        { "equal ends: one target", true, "127.0.0.1", "127.0.0.1", "", false },
        { "a host name: one target", true, "localhost", "127.0.0.3", "", false },
        { "a range", true, "127.0.0.1", "127.0.0.3", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->endScanWorkers();
        errors.clear();
        controller->scanRunning = false;
        controller->scanPing = c.method;
        const bool started = controller->startScan(Context(), c.start, c.end, QString());
        EXPECT_EQ(started, c.error.isEmpty());
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList { c.error });
        EXPECT_EQ(controller->scanWorker() != nullptr, started);
        EXPECT_EQ(controller->scanRunning, c.range);
        if (started) {
            EXPECT_EQ(controller->scanTarget, c.start);
        }
    }
}

// The library expands no range wider than 65,536 addresses, and none whose end is not an address.
TEST_F(ScanTest, RangeWithoutAddressesIsRefused)
{
    controller->scanPing = true;
    for (const QString end : { "127.1.0.0", "127.0.0.x" }) {
        errors.clear();
        ASSERT_TRUE(controller->startScan(Context(), "127.0.0.0", end, QString()));
        ASSERT_TRUE(waitUntil([&] { return !controller->scanRunning; })) << end;
        EXPECT_EQ(errors, QStringList { "地址范围错误或超过65536个地址!" });
        ASSERT_TRUE(waitUntil([&] { return controller->scanWorker() == nullptr; }));
    }
    controller->scanEnd = "127.0.255.255";
    EXPECT_EQ(controller->makeScanOrder(Context(), "range")->addresses.size(), 65536);
}

TEST_F(ScanTest, TcpProbesReportOpenPortsOnly)
{
    auto server = listenOn();
    ASSERT_TRUE(server);
    const QString open = QString::number(server->serverPort());
    const QString closed = closedPort();
    controller->scanCustomPorts = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "", closed + "," + open));
    EXPECT_FALSE(controller->scanRunning);
    ASSERT_TRUE(waitForText(scanDoneText));

    const QStringList lines = outputLines();
    ASSERT_EQ(lines.size(), 3) << controller->outputText();
    EXPECT_EQ(lines[0], QStringLiteral("开始扫描......"));
    EXPECT_TRUE(QRegularExpression("^127\\.0\\.0\\.1  地址上的  " + open + "  端口开放\\.延时:\\d+ms\\.\\.$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1];
    EXPECT_EQ(lines[2], QStringLiteral("扫描完成......"));

    // The probe's connection was closed at once.
    ASSERT_TRUE(server->hasPendingConnections() || server->waitForNewConnection(2000));
    QTcpSocket* accepted = server->nextPendingConnection();
    EXPECT_TRUE(
        accepted->state() == QAbstractSocket::UnconnectedState || accepted->waitForDisconnected(2000));
}

// A scan may hold far more connections than the usual soft limit on open files allows: under a low
// limit, a burst of probes to closed ports would leave none for the open port behind them.
TEST_F(ScanTest, ScanIsNotStarvedOfDescriptorsByALowSoftLimit)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX only: Windows sets no limit on open sockets to lower";
#else
    rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 512) {
        GTEST_SKIP() << "the hard limit on open files is too low to show it";
    }
    auto server = listenOn();
    ASSERT_TRUE(server);
    rlimit low = original;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // 150 ports where nothing listens (refused at once on loopback, but all opened in one burst),
    // then the open one.
    const QString open = QString::number(server->serverPort());
    controller->scanCustomPorts = true;
    controller->scanRateEnabled = true;
    controller->scanRate = 500;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "", "20001-20150," + open));
    const bool done = waitForText(scanDoneText);
    rlimit now {};
    getrlimit(RLIMIT_NOFILE, &now);
    setrlimit(RLIMIT_NOFILE, &original);
    ASSERT_TRUE(done);
    EXPECT_EQ(now.rlim_cur, original.rlim_max);
    EXPECT_TRUE(controller->outputText().contains("  地址上的  " + open + "  端口开放"))
        << controller->outputText();
#endif
}

TEST_F(ScanTest, RangeScanFindsListenersAndShowsProgress)
{
    auto second = listenOn("127.0.0.2");
    auto fourth = listenOn("127.0.0.4");
    ASSERT_TRUE(second && fourth);
    const QString a = QString::number(second->serverPort());
    const QString b = QString::number(fourth->serverPort());
    controller->scanCustomPorts = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.5", a + "," + b));
    EXPECT_TRUE(controller->scanRunning);
    ASSERT_TRUE(waitUntil(
        [&] { return controller->scanProgress().active && controller->scanProgress().started == 10; }));
    EXPECT_EQ(controller->scanProgress().total, 10);
    ASSERT_TRUE(waitForText(scanDoneText));
    EXPECT_FALSE(controller->scanRunning);
    EXPECT_FALSE(controller->scanProgress().active);

    QStringList found = outputLines().filter("端口开放");
    found.sort();
    ASSERT_EQ(found.size(), 2) << controller->outputText();
    EXPECT_TRUE(found[0].startsWith("127.0.0.2  地址上的  " + a + "  端口开放")) << found[0];
    EXPECT_TRUE(found[1].startsWith("127.0.0.4  地址上的  " + b + "  端口开放")) << found[1];
}

TEST_F(ScanTest, StopEndsTheWorkerAtOnce)
{
    // A scan that would take minutes: one probe a second.
    controller->scanCommonPorts = true;
    controller->scanRate = 1;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.250", QString()));
    ASSERT_TRUE(waitForText(scanStartedText));
    QPointer<ScanWorker> worker = controller->scanWorker();
    controller->stopScan();
    EXPECT_FALSE(controller->scanRunning);
    EXPECT_FALSE(controller->scanProgress().active);
    EXPECT_TRUE(controller->outputText().endsWith("\n" + scanStartedText + "..\n扫描停止"));
    // Its thread ends on its own, and nothing more is reported.
    ASSERT_TRUE(waitUntil([&] { return worker.isNull(); }, 5000));
    drainEvents();
    EXPECT_TRUE(controller->outputText().endsWith("..\n扫描停止"));
}

// A single-target scan started before a range scan ends while the range scan still runs.
TEST_F(ScanTest, EarlierScanEndingLeavesTheRunningRangeScanRunning)
{
    controller->scanCustomPorts = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "", closedPort()));
    controller->scanRate = 1;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.250", closedPort()));
    ASSERT_TRUE(waitForText(scanDoneText));
    drainEvents();
    EXPECT_TRUE(controller->scanRunning);
    EXPECT_TRUE(controller->scanProgress().active);
    controller->stopScan();
    EXPECT_FALSE(controller->scanRunning);
}

TEST_F(ScanTest, StopWithoutScanDoesNothingAndAfterAScanStillSaysSo)
{
    controller->stopScan();
    EXPECT_EQ(controller->outputText(), NetworktestController::helpText);

    controller->scanCustomPorts = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.2", closedPort()));
    ASSERT_TRUE(waitForText(scanDoneText));
    EXPECT_FALSE(controller->scanRunning);
    const QString ended = controller->outputText();
    controller->stopScan();
    EXPECT_EQ(controller->outputText(), ended + "\n扫描停止");
    EXPECT_FALSE(controller->scanRunning);
}

TEST_F(ScanTest, PingScanThroughTheWindowsForm)
{
    FakePrograms fakes;
    fakes.setSetting("ping", "REPLIES", "127.0.0.2=0,127.0.0.3=1,*=2");
    controller->setPingOs(Os::Windows);
    controller->scanPing = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.3", QString()));
    ASSERT_TRUE(waitForText(scanDoneText));
    // Probes still running at that moment may report after it.
    ASSERT_TRUE(waitUntil([&] { return outputLines().filter("发现地址").size() == 2; }));
    drainEvents();

    QStringList found = outputLines().filter("发现地址");
    found.sort();
    const QString stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
    EXPECT_TRUE(
        QRegularExpression("^" + stamp + " 发现地址:  127\\.0\\.0\\.1 发送：2 回复：2  平均延时:0ms\\.\\.$")
            .match(found.value(0))
            .hasMatch())
        << found.value(0);
    EXPECT_TRUE(
        QRegularExpression("^" + stamp + " 发现地址:  127\\.0\\.0\\.3 发送：2 回复：1  平均延时:0ms\\.\\.$")
            .match(found.value(1))
            .hasMatch())
        << found.value(1);
    QList<QStringList> calls = fakes.calls("ping");
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls,
        QList<QStringList>({ { "127.0.0.1", "-n", "2", "-w", "300" }, { "127.0.0.2", "-n", "2", "-w", "300" },
            { "127.0.0.3", "-n", "2", "-w", "300" } }));
}

TEST_F(ScanTest, PingScanWithIputils)
{
    controller->setPingOs(Os::Linux);
    controller->scanPing = true;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "", QString()));
    ASSERT_TRUE(waitUntil([&] { return outputLines().filter("发现地址").size() == 1; }, 15000))
        << controller->outputText();
    EXPECT_TRUE(QRegularExpression(" 发现地址:  127\\.0\\.0\\.1 发送：2 回复：2  平均延时:\\d+ms\\.\\.$")
                    .match(outputLines().filter("发现地址").first())
                    .hasMatch())
        << controller->outputText();
}

// ping is looked up when the scan's first probe starts, not again for each probe: a PATH that no
// longer leads to it later on changes nothing.
TEST_F(ScanTest, PingResolvedOncePerScan)
{
    FakePrograms fakes;
    ScanOrder order { "pingscan", { "127.0.0.1", "127.0.0.2" }, {}, 1 };
    auto clock = std::make_shared<ManualClock>();
    ScanRun run(order, clock, Os::Windows);
    QStringList reports;
    QObject::connect(&run, &ScanRun::found, [&](const ScanFind& find) { reports << scanFindText(find); });
    auto task = run.run();
    ASSERT_TRUE(waitUntil([&] { return reports.filter("发现地址").size() == 1; }));

    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    clock->advance(1s);
    const bool second = waitUntil([&] { return reports.filter("发现地址").size() == 2; });
    qputenv("PATH", path);
    EXPECT_TRUE(second) << reports.join("\n").toStdString();
    EXPECT_EQ(fakes.calls("ping").size(), 2);
}

TEST_F(ScanTest, PingThatCannotStartIsSaidOnce)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    ScanOrder order { "pingscan", { "127.0.0.1", "127.0.0.2" }, {}, 10 };
    auto clock = std::make_shared<ManualClock>();
    ScanRun run(order, clock, Os::Windows);
    QStringList reports;
    QObject::connect(&run, &ScanRun::report, [&](const QString& text) { reports << text; });
    auto task = run.run();
    qputenv("PATH", path);
    EXPECT_EQ(reports, QStringList({ scanStartedText, "启动程序出错,error:program not found" }));
}

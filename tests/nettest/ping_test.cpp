// The ping tool: its checks, its line handler, runs through the stand-in Windows ping and the real
// iputils ping on 127.0.0.1.

#include "fakes.h"
#include "manualclock.h"
#include "pingfixture.h"
#include "pingtext.h"
#include "testutil.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/ping.h"
#include "tools/registry.h"
#include "tools/shell/command.h"
#include "tools/shell/process.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

TEST(PingChecks, RefusalsInTheirOrder)
{
    struct Case {
        const char* name;
        PingOptions options;
        QString message; // empty: accepted
    };
    const auto with = [](auto change) {
        PingOptions o;
        o.target = "127.0.0.1";
        change(o);
        return o;
    };
    const QList<Case> cases {
        { "target empty, all else bad too", with([](PingOptions& o) {
             o.target.clear();
             o.source = "x";
             o.size = "70000";
         }),
            "目标地址不能为空!" },
        { "source checked before the numbers", with([](PingOptions& o) {
             o.source = "300.1.1.1";
             o.size = "65501";
         }),
            "源IP地址格式错误!" },
        { "source checked even without its box", with([](PingOptions& o) { o.source = "1.2.3"; }),
            "源IP地址格式错误!" },
        { "size before TTL", with([](PingOptions& o) {
             o.size = "65501";
             o.ttl = "0";
         }),
            "缓冲区大小配置错误(0-65500)!" },
        { "TTL 0", with([](PingOptions& o) { o.ttl = "0"; }), "TTL值配置错误!(1-255)" },
        { "TTL 256 before the count", with([](PingOptions& o) {
             o.ttl = "256";
             o.count = "0";
         }),
            "TTL值配置错误!(1-255)" },
        { "count 0", with([](PingOptions& o) { o.count = "0"; }), "请求数量配置错误!(1-4294967295)" },
        { "count past 32 bits", with([](PingOptions& o) { o.count = "4294967296"; }),
            "请求数量配置错误!(1-4294967295)" },
        { "time-out 0", with([](PingOptions& o) { o.timeout = "0"; }), "超时时间不能小于1" },
        { "size with a dot", with([](PingOptions& o) { o.size = "1.5"; }), "缓冲区大小必须是整数(0-65500)!" },
        { "TTL of dots", with([](PingOptions& o) { o.ttl = ".."; }), "TTL值必须是整数!(1-255)" },
        { "count with a dot", with([](PingOptions& o) { o.count = "3."; }),
            "请求数量必须是整数!(1-4294967295)" },
        { "time-out with a dot", with([](PingOptions& o) { o.timeout = "0.5"; }), "超时时间必须是整数" },
        { "the edges that pass", with([](PingOptions& o) {
             o.source = "127.0.0.1";
             o.size = "65500";
             o.ttl = "255";
             o.count = "4294967295";
             o.timeout = "1";
         }),
            "" },
        { "size 0 and TTL 1 pass", with([](PingOptions& o) {
             o.size = "0";
             o.ttl = "1";
         }),
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkPingOptions(c.options).value_or(QString()), c.message);
    }
}

TEST(PingLineHandler, LinesCutInsidePiecesComeOutWhole)
{
    PingLineHandler handler;
    const QString t = "T";
    // A piece that ends inside the start line shows nothing and keeps it.
    EXPECT_EQ(handler.handle("正在 Ping 127.0.0.1 具有 32", t), std::nullopt);
    EXPECT_EQ(handler.remainder(), "正在 Ping 127.0.0.1 具有 32");
    // Its end arrives with the start of the first reply: the start line goes out at once.
    EXPECT_EQ(handler.handle(" 字节的数据:\r\n来自 127.0.0.1", t),
        "T  正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n");
    EXPECT_EQ(handler.handle(" 的回复: 字节=32 时间<1ms TTL=128\r\n", t),
        "T  来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n");
    // Lines that are neither wait while their piece ends inside a line ...
    EXPECT_EQ(handler.handle("\r\n127.0.0.1 的 Ping 统计信息:\r\n    数据包:", t), std::nullopt);
    EXPECT_EQ(handler.pending().size(), 2);
    // ... and go out with the piece that ends in a line feed, each on its own, empty ones dropped.
    EXPECT_EQ(handler.handle(" 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n\n", t),
        "T  \r\nT  127.0.0.1 的 Ping 统计信息:\r\n"
        "T      数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n");
    EXPECT_TRUE(handler.pending().isEmpty());
    EXPECT_EQ(handler.remainder(), "");

    // Replies that arrive together go out as one batch under one timestamp.
    PingLineHandler batch;
    EXPECT_EQ(
        batch.handle("来自 a 的回复\r\n来自 b 的回复\r\n来自 c", t), "T  来自 a 的回复\r\n来自 b 的回复\r\n");
    EXPECT_EQ(batch.remainder(), "来自 c");
}

TEST_F(PingTest, WindowsFormRunsToItsEndWithTimestampedLines)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    // One line at a time, as a console program writes.
    fakes.setLineDelay("ping", 20);
    ASSERT_TRUE(startPing("127.0.0.1", "2"));
    EXPECT_TRUE(controller->pingRunning);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(controller->pingPid, 0);
    EXPECT_EQ(fakes.calls("ping"), (QList<QStringList> { { "127.0.0.1", "-n", "2" } }));
    // Lines read together share a timestamp (the handler's test shows which), so only the first
    // stamp's place is fixed here.
    EXPECT_TRUE(controller->outputText().startsWith("开始时间： " + start + "正在 Ping"));
    EXPECT_EQ(QString(controller->outputText()).remove(start), "开始时间： " + fakePingTwoReplies);
    EXPECT_TRUE(errors.isEmpty());
}

TEST(PingLineHandler, PiecesCutInsideAGbkCharacter)
{
    const QByteArray header = gbk("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n");
    const QByteArray reply = gbk("来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n");
    const QByteArray statistics = gbk("\r\n127.0.0.1 的 Ping 统计信息:\r\n");
    const qsizetype inStatistics = statistics.indexOf(gbk("统")) + 1;
    // Cut after the first byte of "来" and after the first byte of "统".
    const QList<QByteArray> pieces { header + reply.left(1), reply.mid(1) + statistics.left(inStatistics),
        statistics.mid(inStatistics) };
    PingOutputReader reader(Os::Windows);
    PingLineHandler handler;
    QStringList shown;
    for (const QByteArray& piece : pieces) {
        shown << handler.handle(reader.read(piece), "T").value_or("(nothing)");
    }
    EXPECT_EQ(shown,
        (QStringList { "T  正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n",
            // The blank line goes with the reply it came with; the next line is not a reply.
            "T  来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n\r\n",
            "T  127.0.0.1 的 Ping 统计信息:\r\n" }));
}

TEST_F(PingTest, ExitCodesThatEndTheRunAndOnesThatDoNot)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    fakes.setSetting("ping", "REPLIES", "0");
    ASSERT_TRUE(startPing("127.0.0.1", "1")); // nothing answers: exit code 1 ends the run
    ASSERT_TRUE(waitIdle());

    fakes.setExitCode("ping", 5);
    fakes.setSetting("ping", "REPLIES", "1");
    ASSERT_TRUE(startPing("127.0.0.1", "1"));
    ASSERT_TRUE(waitUntil([&] { return controller->outputText().contains("统计信息"); }));
    // Once the program has ended and its end has been handled, the tool is still running.
    const qint64 pid = controller->pingPid;
    ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));
    drainEvents();
    // Any other code leaves the tool running until "停止", which finds nothing left to end; the tool
    // can start again.
    EXPECT_TRUE(controller->pingRunning);
    controller->stopProcess();
    EXPECT_TRUE(controller->outputText().endsWith("进程结束错误."));
    EXPECT_FALSE(controller->pingRunning);
    EXPECT_EQ(controller->pingPid, 0);

    // "停止" with nothing running.
    const QString before = controller->outputText();
    controller->stopProcess();
    EXPECT_EQ(controller->outputText(), before + "进程结束错误.");
    EXPECT_FALSE(controller->pingRunning);
}

TEST_F(PingTest, StopEndsAnEndlessPing)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    controller->pingLoop = true;
    ASSERT_TRUE(startPing("127.0.0.1", "7"));
    EXPECT_EQ(controller->pingCount, "7"); // the panel empties it; the run passes -t alone
    ASSERT_TRUE(waitUntil([&] { return controller->outputText().count("来自 ") >= 2; }));
    EXPECT_EQ(fakes.calls("ping"), (QList<QStringList> { { "127.0.0.1", "-t" } }));
    const qint64 pid = controller->pingPid;
    EXPECT_GT(pid, 0);
    clock->advance(std::chrono::seconds(61));
    controller->stopProcess();
    EXPECT_TRUE(controller->outputText().endsWith("\r\n2026-01-01 09:01:01  进程结束成功."));
    EXPECT_FALSE(controller->pingRunning);
    EXPECT_EQ(controller->pingPid, 0);
    // The ended ping's last words do not reach the output.
    const QString stopped = controller->outputText();
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
    drainEvents();
    EXPECT_EQ(controller->outputText(), stopped);
}

TEST_F(PingTest, EndlessPingEndsWithTheProgram)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    controller->pingLoop = true;
    ASSERT_TRUE(startPing("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return controller->outputText().contains("来自 "); }));
    const qint64 pid = controller->pingPid;
    ASSERT_GT(pid, 0);
    // What the program's end does to its controllers.
    Registry::clear();
    controller = nullptr;
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
}

TEST_F(PingTest, PingThatCannotStartIsReportedAndTheToolIsIdle)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    const bool started = startPing("127.0.0.1");
    const bool idle = waitIdle(5000);
    qputenv("PATH", path);
    ASSERT_TRUE(started);
    EXPECT_TRUE(idle);
    EXPECT_EQ(errors, QStringList { "启动程序出错,error:program not found" });
    EXPECT_EQ(controller->outputText(), "开始时间： ");
    EXPECT_EQ(controller->pingPid, 0);
}

TEST_F(PingTest, RefusedOptionsStartNothing)
{
    FakePrograms fakes;
    PingOptions typed;
    typed.target = "127.0.0.1";
    typed.ttl = "256";
    EXPECT_FALSE(controller->startPing(Context(), typed));
    EXPECT_EQ(errors, QStringList { "TTL值配置错误!(1-255)" });
    EXPECT_FALSE(controller->pingRunning);
    EXPECT_EQ(controller->outputText(), NetworktestController::helpText);
    drainEvents();
    EXPECT_TRUE(fakes.calls("ping").isEmpty());
}

TEST_F(PingTest, LinuxFormAgainstRealPing)
{
    if (findProgram("ping").isEmpty()) {
        GTEST_SKIP() << "iputils ping is not installed";
    }
    controller->setPingOs(Os::Linux);
    controller->pingSetSource = true;
    controller->pingNoFragment = true;
    PingOptions typed;
    typed.target = "127.0.0.1";
    typed.count = "2";
    typed.size = "100";
    typed.timeout = "900";
    typed.ttl = "30";
    typed.source = "127.0.0.1";
    ASSERT_TRUE(controller->startPing(Context(), typed));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    const QString text = controller->outputText();
    ASSERT_TRUE(text.startsWith("开始时间： " + start)) << text.toStdString();
    // Which lines share a timestamp depends on how the output came in pieces; the lines do not.
    const QStringList lines = QString(text).remove(start).split(u'\n');
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_EQ(lines[0], "开始时间： 正在 Ping 127.0.0.1 具有 100 字节的数据:\r");
    const QRegularExpression reply(QRegularExpression::anchoredPattern(
        "来自 127\\.0\\.0\\.1 的回复: 字节=100 时间(<1ms|=\\d+ms) TTL=64\\r"));
    EXPECT_TRUE(reply.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(reply.match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "\r");
    EXPECT_EQ(lines[4], "127.0.0.1 的 Ping 统计信息:\r");
    EXPECT_EQ(lines[5], "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r");
    EXPECT_EQ(lines[6], "往返行程的估计时间(以毫秒为单位):\r");
    EXPECT_TRUE(QRegularExpression("^    最短 = \\d+ms，最长 = \\d+ms，平均 = \\d+ms\\r$")
                    .match(lines[7])
                    .hasMatch());
    EXPECT_EQ(lines[8], "");
    const PingStatistics statistics = parsePingStatistics(text);
    EXPECT_EQ(statistics.sent, "2");
    EXPECT_EQ(statistics.received, "2");
    EXPECT_NE(statistics.average, "null");

    // The scanner's probe reads the same.
    auto probe = std::make_unique<Process>(pingProbeCommand("127.0.0.2", Os::Linux));
    PingOutputReader reader(Os::Linux);
    QString probeText;
    QObject::connect(probe.get(), &Process::standardOutput, probe.get(),
        [&](const QByteArray& chunk) { probeText += reader.read(chunk); });
    const int code = runTask([](Process* p) -> QCoro::Task<int> {
        co_await p->start();
        co_return co_await p->waitForExit();
    }(probe.get()));
    EXPECT_EQ(pingExitCode(code, Os::Linux), 0);
    const PingStatistics probed = parsePingStatistics(probeText + reader.finish());
    EXPECT_EQ(probed.ip, "127.0.0.2");
    EXPECT_EQ(probed.sent, "2");
    EXPECT_EQ(probed.received, "2");
}

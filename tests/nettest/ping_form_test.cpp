// The two forms of ping: argument lists, the iputils translation and the statistics parser.

#include "pingtext.h"

#include "testutil.h"
#include "tools/platform/pingform.h"

#include <gtest/gtest.h>

namespace {

PingOptions target(const QString& address)
{
    PingOptions options;
    options.target = address;
    return options;
}

QString translated(const QStringList& iputilsLines)
{
    PingOutputReader reader(Os::Linux);
    QString text;
    for (const QString& line : iputilsLines) {
        text += reader.read(line.toUtf8() + '\n');
    }
    return text + reader.finish();
}

} // namespace

TEST(PingArguments, WindowsAndIputilsFormsOfEachOption)
{
    struct Case {
        const char* name;
        PingOptions options;
        QStringList windows;
        QStringList iputils;
    };
    PingOptions sized = target("127.0.0.8");
    sized.count = "3";
    sized.size = "0";
    PingOptions endless = target("127.0.0.1");
    endless.loop = true;
    endless.count = "5";
    PingOptions emptySource = target("127.0.0.1");
    emptySource.setSource = true;
    PingOptions untickedSource = target("127.0.0.1");
    untickedSource.source = "127.0.0.2";
    PingOptions all = target("localhost");
    all.count = "2";
    all.size = "100";
    all.timeout = "1500";
    all.ttl = "30";
    all.setSource = true;
    all.source = "127.0.0.1";
    all.noFragment = true;
    const QList<Case> cases {
        { "count and size", sized, { "127.0.0.8", "-n", "3", "-l", "0" },
            { "-c", "3", "-s", "0", "-n", "-O", "127.0.0.8" } },
        { "-t wins over a count", endless, { "127.0.0.1", "-t" }, { "-n", "-O", "127.0.0.1" } },
        { "ticked source with no text", emptySource, { "127.0.0.1", "-S", "" },
            { "-c", "4", "-I", "", "-n", "-O", "127.0.0.1" } },
        { "source text without its box", untickedSource, { "127.0.0.1" },
            { "-c", "4", "-n", "-O", "127.0.0.1" } },
        { "every option", all,
            { "localhost", "-n", "2", "-l", "100", "-w", "1500", "-i", "30", "-S", "127.0.0.1", "-f" },
            { "-c", "2", "-s", "100", "-W", "1.5", "-t", "30", "-I", "127.0.0.1", "-M", "do", "-n", "-O",
                "localhost" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pingArguments(c.options), c.windows);
        EXPECT_EQ(iputilsPingArguments(c.options), c.iputils);
        const Command windows = pingCommand(c.options, Os::Windows);
        EXPECT_EQ(windows.program, "ping");
        EXPECT_EQ(windows.arguments, c.windows);
        EXPECT_TRUE(windows.environment.isEmpty());
        const Command linux = pingCommand(c.options, Os::Linux);
        EXPECT_EQ(linux.arguments, c.iputils);
        EXPECT_EQ(linux.environment, QStringList { "LC_ALL=C" });
        EXPECT_TRUE(linux.errorsInOutput);
    }
    EXPECT_EQ(pingProbeCommand("127.0.0.5", Os::Windows).arguments,
        (QStringList { "127.0.0.5", "-n", "2", "-w", "300" }));
    EXPECT_EQ(pingProbeCommand("127.0.0.5", Os::Linux).arguments,
        (QStringList { "-c", "2", "-W", "0.3", "-n", "-O", "127.0.0.5" }));
}

TEST(PingExitCode, IputilsFailuresReadAsWindowsOnes)
{
    EXPECT_EQ(pingExitCode(0, Os::Linux), 0);
    EXPECT_EQ(pingExitCode(1, Os::Linux), 1);
    EXPECT_EQ(pingExitCode(2, Os::Linux), 1); // unknown host, bad source
    EXPECT_EQ(pingExitCode(-15, Os::Linux), -15);
    EXPECT_EQ(pingExitCode(2, Os::Windows), 2);
}

TEST(IputilsTranslation, RepliesAndStatisticsInTheWindowsForm)
{
    const QString text = translated({
        "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.",
        "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.167 ms",
        "64 bytes from 127.0.0.1: icmp_seq=2 ttl=64 time=12.8 ms",
        "",
        "--- 127.0.0.1 ping statistics ---",
        "2 packets transmitted, 2 received, 0% packet loss, time 1024ms",
        "rtt min/avg/max/mdev = 0.064/6.415/12.800/0.051 ms",
    });
    EXPECT_EQ(text,
        "正在 Ping 127.0.0.1 具有 56 字节的数据:\r\n"
        "来自 127.0.0.1 的回复: 字节=56 时间<1ms TTL=64\r\n"
        "来自 127.0.0.1 的回复: 字节=56 时间=12ms TTL=64\r\n"
        "\r\n"
        "127.0.0.1 的 Ping 统计信息:\r\n"
        "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r\n"
        "往返行程的估计时间(以毫秒为单位):\r\n"
        "    最短 = 0ms，最长 = 12ms，平均 = 6ms\r\n");
}

TEST(IputilsTranslation, LostRepliesNamesAndFailures)
{
    // A name resolved to its address; the last request's time-out, which iputils never prints, comes
    // before the statistics as on Windows; a duplicate is not shown.
    EXPECT_EQ(translated({
                  "PING localhost (127.0.0.1) from 127.0.0.1 : 100(128) bytes of data.",
                  "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.1 ms",
                  "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.2 ms (DUP!)",
                  "no answer yet for icmp_seq=2",
                  "",
                  "--- localhost ping statistics ---",
                  "4 packets transmitted, 1 received, +1 duplicates, 75% packet loss, time 3000ms",
                  "rtt min/avg/max/mdev = 0.100/0.100/0.100/0.000 ms",
              }),
        "正在 Ping localhost [127.0.0.1] 具有 100 字节的数据:\r\n"
        "来自 127.0.0.1 的回复: 字节=56 时间<1ms TTL=64\r\n"
        "请求超时。\r\n"
        "请求超时。\r\n"
        "请求超时。\r\n"
        "\r\n"
        "127.0.0.1 的 Ping 统计信息:\r\n"
        "    数据包: 已发送 = 4，已接收 = 1，丢失 = 3 (75% 丢失)，\r\n"
        "往返行程的估计时间(以毫秒为单位):\r\n"
        "    最短 = 0ms，最长 = 0ms，平均 = 0ms\r\n");

    struct Case {
        QString iputils;
        QString windows;
    };
    const QList<Case> lines {
        { "From 127.0.0.9 icmp_seq=1 Destination Host Unreachable",
            "来自 127.0.0.9 的回复: 无法访问目标主机。\r\n" },
        { "From 127.0.0.9 icmp_seq=3 Time to live exceeded", "来自 127.0.0.9 的回复: TTL 传输中过期。\r\n" },
        { "ping: nosuch.invalid: Name or service not known",
            "Ping 请求找不到主机 nosuch.invalid。请检查该名称，然后重试。\r\n" },
        { "ping: bind: Cannot assign requested address", "PING：传输失败。常见故障。\r\n" },
        // Only Chinese lines reach the window: iputils' warnings and advice go, its other errors are
        // Windows' general failure.
        { "ping: Warning: source address might be selected on device other than: ", "" },
        { "WARNING: probably, rcvbuf is not enough to hold preload.", "" },
        { "ping: socket: Operation not permitted", "一般故障。\r\n" },
        { "something iputils says one day", "" },
        // What stands in the output is never taken for a place of the line's own text.
        { "64 bytes from %3: icmp_seq=1 ttl=64 time=0.1 ms", "来自 %3 的回复: 字节=56 时间<1ms TTL=64\r\n" },
        // Times past any integer, and leading zeros, as digits.
        { "rtt min/avg/max/mdev = 0.425/123456789012345678901234.5/007.2/0.1 ms",
            "往返行程的估计时间(以毫秒为单位):\r\n    最短 = 0ms，最长 = 7ms，平均 = "
            "123456789012345678901234ms\r\n" },
        { "PING ::1(::1) from ::1 : 56 data bytes", "正在 Ping ::1 具有 56 字节的数据:\r\n" },
        { "64 bytes from ::1: icmp_seq=1 ttl=64 time=0.058 ms", "来自 ::1 的回复: 时间<1ms\r\n" },
    };
    for (const Case& c : lines) {
        EXPECT_EQ(translated({ c.iputils }), c.windows) << c.iputils.toStdString();
    }
    // A failure explained over several lines is one general failure.
    EXPECT_EQ(translated({ "ping: socktype: SOCK_RAW", "ping: socket: Operation not permitted",
                  "ping: => missing cap_net_raw+p capability or setuid?" }),
        "一般故障。\r\n");
}

TEST(IputilsTranslation, LinesCutAnywhereComeOutWhole)
{
    const QByteArray output = "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                              "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms\n"
                              "\n--- 127.0.0.1 ping statistics ---\n"
                              "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n";
    PingOutputReader whole(Os::Linux);
    const QString expected = whole.read(output) + whole.finish();
    PingOutputReader bytewise(Os::Linux);
    QString text;
    for (char c : output) {
        const QString piece = bytewise.read(QByteArrayView(&c, 1));
        // Text leaves the reader only a line at a time.
        EXPECT_TRUE(piece.isEmpty() || piece.endsWith("\r\n"));
        text += piece;
    }
    EXPECT_EQ(text + bytewise.finish(), expected);
    EXPECT_TRUE(expected.endsWith("    数据包: 已发送 = 1，已接收 = 1，丢失 = 0 (0% 丢失)，\r\n"));
}

TEST(PingStatisticsParser, ReadsTheChineseWindowsTranscript)
{
    const QString twoOfTwo = "\r\n正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n"
                             "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                             "来自 127.0.0.1 的回复: 字节=32 时间=3ms TTL=128\r\n\r\n"
                             "127.0.0.1 的 Ping 统计信息:\r\n"
                             "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r\n"
                             "往返行程的估计时间(以毫秒为单位):\r\n"
                             "    最短 = 0ms，最长 = 3ms，平均 = 1ms\r\n";
    PingStatistics s = parsePingStatistics(twoOfTwo);
    EXPECT_EQ(s.ip, "127.0.0.1");
    EXPECT_EQ(s.sent, "2");
    EXPECT_EQ(s.received, "2");
    EXPECT_EQ(s.minimum, "0");
    EXPECT_EQ(s.maximum, "3");
    EXPECT_EQ(s.average, "1");

    // Nothing answered: no times, so "null" stands for them.
    s = parsePingStatistics("127.0.0.3 的 Ping 统计信息:\r\n"
                            "    数据包: 已发送 = 2，已接收 = 0，丢失 = 2 (100% 丢失)，\r\n");
    EXPECT_EQ(s.ip, "127.0.0.3");
    EXPECT_EQ(s.received, "0");
    EXPECT_EQ(s.average, "null");
    EXPECT_EQ(parsePingStatistics("").ip, "null");
}

TEST(PingOutputReader, WindowsFormKeepsACharacterSplitAcrossPieces)
{
    const QString line = QStringLiteral("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n");
    const QByteArray bytes = gbkBytes(line);
    PingOutputReader reader(Os::Windows);
    QString text;
    for (char c : bytes) {
        text += reader.read(QByteArrayView(&c, 1));
    }
    EXPECT_EQ(text + reader.finish(), line);
}

// The ping run as numbers for its graph: replies read from ping's lines, the statistics kept as they
// come, the columns a day of replies is drawn in, and its CSV.

#include "tools/pingseries.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QDateTime runStart(QDate(2026, 1, 1), QTime(9, 0));

} // namespace

TEST(PingGraph, RepliesAndLostOnesFromPingsLines)
{
    struct Case {
        const char* line;
        std::optional<double> latency;
        bool lost;
    } cases[] = {
        { "来自 127.0.0.1 的回复: 字节=32 时间=12ms TTL=64", 12, false },
        { "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128", 0, false },
        { "来自 ::1 的回复: 时间<1ms ", 0, false },
        // iputils says no time for packets too small to carry one: answered all the same.
        { "来自 127.0.0.1 的回复: 字节=8 TTL=64", PingSample::untimed, false },
        { "请求超时。", std::nullopt, true },
        { "来自 198.51.100.1 的回复: 无法访问目标主机。", std::nullopt, true },
        { "PING：传输失败。常见故障。", std::nullopt, true },
        { "正在 Ping 127.0.0.1 具有 32 字节的数据:", std::nullopt, false },
        { "    最短 = 0ms，最长 = 1ms，平均 = 0ms", std::nullopt, false },
    };
    for (const Case& c : cases) {
        bool lost = true;
        EXPECT_EQ(pingReplyLatency(QString::fromUtf8(c.line), &lost), c.latency) << c.line;
        EXPECT_EQ(lost, c.lost) << c.line;
    }

    // Pieces cut anywhere; each reply counts once its line is whole.
    PingSeries series;
    series.start(runStart);
    series.read(
        "正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n来自 127.0.0.1 的回复: 字节=32 时", runStart.addSecs(1));
    EXPECT_EQ(series.statistics().sent, 0);
    series.read("间=4ms TTL=64\r\n请求超时。\r\n", runStart.addSecs(2));
    ASSERT_EQ(series.samples().size(), 2u);
    EXPECT_EQ(series.samples().front().at, 2000);
    EXPECT_EQ(series.samples().front().latency, 4);
    EXPECT_TRUE(series.samples().back().lost());
}

TEST(PingGraph, StatisticsAsRepliesCome)
{
    PingSeries series;
    series.start(runStart);
    EXPECT_EQ(series.statistics().lossPercent(), 0);
    for (double latency : { 10.0, 14.0, -1.0, PingSample::untimed, 12.0, 20.0 }) {
        series.add({ qint64(series.samples().size()) * 1000, latency });
    }
    const PingStatisticsSoFar& s = series.statistics();
    EXPECT_EQ(s.sent, 6);
    EXPECT_EQ(s.received, 5);
    EXPECT_EQ(s.timed, 4);
    EXPECT_DOUBLE_EQ(s.minimum, 10);
    EXPECT_DOUBLE_EQ(s.maximum, 20);
    EXPECT_DOUBLE_EQ(s.average, 14);
    EXPECT_DOUBLE_EQ(s.lossPercent(), 100.0 / 6);
    // |14-10|, |12-14|, |20-12| over the three steps between timed replies; the others are skipped.
    EXPECT_DOUBLE_EQ(s.jitter, 14.0 / 3);

    series.start(runStart);
    EXPECT_EQ(series.statistics().sent, 0);
    EXPECT_TRUE(series.samples().empty());
}

TEST(PingGraph, ADayOfRepliesInTheColumnsOfTheWidth)
{
    PingSeries series;
    series.start(runStart);
    for (qint64 second = 0; second < PingSeries::keptSamples; ++second) {
        const double latency = second == 50000 ? 900 : second == 70000 ? -1 : 1 + double(second % 3);
        series.add({ second * 1000, latency });
    }
    const QList<PingColumn> columns = series.columns(600);
    ASSERT_EQ(columns.size(), 600);
    int replies = 0;
    int lost = 0;
    double highest = 0;
    int lostAt = -1;
    for (int x = 0; x < columns.size(); ++x) {
        replies += columns[x].replies;
        lost += columns[x].lostCount;
        highest = std::max(highest, columns[x].high);
        if (columns[x].lostCount) {
            lostAt = x;
        }
        EXPECT_GT(columns[x].replies, 0) << x;
    }
    // Every sample lands in one column; the one spike and the one loss are still there to see.
    EXPECT_EQ(replies + lost, PingSeries::keptSamples);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(highest, 900);
    EXPECT_EQ(lostAt, int(70000LL * 599 / (PingSeries::keptSamples - 1)));

    // Past a day the oldest samples go; the statistics still count the whole run.
    series.add({ PingSeries::keptSamples * 1000, 5 });
    EXPECT_EQ(qsizetype(series.samples().size()), PingSeries::keptSamples);
    EXPECT_EQ(series.samples().front().at, 1000);
    EXPECT_EQ(series.statistics().sent, PingSeries::keptSamples + 1);
    // Fewer samples than columns: one per column at most, spread over the width.
    PingSeries few;
    few.start(runStart);
    few.add({ 0, 1 });
    few.add({ 1000, 2 });
    const QList<PingColumn> wide = few.columns(100);
    EXPECT_EQ(wide.first().replies, 1);
    EXPECT_EQ(wide.last().replies, 1);
}

TEST(PingGraph, RunAsCsv)
{
    PingSeries series;
    series.start(runStart);
    series.add({ 0, 3 });
    series.add({ 1000, -1 });
    const QByteArray csv = series.csv();
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(csv.sliced(3)),
        "序号,时间,延迟(ms),状态\r\n"
        "1,2026-01-01 09:00:00,3,回复\r\n"
        "2,2026-01-01 09:00:01,,丢失\r\n");
}

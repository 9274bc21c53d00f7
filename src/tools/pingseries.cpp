#include "tools/pingseries.h"

#include "tools/csvfile.h"
#include "tools/ping.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::optional<double> pingReplyLatency(const QString& line, bool* lost)
{
    static const QRegularExpression reply(
        QStringLiteral(R"(来自 \S+ 的回复: (?:字节=\d+ )?时间(=|<)(\d+)ms)"));
    *lost = false;
    const QRegularExpressionMatch match = reply.match(line);
    if (match.hasMatch()) {
        // "<1ms" is below what Windows measures; it counts it as 0 in its own statistics.
        return match.captured(1) == u"<" ? 0.0 : match.captured(2).toDouble();
    }
    static const QRegularExpression untimed(QStringLiteral(R"(来自 \S+ 的回复: 字节=\d+ TTL=\d+)"));
    if (untimed.match(line).hasMatch()) {
        return PingSample::untimed;
    }
    // Unreachable hosts and expired TTLs answer without a time: as lost as a time-out.
    if (line.contains(QStringLiteral("请求超时")) || line.contains(QStringLiteral("传输失败"))
        || line.contains(QStringLiteral("一般故障"))
        || (line.contains(QStringLiteral("来自 ")) && line.contains(QStringLiteral(" 的回复: ")))) {
        *lost = true;
    }
    return std::nullopt;
}

void PingSeries::start(const QDateTime& time)
{
    m_start = time;
    m_remainder.clear();
    m_samples.clear();
    m_firstNumber = 1;
    m_statistics = {};
    m_latencySum = 0;
    m_jitterSum = 0;
    m_lastReply.reset();
    Q_EMIT restarted();
}

void PingSeries::read(const QString& piece, const QDateTime& time)
{
    QStringList lines = (m_remainder + piece).split(u'\n');
    m_remainder = lines.takeLast();
    const qsizetype before = m_statistics.sent;
    for (QString& line : lines) {
        takeLine(line.remove(u'\r'), time);
    }
    if (m_statistics.sent != before) {
        Q_EMIT added();
    }
}

void PingSeries::takeLine(const QString& line, const QDateTime& time)
{
    bool lost = false;
    const std::optional<double> latency = pingReplyLatency(line, &lost);
    if (!latency && !lost) {
        return;
    }
    add({ m_start.isValid() ? std::max<qint64>(0, m_start.msecsTo(time)) : 0, latency.value_or(-1) });
}

void PingSeries::add(const PingSample& sample)
{
    if (qsizetype(m_samples.size()) == keptSamples) {
        m_samples.pop_front();
        ++m_firstNumber;
    }
    m_samples.push_back(sample);
    PingStatisticsSoFar& s = m_statistics;
    ++s.sent;
    if (sample.lost()) {
        return;
    }
    ++s.received;
    if (!sample.timed()) {
        return;
    }
    const double latency = sample.latency;
    s.minimum = s.timed ? std::min(s.minimum, latency) : latency;
    s.maximum = s.timed ? std::max(s.maximum, latency) : latency;
    ++s.timed;
    m_latencySum += latency;
    s.average = m_latencySum / double(s.timed);
    if (m_lastReply) {
        m_jitterSum += std::abs(latency - *m_lastReply);
        s.jitter = m_jitterSum / double(s.timed - 1);
    }
    m_lastReply = latency;
}

QList<PingColumn> PingSeries::columns(int width) const
{
    QList<PingColumn> columns(std::max(0, width));
    if (m_samples.empty() || width <= 0) {
        return columns;
    }
    const qint64 first = m_samples.front().at;
    const qint64 span = std::max<qint64>(1, m_samples.back().at - first);
    for (const PingSample& sample : m_samples) {
        const int x = int(std::min<qint64>(width - 1, (sample.at - first) * (width - 1) / span));
        PingColumn& column = columns[x];
        if (sample.lost()) {
            ++column.lostCount;
            continue;
        }
        if (!sample.timed()) {
            continue;
        }
        if (column.replies == 0) {
            column.low = column.high = column.first = sample.latency;
        } else {
            column.low = std::min(column.low, sample.latency);
            column.high = std::max(column.high, sample.latency);
        }
        column.last = sample.latency;
        ++column.replies;
    }
    return columns;
}

QByteArray PingSeries::csv() const
{
    QList<QStringList> rows;
    rows.reserve(qsizetype(m_samples.size()));
    qint64 number = m_firstNumber;
    for (const PingSample& sample : m_samples) {
        rows << QStringList { QString::number(number++), timestampText(m_start.addMSecs(sample.at)),
            sample.timed() ? QString::number(sample.latency) : QString(),
            sample.lost() ? QStringLiteral("丢失") : QStringLiteral("回复") };
    }
    return csvDocument({ QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("延迟(ms)"),
                           QStringLiteral("状态") },
        rows);
}

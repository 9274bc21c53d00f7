#pragma once

// The replies of one run of the ping tool as numbers, for its graph: read from the same Windows-form
// lines the output window shows, with the run's statistics kept up to date as replies come.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

struct PingSample {
    // A reply that says no time (iputils leaves it out for packets too small to carry a timestamp).
    static constexpr double untimed = -2;
    static constexpr double lostReply = -1;

    qint64 at = 0; // milliseconds since the run started
    double latency = lostReply; // milliseconds, or one of the two values above
    bool lost() const { return latency == lostReply; }
    bool timed() const { return latency >= 0; }
};

// One line of ping's output: a reply with its time (PingSample::untimed when it says none), a lost
// one, or nothing (any other line).
std::optional<double> pingReplyLatency(const QString& line, bool* lost);

struct PingStatisticsSoFar {
    qint64 sent = 0;
    qint64 received = 0;
    qint64 timed = 0; // replies with a time, which the figures below are made of
    double minimum = 0;
    double maximum = 0;
    double average = 0;
    // Mean difference between consecutive replies' times.
    double jitter = 0;
    double lossPercent() const { return sent ? 100.0 * double(sent - received) / double(sent) : 0; }
};

// What one pixel column of the graph shows of the samples that fall into it.
struct PingColumn {
    int replies = 0;
    int lostCount = 0;
    double low = 0;
    double high = 0;
    double first = 0; // the first and last reply's time, to join the columns
    double last = 0;
};

class PingSeries : public QObject {
    Q_OBJECT
public:
    // A day at one reply a second; older samples go, the statistics keep counting.
    static constexpr qsizetype keptSamples = 86400;

    using QObject::QObject;

    // A new run starts: everything of the last one goes.
    void start(const QDateTime& time);
    // A decoded piece of output, cut anywhere.
    void read(const QString& piece, const QDateTime& time);
    // One sample, as read() adds it (tests and benchmarks feed it directly).
    void add(const PingSample& sample);

    const std::deque<PingSample>& samples() const { return m_samples; }
    const PingStatisticsSoFar& statistics() const { return m_statistics; }
    QDateTime startTime() const { return m_start; }

    // The samples kept, spread over `width` columns by time (nothing is drawn twice in a column).
    QList<PingColumn> columns(int width) const;
    // The kept samples as CSV: 序号, 时间, 延迟(ms) (empty when lost), 状态.
    QByteArray csv() const;

Q_SIGNALS:
    void restarted();
    void added();

private:
    void takeLine(const QString& line, const QDateTime& time);

    QDateTime m_start;
    QString m_remainder;
    std::deque<PingSample> m_samples;
    qint64 m_firstNumber = 1; // the number of the oldest sample kept
    PingStatisticsSoFar m_statistics;
    double m_latencySum = 0;
    double m_jitterSum = 0;
    std::optional<double> m_lastReply;
};

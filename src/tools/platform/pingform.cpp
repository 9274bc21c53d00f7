#include "tools/platform/pingform.h"

#include <QRegularExpression>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// Windows counts whole milliseconds, so a fraction is dropped. Done on the digits, which may be more
// than any integer holds.
QString wholeMs(const QString& ms)
{
    QStringView whole = QStringView(ms).left(ms.indexOf(u'.') < 0 ? ms.size() : ms.indexOf(u'.'));
    while (whole.size() > 1 && whole.front() == u'0') {
        whole = whole.sliced(1);
    }
    return whole.isEmpty() ? QStringLiteral("0") : whole.toString();
}

// iputils tells of lost replies as they happen; only the last few can be left for the statistics.
constexpr qint64 maxUntoldTimeouts = 100;

// "From <address> icmp_seq=<n> <reason>": the reasons Windows names, in its words.
QString windowsReason(const QString& reason)
{
    if (reason.startsWith(QLatin1String("Destination Host Unreachable"))) {
        return QStringLiteral("无法访问目标主机。");
    }
    if (reason.startsWith(QLatin1String("Destination Net Unreachable"))) {
        return QStringLiteral("无法访问目标网。");
    }
    if (reason.startsWith(QLatin1String("Time to live exceeded"))) {
        return QStringLiteral("TTL 传输中过期。");
    }
    if (reason.startsWith(QLatin1String("Frag needed and DF set"))) {
        return QStringLiteral("需要拆分数据包但是设置 DF。");
    }
    return reason;
}

QString firstGroup(const QString& text, const QRegularExpression& pattern, const QString& group)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(group) : QStringLiteral("null");
}

} // namespace

QStringList pingArguments(const PingOptions& options)
{
    QStringList arguments { options.target };
    if (options.loop) {
        arguments << QStringLiteral("-t");
    } else if (!options.count.isEmpty()) {
        arguments << QStringLiteral("-n") << options.count;
    }
    if (!options.size.isEmpty()) {
        arguments << QStringLiteral("-l") << options.size;
    }
    if (!options.timeout.isEmpty()) {
        arguments << QStringLiteral("-w") << options.timeout;
    }
    if (!options.ttl.isEmpty()) {
        arguments << QStringLiteral("-i") << options.ttl;
    }
    if (options.setSource) {
        arguments << QStringLiteral("-S") << options.source;
    }
    if (options.noFragment) {
        arguments << QStringLiteral("-f");
    }
    return arguments;
}

QStringList iputilsPingArguments(const PingOptions& options)
{
    QStringList arguments;
    if (!options.loop) {
        arguments << QStringLiteral("-c") << (options.count.isEmpty() ? QStringLiteral("4") : options.count);
    }
    if (!options.size.isEmpty()) {
        arguments << QStringLiteral("-s") << options.size;
    }
    if (!options.timeout.isEmpty()) {
        // iputils takes seconds, fractions included.
        arguments << QStringLiteral("-W") << QString::number(options.timeout.toLongLong() / 1000.0, 'g', 12);
    }
    if (!options.ttl.isEmpty()) {
        arguments << QStringLiteral("-t") << options.ttl;
    }
    if (options.setSource) {
        arguments << QStringLiteral("-I") << options.source;
    }
    if (options.noFragment) {
        arguments << QStringLiteral("-M") << QStringLiteral("do");
    }
    // Addresses rather than names in the replies, as Windows shows them, and a line for each request
    // left unanswered, where Windows says "请求超时。".
    arguments << QStringLiteral("-n") << QStringLiteral("-O") << options.target;
    return arguments;
}

Command pingCommand(const PingOptions& options, Os os)
{
    Command command;
    command.program = QStringLiteral("ping");
    switch (os) {
    case Os::Windows:
        command.arguments = pingArguments(options);
        break;
    case Os::Linux:
        command.arguments = iputilsPingArguments(options);
        command.environment = QStringList { QStringLiteral("LC_ALL=C") };
        command.errorsInOutput = true;
        break;
    }
    return command;
}

Command pingProbeCommand(const QString& address, Os os)
{
    PingOptions options;
    options.target = address;
    options.count = QStringLiteral("2");
    options.timeout = QStringLiteral("300");
    return pingCommand(options, os);
}

int pingExitCode(int exitCode, Os os)
{
    switch (os) {
    case Os::Windows:
        return exitCode;
    case Os::Linux:
        return exitCode == 2 ? 1 : exitCode;
    }
    return exitCode;
}

PingOutputReader::PingOutputReader(Os os)
    : m_os(os)
{
}

QString PingOutputReader::read(QByteArrayView bytes)
{
    switch (m_os) {
    case Os::Windows:
        return m_gbk.decode(bytes);
    case Os::Linux:
        break;
    }
    m_partial.append(bytes);
    QString text;
    qsizetype start = 0;
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
        QByteArrayView line = QByteArrayView(m_partial).sliced(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        text += translateLine(QString::fromUtf8(line));
        start = end + 1;
    }
    m_partial.remove(0, start);
    return text;
}

QString PingOutputReader::finish()
{
    switch (m_os) {
    case Os::Windows:
        return m_gbk.flush();
    case Os::Linux:
        break;
    }
    QString text;
    if (!m_partial.isEmpty()) {
        text += translateLine(QString::fromUtf8(m_partial));
        m_partial.clear();
    }
    if (m_blankHeld) {
        text += lineEnd;
        m_blankHeld = false;
    }
    if (m_statisticsHeld) {
        text += statisticsHeader();
        m_statisticsHeld = false;
    }
    return text;
}

QString PingOutputReader::statisticsHeader() const
{
    return m_address + QStringLiteral(" 的 Ping 统计信息:") + lineEnd;
}

QString PingOutputReader::translateLine(const QString& line)
{
    // IPv4: "PING name (address) 56(84) bytes of data.", IPv6: "PING name(address) 56 data bytes".
    static const QRegularExpression header(
        QStringLiteral(R"(^PING (\S+?) ?\(([^)]*)\).* (\d+)(?:\(\d+\) bytes of data\.| data bytes)$)"));
    static const QRegularExpression reply(QStringLiteral(
        R"(^(\d{1,9}) bytes from (\S+?)(?: \([^)]*\))?: icmp_seq=\d+ ttl=(\d+)(?: time=([\d.]+) ms)?(.*)$)"));
    static const QRegularExpression failure(
        QStringLiteral(R"(^From (\S+)(?: \([^)]*\))? icmp_seq=\d+ (.+)$)"));
    static const QRegularExpression noAnswer(QStringLiteral(R"(^no answer yet for icmp_seq=\d+$)"));
    static const QRegularExpression statistics(QStringLiteral(R"(^--- (.*) ping statistics ---$)"));
    static const QRegularExpression counts(
        QStringLiteral(R"(^(\d{1,12}) packets transmitted, (\d{1,12}) received)"));
    static const QRegularExpression times(
        QStringLiteral(R"(^(?:rtt|round-trip) min/avg/max/\w+ = ([\d.]+)/([\d.]+)/([\d.]+)/)"));
    static const QRegularExpression unknownHost(QStringLiteral(
        R"(^ping: (.+): (?:Name or service not known|Temporary failure in name resolution|No address associated with hostname)$)"));
    static const QRegularExpression cannotSend(QStringLiteral(R"(^ping: (?:bind|sendmsg|connect)\b.*$)"));

    QString text;
    if (m_statisticsHeld) {
        m_statisticsHeld = false;
        const QRegularExpressionMatch match = counts.match(line);
        if (match.hasMatch()) {
            const qint64 sent = match.captured(1).toLongLong();
            const qint64 received = match.captured(2).toLongLong();
            // Windows shows a line for every request; iputils says nothing of the last ones lost.
            const qint64 untold = qMin(sent - m_answered - m_timeoutsShown, maxUntoldTimeouts);
            for (qint64 i = 0; i < untold; ++i) {
                text += QStringLiteral("请求超时。") + lineEnd;
            }
            const qint64 lost = qMax<qint64>(0, sent - received);
            text += lineEnd + statisticsHeader();
            text += QStringLiteral("    数据包: 已发送 = %1，已接收 = %2，丢失 = %3 (%4% 丢失)，")
                        .arg(sent)
                        .arg(received)
                        .arg(lost)
                        .arg(sent > 0 ? lost * 100 / sent : 0)
                + lineEnd;
            return text;
        }
        text += lineEnd + statisticsHeader();
    } else if (m_blankHeld) {
        m_blankHeld = false;
        if (statistics.match(line).hasMatch()) {
            m_statisticsHeld = true;
            return text;
        }
        text += lineEnd;
    }

    if (line.isEmpty()) {
        // It may be the blank line before the statistics, which must come after the missing time-outs.
        m_blankHeld = true;
        return text;
    }
    if (QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
        const QString name = match.captured(1);
        m_address = match.captured(2);
        const QString shown = name == m_address ? name : name + QStringLiteral(" [") + m_address + u']';
        return text + QStringLiteral("正在 Ping %1 具有 %2 字节的数据:").arg(shown, match.captured(3))
            + lineEnd;
    }
    if (QRegularExpressionMatch match = reply.match(line); match.hasMatch()) {
        if (match.captured(5).contains(QLatin1String("DUP!"))) {
            return text; // Windows does not show duplicates
        }
        ++m_answered;
        // iputils counts the 8 bytes of the ICMP header, Windows the data alone.
        const qint64 bytes = qMax<qint64>(0, match.captured(1).toLongLong() - 8);
        QString time;
        if (!match.captured(4).isEmpty()) {
            const double ms = match.captured(4).toDouble();
            time = ms < 1 ? QStringLiteral(" 时间<1ms")
                          : QStringLiteral(" 时间=") + wholeMs(match.captured(4)) + QStringLiteral("ms");
        }
        if (match.captured(2).contains(u':')) {
            // Windows shows neither the size nor the hop limit of an IPv6 reply.
            return text + QStringLiteral("来自 %1 的回复:%2").arg(match.captured(2), time) + lineEnd;
        }
        return text
            + QStringLiteral("来自 %1 的回复: 字节=%2%3 TTL=%4")
                  .arg(match.captured(2), QString::number(bytes), time, match.captured(3))
            + lineEnd;
    }
    if (QRegularExpressionMatch match = failure.match(line); match.hasMatch()) {
        ++m_answered;
        return text
            + QStringLiteral("来自 %1 的回复: %2").arg(match.captured(1), windowsReason(match.captured(2)))
            + lineEnd;
    }
    if (noAnswer.match(line).hasMatch()) {
        ++m_timeoutsShown;
        return text + QStringLiteral("请求超时。") + lineEnd;
    }
    if (statistics.match(line).hasMatch()) {
        m_statisticsHeld = true;
        return text;
    }
    if (QRegularExpressionMatch match = times.match(line); match.hasMatch()) {
        return text + QStringLiteral("往返行程的估计时间(以毫秒为单位):") + lineEnd
            + QStringLiteral("    最短 = %1ms，最长 = %2ms，平均 = %3ms")
                  .arg(wholeMs(match.captured(1)), wholeMs(match.captured(3)), wholeMs(match.captured(2)))
            + lineEnd;
    }
    if (QRegularExpressionMatch match = unknownHost.match(line); match.hasMatch()) {
        return text
            + QStringLiteral("Ping 请求找不到主机 %1。请检查该名称，然后重试。").arg(match.captured(1))
            + lineEnd;
    }
    if (cannotSend.match(line).hasMatch()) {
        return text + QStringLiteral("PING：传输失败。常见故障。") + lineEnd;
    }
    // The window shows the Windows form only: any other complaint of ping is Windows' general failure,
    // and iputils' other lines (its warnings and advice, which Windows never gives) are left out.
    if (line.startsWith(QLatin1String("ping: ")) && !line.startsWith(QLatin1String("ping: Warning:"))
        && !m_failureShown) {
        // Once: iputils may explain one failure over several lines.
        m_failureShown = true;
        return text + QStringLiteral("一般故障。") + lineEnd;
    }
    return text;
}

PingStatistics parsePingStatistics(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("(?<ip>.*) 的 Ping 统计信息"));
    static const QRegularExpression counts(
        QStringLiteral(R"(已发送 = (?<tx>\d+)，已接收 = (?<rx>\d+)，丢失 = (?:\d+))"));
    static const QRegularExpression times(
        QStringLiteral(R"(最短 = (?<time1>\d+)ms，最长 = (?<time2>\d+)ms，平均 = (?<time3>\d+)ms)"));
    PingStatistics statistics;
    statistics.ip = firstGroup(text, address, QStringLiteral("ip"));
    statistics.sent = firstGroup(text, counts, QStringLiteral("tx"));
    statistics.received = firstGroup(text, counts, QStringLiteral("rx"));
    statistics.minimum = firstGroup(text, times, QStringLiteral("time1"));
    statistics.maximum = firstGroup(text, times, QStringLiteral("time2"));
    statistics.average = firstGroup(text, times, QStringLiteral("time3"));
    return statistics;
}

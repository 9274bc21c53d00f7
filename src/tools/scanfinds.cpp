#include "tools/scanfinds.h"

#include "tools/csvfile.h"
#include "tools/ping.h"

QString pingProbeReport(const QString& timestamp, const PingStatistics& statistics)
{
    return timestamp + QStringLiteral(" 发现地址: ") + QStringLiteral(" ") + statistics.ip
        + QStringLiteral(" 发送：") + statistics.sent + QStringLiteral(" 回复：") + statistics.received
        + QStringLiteral(" ") + QStringLiteral(" 平均延时:") + statistics.average + QStringLiteral("ms");
}

QString tcpProbeReport(const QString& address, const QString& port, qint64 milliseconds)
{
    return address + QStringLiteral("  地址上的  ") + port + QStringLiteral("  端口开放.延时:")
        + QString::number(milliseconds) + QStringLiteral("ms");
}

QString scanFindText(const ScanFind& find)
{
    if (!find.isPing()) {
        return tcpProbeReport(find.address, find.port, find.latency);
    }
    PingStatistics statistics;
    statistics.ip = find.address;
    statistics.sent = find.sent;
    statistics.received = find.received;
    if (find.latency >= 0) {
        statistics.average = QString::number(find.latency);
    }
    return pingProbeReport(timestampText(find.found), statistics);
}

ScanFind pingProbeFind(
    const QString& address, int windowsExitCode, const QString& output, const QDateTime& time)
{
    ScanFind find;
    find.address = address;
    find.found = time;
    // The whole output is read at once, so statistics cut between two reads are still found.
    if (windowsExitCode == 1 || !output.contains(QStringLiteral("最短"))) {
        find.online = false;
        return find;
    }
    const PingStatistics statistics = parsePingStatistics(output);
    find.address = statistics.ip;
    find.sent = statistics.sent;
    find.received = statistics.received;
    bool ok = false;
    const qint64 average = statistics.average.toLongLong(&ok);
    find.latency = ok ? average : -1;
    return find;
}

QString scanColumnTitle(ScanColumn column)
{
    switch (column) {
    case ScanColumn::Address:
        return QStringLiteral("地址");
    case ScanColumn::Port:
        return QStringLiteral("端口");
    case ScanColumn::Latency:
        return QStringLiteral("延迟(ms)");
    case ScanColumn::HostName:
        return QStringLiteral("主机名");
    case ScanColumn::Mac:
        return QStringLiteral("MAC");
    case ScanColumn::Vendor:
        return QStringLiteral("厂商");
    case ScanColumn::Found:
        return QStringLiteral("发现时间");
    }
    return QString();
}

QString scanCellText(const ScanFind& find, const HostDetails* details, ScanColumn column)
{
    switch (column) {
    case ScanColumn::Address:
        return find.address;
    case ScanColumn::Port:
        return find.port;
    case ScanColumn::Latency:
        return find.online && find.latency >= 0 ? QString::number(find.latency) : QString();
    case ScanColumn::HostName:
        return details ? details->hostName : QString();
    case ScanColumn::Mac:
        return details ? details->mac : QString();
    case ScanColumn::Vendor:
        return details ? details->vendor : QString();
    case ScanColumn::Found:
        return timestampText(find.found);
    }
    return QString();
}

QByteArray scanFindsCsv(const QList<ScanFind>& finds, const HostDetailsMap& details)
{
    QStringList header;
    for (int c = 0; c < scanColumnCount; ++c) {
        header << scanColumnTitle(ScanColumn(c));
    }
    QList<QStringList> rows;
    rows.reserve(finds.size());
    for (const ScanFind& find : finds) {
        const auto known = details.constFind(find.address);
        const HostDetails* hostDetails = known == details.cend() ? nullptr : &*known;
        QStringList row;
        for (int c = 0; c < scanColumnCount; ++c) {
            row << scanCellText(find, hostDetails, ScanColumn(c));
        }
        rows << row;
    }
    return csvDocument(header, rows);
}

#pragma once

// What a scan found, as values: the worker sends them, the controller keeps those of the last scan,
// the output window's lines and the results table are made from them.

#include "tools/platform/pingform.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct ScanFind {
    QString address; // for a ping find, the address as ping names it in its statistics
    QString port; // empty for a ping find
    qint64 latency = -1; // whole milliseconds; -1 when ping gave no average
    QDateTime found;
    // False for a pinged address that did not answer: a row of the table, no line in the output.
    bool online = true;
    // A ping find's counts, as ping wrote them.
    QString sent;
    QString received;

    bool isPing() const { return port.isEmpty(); }
};
Q_DECLARE_METATYPE(ScanFind)

// What the table adds to a found host: its name, and the MAC address and vendor the neighbour table
// and the IEEE list give; empty where nothing is known.
struct HostDetails {
    QString hostName;
    QString mac;
    QString vendor;
};
using HostDetailsMap = QHash<QString, HostDetails>;

// The output window's line for an online find (without the ".." the controller adds).
QString scanFindText(const ScanFind& find);
QString pingProbeReport(const QString& timestamp, const PingStatistics& statistics);
QString tcpProbeReport(const QString& address, const QString& port, qint64 milliseconds);

// A finished ping probe of the address (its output in the Windows form): the find, or one that is not
// online when ping says nothing answered or its output holds no round-trip times.
ScanFind pingProbeFind(
    const QString& address, int windowsExitCode, const QString& output, const QDateTime& time);

// The columns of the results table and of its CSV, in order.
enum class ScanColumn { Address, Port, Latency, HostName, Mac, Vendor, Found };
inline constexpr int scanColumnCount = 7;
QString scanColumnTitle(ScanColumn column);
// A find's text in a column ("" where nothing is known).
QString scanCellText(const ScanFind& find, const HostDetails* details, ScanColumn column);

// The CSV of a scan's finds in the given order: a header row of the table's columns, then one row per
// find, address and port first (the port empty for a ping find).
QByteArray scanFindsCsv(const QList<ScanFind>& finds, const HostDetailsMap& details = {});

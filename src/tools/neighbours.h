#pragma once

// The system's neighbour table (ARP): the MAC address behind each IPv4 address the machine has
// lately spoken to. Linux lists it in /proc/net/arp; Windows answers GetIpNetTable2.

#include "tools/platform/platform.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct NeighbourTable {
    QHash<QString, QString> macs; // IPv4 address -> "00-1A-2B-3C-4D-5E"
    QString error; // why the table could not be read; empty when it was
};

// A MAC address as the program shows it: six bytes, upper-case hex, "-" between.
QString macText(QByteArrayView bytes);

// /proc/net/arp: complete entries only (flag 0x2), none without an address.
NeighbourTable parseProcNetArp(const QByteArray& text);

// A row of GetIpNetTable2's answer, in plain values (the address in network order as the four bytes
// a.b.c.d, the state as NL_NEIGHBOR_STATE numbers it).
struct WindowsNeighbourRow {
    quint8 address[4] = {};
    QByteArray physical;
    int state = 0;
};
// The rows that name a host: state probe to permanent, six bytes, not a group address.
NeighbourTable neighboursFromWindowsRows(const QList<WindowsNeighbourRow>& rows);

// The table of this system in the form of `os`; the Linux form reads `procFile`. Blocks briefly: call
// it off the UI thread.
NeighbourTable readNeighbourTable(Os os, const QString& procFile = QStringLiteral("/proc/net/arp"));

// GetIpNetTable2 is a call of Vista and later; MinGW's headers declare it only when told so, before
// anything includes them.
#if defined(_WIN32) && (!defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0600)
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#ifdef _WIN32
// In this order: winsock2 before anything that includes windows.h.
#include <winsock2.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>
#endif

#include "tools/neighbours.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <iphlpapi.h>
#include <netioapi.h>
#include <winsock2.h>
#include <ws2ipdef.h>
#endif

namespace {

// Windows' NL_NEIGHBOR_STATE: 0 unreachable, 1 incomplete, 2 probe ... 6 permanent.
constexpr int firstKnownState = 2;
constexpr int lastKnownState = 6;

// GetIpNetTable2's IPv4 rows; an error text when the call fails or there is no such call here.
QList<WindowsNeighbourRow> windowsRows(QString* error)
{
    QList<WindowsNeighbourRow> rows;
#ifdef Q_OS_WIN
    PMIB_IPNET_TABLE2 table = nullptr;
    const DWORD status = GetIpNetTable2(AF_INET, &table);
    if (status != NO_ERROR) {
        *error = QStringLiteral("GetIpNetTable2: %1").arg(status);
        return rows;
    }
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& entry = table->Table[i];
        WindowsNeighbourRow row;
        memcpy(row.address, &entry.Address.Ipv4.sin_addr, 4);
        row.physical = QByteArray(reinterpret_cast<const char*>(entry.PhysicalAddress),
            int(std::min<ULONG>(entry.PhysicalAddressLength, sizeof entry.PhysicalAddress)));
        row.state = int(entry.State);
        rows.append(row);
    }
    FreeMibTable(table);
#else
    *error = QStringLiteral("GetIpNetTable2 is a Windows call");
#endif
    return rows;
}

} // namespace

QString macText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex('-').toUpper());
}

NeighbourTable parseProcNetArp(const QByteArray& text)
{
    NeighbourTable table;
    const QList<QByteArray> lines = text.split('\n');
    // The first line is the header.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 4) {
            continue;
        }
        bool ok = false;
        const uint flags = fields.at(2).toUInt(&ok, 16);
        if (!ok || !(flags & 0x2)) {
            continue;
        }
        const QByteArray mac = QByteArray::fromHex(QByteArray(fields.at(3)).replace(':', ""));
        if (mac.size() != 6 || mac == QByteArray(6, '\0')) {
            continue;
        }
        table.macs.insert(QString::fromLatin1(fields.at(0)), macText(mac));
    }
    return table;
}

NeighbourTable neighboursFromWindowsRows(const QList<WindowsNeighbourRow>& rows)
{
    NeighbourTable table;
    for (const WindowsNeighbourRow& row : rows) {
        if (row.state < firstKnownState || row.state > lastKnownState || row.physical.size() != 6
            || row.physical == QByteArray(6, '\0') || (quint8(row.physical.at(0)) & 0x01)) {
            continue;
        }
        const QString address = QStringLiteral("%1.%2.%3.%4")
                                    .arg(row.address[0])
                                    .arg(row.address[1])
                                    .arg(row.address[2])
                                    .arg(row.address[3]);
        table.macs.insert(address, macText(row.physical));
    }
    return table;
}

NeighbourTable readNeighbourTable(Os os, const QString& procFile)
{
    switch (os) {
    case Os::Linux: {
        QFile file(procFile);
        if (!file.open(QIODevice::ReadOnly)) {
            NeighbourTable table;
            table.error = file.errorString();
            return table;
        }
        return parseProcNetArp(file.readAll());
    }
    case Os::Windows: {
        QString error;
        const QList<WindowsNeighbourRow> rows = windowsRows(&error);
        NeighbourTable table = neighboursFromWindowsRows(rows);
        table.error = error;
        return table;
    }
    }
    return {};
}

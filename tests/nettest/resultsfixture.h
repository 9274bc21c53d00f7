#pragma once

#include "tools/controllers/networktestcontroller.h"
#include "tools/neighbours.h"
#include "tools/scandetails.h"

#include <QDateTime>
#include <QHash>

// Host details from tables of the test's own: no query leaves the machine.
inline void fakeDetails(
    NetworktestController& controller, QHash<QString, QString> names = {}, NeighbourTable neighbours = {})
{
    ScanDetails& details = controller.scanDetails();
    details.setNameLookup([names](const QString& address) { return names.value(address); });
    details.setNeighbourRead([neighbours] { return neighbours; });
}

inline ScanFind portFind(const QString& address, const QString& port, qint64 latency, int second = 0)
{
    ScanFind find;
    find.address = address;
    find.port = port;
    find.latency = latency;
    find.found = QDateTime(QDate(2026, 1, 1), QTime(9, 0, second));
    return find;
}

inline ScanFind pingFind(const QString& address, qint64 latency, bool online = true, int second = 0)
{
    ScanFind find = portFind(address, QString(), online ? latency : -1, second);
    find.online = online;
    find.sent = QStringLiteral("2");
    find.received = online ? QStringLiteral("2") : QString();
    return find;
}

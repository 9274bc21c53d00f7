#pragma once

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

// Changing a card's IPv4 settings with netsh. Both operations yield one text for the user and never
// throw; after a change that worked they read the card list again, two seconds later.

// settings: "idx", "ip", "mask", "gateway", "dns1", "dns2" (may be empty; "name" is not used).
QCoro::Task<QString> setIP(QMap<QString, QString> settings);
QCoro::Task<QString> setDHCP(QString idx);

// The scripts the two operations run.
QString setIPScript(const QMap<QString, QString>& settings);
QString setDHCPScript(const QString& idx);

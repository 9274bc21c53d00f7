#pragma once

#include <QMap>
#include <QString>

#include "tools/platform/clock.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Changing a card's IPv4 settings with netsh. Both operations yield one text for the user and never
// throw; after a change that worked they read the card list again, two seconds later by the clock.
// The netsh commands run secret: nothing is echoed and a failure text names the program only.

// settings: "idx", "ip", "mask", "gateway", "dns1", "dns2" (may be empty; "name" is not used).
QCoro::Task<QString> setIP(QMap<QString, QString> settings, std::shared_ptr<Clock> clock = Clock::system());
QCoro::Task<QString> setDHCP(QString idx, std::shared_ptr<Clock> clock = Clock::system());

// The scripts the two operations run.
QString setIPScript(const QMap<QString, QString>& settings);
QString setDHCPScript(const QString& idx);

// Reads the card list again; empty when no list is held.
using CardListRefresh = std::function<void()>;

// Installed by the holder of the card list when it is made. It is asked before the commands run and
// answers with the refresh of the list held at that moment, which runs after a change that worked.
void setCardListHolder(std::function<CardListRefresh()> holder);

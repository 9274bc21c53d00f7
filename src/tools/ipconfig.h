#pragma once

#include <QMap>
#include <QString>

#include "tools/platform/clock.h"
#include "tools/platform/platform.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Changing a card's IPv4 settings: with netsh on Windows, through NetworkManager on Linux. Both
// operations yield one text for the user and never throw; after a change that worked they wait two
// seconds by the clock and run the caller's after-change step (the card list is read again).
// The netsh commands run secret: nothing is echoed and a failure text names the program only.

// What the caller adds to a change: the step after a change that worked, the clock of the wait, the
// system whose form runs and, on Linux, the name of an open D-Bus connection to the bus NetworkManager
// is on (empty: the system bus).
struct AddressChange {
    std::function<void()> afterChange;
    std::shared_ptr<Clock> clock = Clock::system();
    Os os = hostOs;
    QString busConnection;
};

// settings: "idx", "ip", "mask", "gateway", "dns1", "dns2" (may be empty; "name" is not used).
QCoro::Task<QString> setIP(QMap<QString, QString> settings, AddressChange how = {});
QCoro::Task<QString> setDHCP(QString idx, AddressChange how = {});

// The scripts the two operations run on Windows.
QString setIPScript(const QMap<QString, QString>& settings);
QString setDHCPScript(const QString& idx);

// The outcome texts both forms yield.
namespace ipconfigtext {
inline const QString setIPFailed
    = QStringLiteral("命令执行出错,请检查是否已管理员权限启动本程序,IP地址是否冲突,error:");
inline const QString setDHCPFailed
    = QStringLiteral("命令执行出错,请检查是否已管理员权限启动本程序,或者当前网卡已经是DHCP模式.error:");
inline const QString succeeded = QStringLiteral("执行成功,如IP地址没有刷新,请手动刷新.");
inline const QString unknownOutcome = QStringLiteral("未知错误,无法判断是否执行成功,请手动刷新确认.");
// The IP form's refusal, also for a mask NetworkManager cannot take as a prefix length.
inline const QString formError = QStringLiteral("配置填写出错,请检查配置!");
inline const QString noNetworkManager
    = QStringLiteral("NetworkManager 没有运行,无法在本程序中更改网卡的IP设置.");
inline const QString notAuthorized = QStringLiteral(
    "当前用户无权更改网络设置:请管理员将该用户加入 netdev 组,或在 /etc/polkit-1/rules.d/ 中为其授予 "
    "org.freedesktop.NetworkManager 的权限.");
inline const QString notManaged
    = QStringLiteral("NetworkManager 没有管理这块网卡,无法在本程序中更改它的IP设置.");
} // namespace ipconfigtext

// The prefix length of a contiguous IPv4 mask ("255.255.255.0" is 24); -1 for any other text.
int maskPrefixLength(const QString& mask);

// The Linux forms, through NetworkManager's D-Bus interface (ipconfig_linux.cpp; on a system without
// D-Bus they only say that NetworkManager is not there).
QCoro::Task<QString> networkManagerSetIP(QMap<QString, QString> settings, AddressChange how);
QCoro::Task<QString> networkManagerSetDHCP(QString idx, AddressChange how);

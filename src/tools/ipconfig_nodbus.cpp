// Builds without D-Bus (the Windows one) have no NetworkManager to ask; only the Linux form calls these.

#include "tools/ipconfig.h"

QCoro::Task<QString> networkManagerSetIP(QMap<QString, QString>, AddressChange)
{
    co_return ipconfigtext::noNetworkManager;
}

QCoro::Task<QString> networkManagerSetDHCP(QString, AddressChange)
{
    co_return ipconfigtext::noNetworkManager;
}

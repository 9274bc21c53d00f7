#include "tools/ipconfig.h"

#include "tools/shell/shell.h"

#include <chrono>

#include <QHostAddress>

#include <chrono>

namespace {

using namespace ipconfigtext;

// Runs the script and judges the outcome: a netsh write that worked prints exactly "\r\n".
QCoro::Task<QString> runNetsh(QString script, QString failurePrefix, AddressChange how)
{
    QList<ProcessResult> results;
    try {
        Shell shell;
        shell.setSecret(true);
        auto run = shell.run(script);
        results = co_await std::move(run);
    } catch (const ShellException& error) {
        co_return failurePrefix + error.toString();
    } catch (const std::exception& error) {
        co_return failurePrefix + QString::fromUtf8(error.what());
    }
    for (const ProcessResult& result : std::as_const(results)) {
        if (result.stdOut == QLatin1String("\r\n")) {
            auto wait = how.clock->sleep(std::chrono::seconds(2));
            co_await std::move(wait);
            if (how.afterChange) {
                how.afterChange();
            }
            co_return succeeded;
        }
    }
    co_return unknownOutcome;
}

} // namespace

int maskPrefixLength(const QString& mask)
{
    QHostAddress address;
    if (!address.setAddress(mask) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        return -1;
    }
    const quint32 bits = address.toIPv4Address();
    // Contiguous: the inverted mask plus one is a power of two (or zero for /0).
    const quint32 inverted = ~bits;
    if ((inverted & (inverted + 1)) != 0) {
        return -1;
    }
    int length = 0;
    for (quint32 b = bits; b != 0; b <<= 1) {
        ++length;
    }
    return length;
}

QString setIPScript(const QMap<QString, QString>& settings)
{
    const QString idx = settings.value(QStringLiteral("idx"));
    QString script = QStringLiteral("netsh interface ip set address ") + idx
        + QStringLiteral(" source=static addr=") + settings.value(QStringLiteral("ip"))
        + QStringLiteral(" mask=") + settings.value(QStringLiteral("mask")) + QStringLiteral(" gateway=")
        + settings.value(QStringLiteral("gateway"));
    script += QStringLiteral("\n  netsh interface ip set dns ") + idx + QStringLiteral(" static ")
        + settings.value(QStringLiteral("dns1"));
    const QString dns2 = settings.value(QStringLiteral("dns2"));
    if (!dns2.isEmpty()) {
        script += QStringLiteral("\n  netsh interface ip add dns ") + idx + QStringLiteral(" addr =") + dns2
            + QStringLiteral(" index = 2");
    }
    script += QStringLiteral("\n  ");
    return script;
}

QString setDHCPScript(const QString& idx)
{
    return QStringLiteral("netsh interface ipv4 set address ") + idx + QStringLiteral(" source=dhcp")
        + QStringLiteral("\n  netsh interface ip set dns ") + idx + QStringLiteral(" dhcp");
}

QCoro::Task<QString> setIP(QMap<QString, QString> settings, AddressChange how)
{
    switch (how.os) {
    case Os::Windows:
        break;
    case Os::Linux: {
        auto change = networkManagerSetIP(std::move(settings), std::move(how));
        co_return co_await std::move(change);
    }
    }
    QString script = setIPScript(settings);
    auto run = runNetsh(std::move(script), setIPFailed, std::move(how));
    co_return co_await std::move(run);
}

QCoro::Task<QString> setDHCP(QString idx, AddressChange how)
{
    switch (how.os) {
    case Os::Windows:
        break;
    case Os::Linux: {
        auto change = networkManagerSetDHCP(std::move(idx), std::move(how));
        co_return co_await std::move(change);
    }
    }
    QString script = setDHCPScript(idx);
    auto run = runNetsh(std::move(script), setDHCPFailed, std::move(how));
    co_return co_await std::move(run);
}

#include "tools/ipconfig.h"

#include "tools/shell/shell.h"

#include <chrono>

namespace {

std::function<CardListRefresh()>& cardListHolder()
{
    static std::function<CardListRefresh()> holder;
    return holder;
}

const QString setIPFailed
    = QStringLiteral("命令执行出错,请检查是否已管理员权限启动本程序,IP地址是否冲突,error:");
const QString setDHCPFailed
    = QStringLiteral("命令执行出错,请检查是否已管理员权限启动本程序,或者当前网卡已经是DHCP模式.error:");
const QString succeeded = QStringLiteral("执行成功,如IP地址没有刷新,请手动刷新.");
const QString unknownOutcome = QStringLiteral("未知错误,无法判断是否执行成功,请手动刷新确认.");

// Runs the script and judges the outcome: a netsh write that worked prints exactly "\r\n".
QCoro::Task<QString> runNetsh(QString script, QString failurePrefix, std::shared_ptr<Clock> clock)
{
    // Looked up before the run, for the refresh after it.
    const CardListRefresh refresh = cardListHolder() ? cardListHolder()() : CardListRefresh();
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
            auto wait = clock->sleep(std::chrono::seconds(2));
            co_await std::move(wait);
            if (refresh) {
                refresh();
            }
            co_return succeeded;
        }
    }
    co_return unknownOutcome;
}

} // namespace

void setCardListHolder(std::function<CardListRefresh()> holder)
{
    cardListHolder() = std::move(holder);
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

QCoro::Task<QString> setIP(QMap<QString, QString> settings, std::shared_ptr<Clock> clock)
{
    QString script = setIPScript(settings);
    QString prefix = setIPFailed;
    auto run = runNetsh(std::move(script), std::move(prefix), std::move(clock));
    co_return co_await std::move(run);
}

QCoro::Task<QString> setDHCP(QString idx, std::shared_ptr<Clock> clock)
{
    QString script = setDHCPScript(idx);
    QString prefix = setDHCPFailed;
    auto run = runNetsh(std::move(script), std::move(prefix), std::move(clock));
    co_return co_await std::move(run);
}

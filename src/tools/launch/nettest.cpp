#include "tools/launch/nettest.h"

#include "tools/launch/launchsettings.h"
#include "tools/launch/openurl.h"
#include "tools/paths.h"
#include "tools/launch/launchforms.h"
#include "tools/shell/shell.h"

#include <optional>

namespace {

const QString notConfigured = QStringLiteral("请先在'选项'页面中配置客户端工具类型和路径");
const QString noToolPath = QStringLiteral("未配置工具路径");
const QString noProtocol = QStringLiteral("没有找到登录协议");

const QString puttyFailed = QStringLiteral("启动putty.exe出错,error:");
const QString secureCRTFailed = QStringLiteral("启动secureCRT出错,error:");
const QString xshellFailed = QStringLiteral("启动Xshell出错,error:");
const QString winSCPFailed = QStringLiteral("启动WinSCP.exe出错,error:");
const QString mstscFailed = QStringLiteral("保存凭证或启动远程桌面工具出错,error:");

const QString putty = QStringLiteral("putty");
const QString secureCRT = QStringLiteral("SecureCRT");
const QString xshell = QStringLiteral("Xshell");

// A key of the configuration record, read at the moment of a start so that a changed setting applies
// to the next one. Missing and null both read as absent.
std::optional<QString> configValue(const QString& key)
{
    return configuredValue(key);
}

QString configuredPath(const QString& key)
{
    return configValue(key).value_or(QString());
}

ClientPaths bundledClients()
{
    return clientPaths(programPaths().workDir, hostOs);
}

// Runs the commands one after another and waits for the last to end; a command that cannot start or
// ends non-zero stops the run and shows the failure without the commands' arguments.
QCoro::Task<void> launch(Context context, LaunchCommands commands, QString failurePrefix)
{
    try {
        Shell shell;
        shell.setSecret(true);
        // Whatever a client prints itself goes where the program's own output goes.
        shell.setForwardOutput(true);
        auto run = shell.run(std::move(commands));
        co_await std::move(run);
    } catch (const ShellException& error) {
        reportError(context, failurePrefix + error.toStringWithoutArguments());
    } catch (const std::exception& error) {
        // Not the runner's own failure, so its text cannot hold the command line.
        reportError(context, failurePrefix + QString::fromUtf8(error.what()));
    }
}

LoginTarget target(QString host, QString port, QString user, QString password)
{
    return LoginTarget { std::move(host), std::move(port), std::move(user), std::move(password) };
}

QCoro::Task<void> xshellClient(const Context& context, const QString& scheme, const LoginTarget& login)
{
    return launch(context, launchforms::xshell(configuredPath(QStringLiteral("xshellPath")), scheme, login),
        xshellFailed);
}

} // namespace

QCoro::Task<void> puttySshClient(Context context, QString host, QString port, QString user, QString password)
{
    return launch(
        context, launchforms::puttySsh(bundledClients(), target(host, port, user, password)), puttyFailed);
}

QCoro::Task<void> puttyTelnetClient(Context context, QString host, QString port, QString user)
{
    return launch(
        context, launchforms::puttyTelnet(bundledClients(), target(host, port, user, {})), puttyFailed);
}

QCoro::Task<void> xshellSSHClient(Context context, QString host, QString port, QString user, QString password)
{
    return xshellClient(context, QStringLiteral("ssh"), target(host, port, user, password));
}

QCoro::Task<void> xshellTelnetClient(
    Context context, QString host, QString port, QString user, QString password)
{
    return xshellClient(context, QStringLiteral("telnet"), target(host, port, user, password));
}

QCoro::Task<void> secureCRTSSHClient(
    Context context, QString host, QString port, QString user, QString password)
{
    return launch(context,
        launchforms::secureCRTSsh(
            configuredPath(QStringLiteral("secureCRTPath")), target(host, port, user, password)),
        secureCRTFailed);
}

QCoro::Task<void> secureCRTTelnetClient(Context context, QString host, QString port)
{
    return launch(context,
        launchforms::secureCRTTelnet(
            configuredPath(QStringLiteral("secureCRTPath")), target(host, port, {}, {})),
        secureCRTFailed);
}

QCoro::Task<void> winSCPClient(
    Context context, QString scheme, QString host, QString port, QString user, QString password)
{
    return launch(context, launchforms::winSCP(bundledClients(), scheme, target(host, port, user, password)),
        winSCPFailed);
}

QCoro::Task<void> mstscStart(Context context, QString host, QString port, QString user, QString password)
{
    return launch(context, launchforms::mstsc(target(host, port, user, password)), mstscFailed);
}

QCoro::Task<void> terminalRun(
    Context context, QString protocol, QString host, QString port, QString user, QString password)
{
    const std::optional<QString> termType = configValue(QStringLiteral("selectTermType"));
    const bool terminal = protocol == QLatin1String("SSH") || protocol == QLatin1String("TELNET");
    if (terminal) {
        if (!termType) {
            reportError(context, notConfigured);
            co_return;
        }
        if (*termType == xshell && configuredPath(QStringLiteral("xshellPath")).isEmpty()) {
            reportError(context, noToolPath);
            co_return;
        }
    }
    // A SecureCRT without its path stops every protocol, also those that do not use it.
    if (termType == secureCRT && configuredPath(QStringLiteral("secureCRTPath")).isEmpty()) {
        reportError(context, noToolPath);
        co_return;
    }

    // Started before the first wait, so the client is on its way when terminalRun returns.
    std::optional<QCoro::Task<void>> started;
    if (protocol == QLatin1String("SSH")) {
        if (termType == putty) {
            started = puttySshClient(context, host, port, user, password);
        } else if (termType == secureCRT) {
            started = secureCRTSSHClient(context, host, port, user, password);
        } else if (termType == xshell) {
            started = xshellSSHClient(context, host, port, user, password);
        }
    } else if (protocol == QLatin1String("TELNET")) {
        if (termType == putty) {
            started = puttyTelnetClient(context, host, port, user);
        } else if (termType == secureCRT) {
            started = secureCRTTelnetClient(context, host, port);
        } else if (termType == xshell) {
            started = xshellTelnetClient(context, host, port, user, password);
        }
    } else if (protocol == QLatin1String("RDP")) {
        started = mstscStart(context, host, port, user, password);
    } else if (protocol == QLatin1String("SFTP") || protocol == QLatin1String("SCP")
        || protocol == QLatin1String("FTP")) {
        started = winSCPClient(context, protocol.toLower(), host, port, user, password);
    } else if (protocol == QLatin1String("HTTP")) {
        started = openHttpUrl(context, host, port);
    } else if (protocol == QLatin1String("HTTPS")) {
        started = openHttpsUrl(context, host, port);
    }
    if (!started) {
        reportError(context, noProtocol);
        co_return;
    }
    co_await std::move(*started);
}

QCoro::Task<void> puttySerialClient(Context context)
{
    const SerialLine line = chosenSerialLine();
    return launch(context, launchforms::puttySerial(bundledClients(), line.port, line.baudRate), puttyFailed);
}

QCoro::Task<void> secureCRTSerialClient(Context context)
{
    const SerialLine line = chosenSerialLine();
    return launch(context,
        launchforms::secureCRTSerial(
            configuredPath(QStringLiteral("secureCRTPath")), line.port, line.baudRate),
        secureCRTFailed);
}

QCoro::Task<void> serialClient(Context context)
{
    const std::optional<QString> termType = configValue(QStringLiteral("selectTermType"));
    if (!termType) {
        reportError(context, notConfigured);
        co_return;
    }
    if (*termType == secureCRT && configuredPath(QStringLiteral("secureCRTPath")).isEmpty()) {
        reportError(context, noToolPath);
        co_return;
    }
    // With Xshell configured the bundled PuTTY serves serial lines.
    if (*termType == putty || *termType == xshell) {
        auto started = puttySerialClient(context);
        co_await std::move(started);
    } else if (*termType == secureCRT) {
        auto started = secureCRTSerialClient(context);
        co_await std::move(started);
    }
}

#include "tools/launch/nettest.h"
#include "tools/desktop/logcategories.h"

#include "tools/launch/launchforms.h"
#include "tools/launch/openurl.h"
#include "tools/launch/passwordpipe.h"
#include "tools/paths.h"
#include "tools/shell/process.h"
#include "tools/shell/shell.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <memory>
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

// The Linux clients' messages name the client and the Debian package, never a Windows file.
const QString puttyFailedLinux = QStringLiteral("启动PuTTY出错,error:");
const QString puttyMissing
    = QStringLiteral("未找到 PuTTY:请安装 Debian 软件包 putty (sudo apt install putty).");
const QString rdpFailedLinux = QStringLiteral("启动远程桌面工具出错,error:");
const QString rdpMissing = QStringLiteral("未找到远程桌面工具 xfreerdp 或 Remmina:请安装 Debian 软件包 "
                                          "freerdp2-x11 (sudo apt install freerdp2-x11).");
const QString fileZillaFailed = QStringLiteral("启动FileZilla出错,error:");
const QString transferMissing = QStringLiteral(
    "未找到 FileZilla,也没有能打开该地址的程序:请安装 Debian 软件包 filezilla (sudo apt install filezilla).");
const QString xshellWindowsOnly
    = QStringLiteral("Xshell 只有 Windows 版本:请在'选项'页面中选择 PuTTY 或 SecureCRT.");
const QString passwordPipeFailed = QStringLiteral("无法为登录工具准备密码,未启动客户端.");

// A host or port that a client would read as one of its options (PuTTY's -proxycmd, SecureCRT's
// /SCRIPT) is refused before anything starts.
const QString hostRefused = QStringLiteral("目标地址不能以'-'或'/'开头,请检查地址!");
const QString portRefused = QStringLiteral("端口必须是1到65535之间的数字,请检查端口!");

const QString putty = QStringLiteral("putty");
const QString secureCRT = QStringLiteral("SecureCRT");
const QString xshell = QStringLiteral("Xshell");

// Paths of this machine's file system, whichever system's forms run.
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
        qCWarning(lcLaunch).noquote() << "a client did not start:" << error.toStringWithoutArguments();
        reportError(context, failurePrefix + error.toStringWithoutArguments());
    } catch (const std::exception& error) {
        // Not the runner's own failure, so its text cannot hold the command line.
        qCWarning(lcLaunch, "a client did not start: %s", error.what());
        reportError(context, failurePrefix + QString::fromUtf8(error.what()));
    }
}

LoginTarget target(QString host, QString port, QString user, QString password)
{
    return LoginTarget { std::move(host), std::move(port), std::move(user), std::move(password) };
}

// Shows why the target cannot be handed to a client; true when it was refused.
bool refused(const Context& context, const QString& host, const QString& port)
{
    if (const std::optional<QString> why = loginTargetRefusal(host, port)) {
        reportError(context, *why);
        return true;
    }
    return false;
}

QString findOnPath(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// The PuTTY of a Linux system: the copy under app/ when there is one, else putty on PATH.
QString systemPutty(const ClientPaths& paths)
{
    const QFileInfo bundled(paths.putty);
    if (bundled.isFile() && bundled.isExecutable()) {
        return paths.putty;
    }
    return findOnPath(putty);
}

// Whether this PuTTY reads a password file (-pwfile, from release 0.77). Only a release it names as
// older says no; a PuTTY that does not answer in time is taken as a current one.
QCoro::Task<bool> takesPasswordFile(QString program)
{
    Command command;
    command.program = program;
    command.arguments = QStringList { QStringLiteral("--version") };
    command.errorsInOutput = true;
    auto process = std::make_unique<Process>(command);
    QByteArray output;
    QObject::connect(
        process.get(), &Process::standardOutput, [&output](const QByteArray& chunk) { output += chunk; });
    auto started = process->start();
    if (!co_await std::move(started)) {
        co_return true;
    }
    if (process->state() != Process::State::Exited) {
        auto ended = qCoro(process.get(), &Process::finished, std::chrono::seconds(2));
        co_await std::move(ended);
    }
    static const QRegularExpression release(QStringLiteral("Release (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = release.match(QString::fromLocal8Bit(output));
    if (!match.hasMatch()) {
        co_return true;
    }
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    co_return major > 0 || minor >= 77;
}

enum class PuttyForm { Ssh, Telnet, Serial };

// PuTTY on Linux. The password of an SSH login goes through a private named pipe that is gone once
// PuTTY has read it, or once PuTTY has ended without reading it.
QCoro::Task<void> puttyLinux(Context context, LaunchSettings settings, PuttyForm form, LoginTarget login)
{
    ClientPaths paths = bundledClients();
    paths.putty = systemPutty(paths);
    if (paths.putty.isEmpty()) {
        reportError(context, puttyMissing);
        co_return;
    }
    std::unique_ptr<PasswordPipe> pipe;
    LaunchCommands commands;
    switch (form) {
    case PuttyForm::Ssh: {
        QString passwordFile;
        if (!login.user.isEmpty() && !login.password.isEmpty()) {
            auto probe = takesPasswordFile(paths.putty);
            // An older PuTTY asks for the password itself: it is never put on its command line.
            if (co_await std::move(probe)) {
                pipe = PasswordPipe::create(login.password.toUtf8());
                if (!pipe) {
                    reportError(context, passwordPipeFailed);
                    co_return;
                }
                passwordFile = pipe->path();
            }
        }
        commands = launchforms::puttySshLinux(paths, login, passwordFile);
        break;
    }
    case PuttyForm::Telnet:
        commands = launchforms::puttyTelnet(paths, login);
        break;
    case PuttyForm::Serial:
        commands = launchforms::puttySerial(paths, settings.serial.port, settings.serial.baudRate);
        break;
    }
    auto run = launch(context, std::move(commands), puttyFailedLinux);
    co_await std::move(run);
}

// PuTTY over SSH or Telnet, in the settings' system's form.
QCoro::Task<void> puttyClient(Context context, LaunchSettings settings, PuttyForm form, LoginTarget login)
{
    if (refused(context, login.host, login.port)) {
        co_return;
    }
    switch (settings.os) {
    case Os::Windows: {
        LaunchCommands commands = form == PuttyForm::Ssh ? launchforms::puttySsh(bundledClients(), login)
                                                         : launchforms::puttyTelnet(bundledClients(), login);
        auto run = launch(context, std::move(commands), puttyFailed);
        co_await std::move(run);
        break;
    }
    case Os::Linux: {
        auto run = puttyLinux(context, settings, form, std::move(login));
        co_await std::move(run);
        break;
    }
    }
}

QCoro::Task<void> xshellClient(Context context, LaunchSettings settings, QString scheme, LoginTarget login)
{
    switch (settings.os) {
    case Os::Windows:
        break;
    case Os::Linux:
        reportError(context, xshellWindowsOnly);
        co_return;
    }
    auto run = launch(context, launchforms::xshell(settings.xshellPath, scheme, login), xshellFailed);
    co_await std::move(run);
}

// Remote desktop on Linux: xfreerdp, else Remmina.
QCoro::Task<void> rdpLinux(Context context, LoginTarget login)
{
    LaunchCommands commands;
    if (!findOnPath(QStringLiteral("xfreerdp")).isEmpty()) {
        commands = launchforms::xfreerdp(login);
    } else if (!findOnPath(QStringLiteral("remmina")).isEmpty()) {
        commands = launchforms::remmina(login);
    } else {
        reportError(context, rdpMissing);
        co_return;
    }
    auto run = launch(context, std::move(commands), rdpFailedLinux);
    co_await std::move(run);
}

// File transfer on Linux: FileZilla, else the desktop's handler for the address.
QCoro::Task<void> transferLinux(Context context, QString scheme, LoginTarget login)
{
    if (!findOnPath(QStringLiteral("filezilla")).isEmpty()) {
        auto run = launch(context, launchforms::fileZilla(scheme, login), fileZillaFailed);
        co_await std::move(run);
        co_return;
    }
    bool opened = false;
    try {
        Shell shell;
        shell.setSecret(true);
        auto run = shell.run(launchforms::xdgOpenTransfer(scheme, login));
        co_await std::move(run);
        opened = true;
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        reportError(context, transferMissing);
    }
}

} // namespace

std::optional<QString> loginTargetRefusal(const QString& host, const QString& port)
{
    if (host.startsWith(u'-') || host.startsWith(u'/')) {
        return hostRefused;
    }
    if (!port.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool number = false;
        const int value = port.toInt(&number);
        if (!digits.match(port).hasMatch() || !number || value < 1 || value > 65535) {
            return portRefused;
        }
    }
    return std::nullopt;
}

QCoro::Task<void> puttySshClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password)
{
    auto run = puttyClient(context, settings, PuttyForm::Ssh, target(host, port, user, password));
    co_await std::move(run);
}

QCoro::Task<void> puttyTelnetClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user)
{
    auto run = puttyClient(context, settings, PuttyForm::Telnet, target(host, port, user, {}));
    co_await std::move(run);
}

QCoro::Task<void> xshellSSHClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password)
{
    if (refused(context, host, port)) {
        co_return;
    }
    auto run = xshellClient(context, settings, QStringLiteral("ssh"), target(host, port, user, password));
    co_await std::move(run);
}

QCoro::Task<void> xshellTelnetClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password)
{
    if (refused(context, host, port)) {
        co_return;
    }
    auto run = xshellClient(context, settings, QStringLiteral("telnet"), target(host, port, user, password));
    co_await std::move(run);
}

QCoro::Task<void> secureCRTSSHClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password)
{
    if (refused(context, host, port)) {
        co_return;
    }
    // SecureCRT for Linux takes the same options at its configured path, but not the password: on its
    // command line any local user could read it. SecureCRT asks for it.
    LoginTarget login = target(host, port, user, password);
    switch (settings.os) {
    case Os::Windows:
        break;
    case Os::Linux:
        login.password.clear();
        break;
    }
    auto run = launch(context, launchforms::secureCRTSsh(settings.secureCRTPath, login), secureCRTFailed);
    co_await std::move(run);
}

QCoro::Task<void> secureCRTTelnetClient(Context context, LaunchSettings settings, QString host, QString port)
{
    if (refused(context, host, port)) {
        co_return;
    }
    auto run = launch(context,
        launchforms::secureCRTTelnet(settings.secureCRTPath, target(host, port, {}, {})), secureCRTFailed);
    co_await std::move(run);
}

QCoro::Task<void> winSCPClient(Context context, LaunchSettings settings, QString scheme, QString host,
    QString port, QString user, QString password)
{
    if (refused(context, host, port)) {
        co_return;
    }
    LoginTarget login = target(host, port, user, password);
    switch (settings.os) {
    case Os::Windows: {
        auto run = launch(context, launchforms::winSCP(bundledClients(), scheme, login), winSCPFailed);
        co_await std::move(run);
        break;
    }
    case Os::Linux: {
        auto run = transferLinux(context, scheme, std::move(login));
        co_await std::move(run);
        break;
    }
    }
}

QCoro::Task<void> mstscStart(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password)
{
    if (refused(context, host, port)) {
        co_return;
    }
    LoginTarget login = target(host, port, user, password);
    switch (settings.os) {
    case Os::Windows: {
        auto run = launch(context, launchforms::mstsc(login), mstscFailed);
        co_await std::move(run);
        break;
    }
    case Os::Linux: {
        auto run = rdpLinux(context, std::move(login));
        co_await std::move(run);
        break;
    }
    }
}

QCoro::Task<void> terminalRun(Context context, LaunchSettings settings, QString protocol, QString host,
    QString port, QString user, QString password)
{
    const std::optional<QString>& termType = settings.termType;
    const bool terminal = protocol == QLatin1String("SSH") || protocol == QLatin1String("TELNET");
    if (terminal) {
        if (!termType) {
            reportError(context, notConfigured);
            co_return;
        }
        if (*termType == xshell && settings.xshellPath.isEmpty()) {
            reportError(context, noToolPath);
            co_return;
        }
    }
    // A SecureCRT without its path stops every protocol, also those that do not use it.
    if (termType == secureCRT && settings.secureCRTPath.isEmpty()) {
        reportError(context, noToolPath);
        co_return;
    }

    // Started before the first wait, so the client is on its way when terminalRun returns.
    std::optional<QCoro::Task<void>> started;
    if (protocol == QLatin1String("SSH")) {
        if (termType == putty) {
            started = puttySshClient(context, settings, host, port, user, password);
        } else if (termType == secureCRT) {
            started = secureCRTSSHClient(context, settings, host, port, user, password);
        } else if (termType == xshell) {
            started = xshellSSHClient(context, settings, host, port, user, password);
        }
    } else if (protocol == QLatin1String("TELNET")) {
        if (termType == putty) {
            started = puttyTelnetClient(context, settings, host, port, user);
        } else if (termType == secureCRT) {
            started = secureCRTTelnetClient(context, settings, host, port);
        } else if (termType == xshell) {
            started = xshellTelnetClient(context, settings, host, port, user, password);
        }
    } else if (protocol == QLatin1String("RDP")) {
        started = mstscStart(context, settings, host, port, user, password);
    } else if (protocol == QLatin1String("SFTP") || protocol == QLatin1String("SCP")
        || protocol == QLatin1String("FTP")) {
        started = winSCPClient(context, settings, protocol.toLower(), host, port, user, password);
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

QCoro::Task<void> puttySerialClient(Context context, LaunchSettings settings)
{
    switch (settings.os) {
    case Os::Windows: {
        auto run = launch(context,
            launchforms::puttySerial(bundledClients(), settings.serial.port, settings.serial.baudRate),
            puttyFailed);
        co_await std::move(run);
        break;
    }
    case Os::Linux: {
        auto run = puttyLinux(context, settings, PuttyForm::Serial, {});
        co_await std::move(run);
        break;
    }
    }
}

QCoro::Task<void> secureCRTSerialClient(Context context, LaunchSettings settings)
{
    auto run = launch(context,
        launchforms::secureCRTSerial(settings.secureCRTPath, settings.serial.port, settings.serial.baudRate),
        secureCRTFailed);
    co_await std::move(run);
}

QCoro::Task<void> serialClient(Context context, LaunchSettings settings)
{
    const std::optional<QString>& termType = settings.termType;
    if (!termType) {
        reportError(context, notConfigured);
        co_return;
    }
    if (*termType == secureCRT && settings.secureCRTPath.isEmpty()) {
        reportError(context, noToolPath);
        co_return;
    }
    // With Xshell configured the bundled PuTTY serves serial lines.
    if (*termType == putty || *termType == xshell) {
        auto started = puttySerialClient(context, settings);
        co_await std::move(started);
    } else if (*termType == secureCRT) {
        auto started = secureCRTSerialClient(context, settings);
        co_await std::move(started);
    }
}

#include "tools/launch/launchforms.h"

#include <QUrl>

namespace {

const QString sessionLog = QStringLiteral("-sessionlog");
const QString logAppend = QStringLiteral("-logappend");

// A port is written out only when it differs, as text, from the protocol's default: "" and "22" both
// mean SSH's default, "022" is a port of its own.
bool portSet(const QString& port, const QString& defaultPort)
{
    return !port.isEmpty() && port != defaultPort;
}

// An empty value gives no word, as it would in a typed command line.
void appendValue(QStringList& words, const QString& value)
{
    if (!value.isEmpty()) {
        words.append(value);
    }
}

// User names and passwords inside a URL: everything but the unreserved characters is percent-encoded,
// so that ":", "@", "/", ";" or "%" in a password cannot change what the client reads.
QString urlPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Launcher commands hold passwords.
Command secret(QStringList words)
{
    Command command;
    command.program = words.takeFirst();
    command.arguments = std::move(words);
    command.secret = true;
    return command;
}

QString joinUnder(QChar separator, const QString& base, std::initializer_list<QString> parts)
{
    QString path = base;
    for (const QString& part : parts) {
        if (!path.isEmpty() && !path.endsWith(separator) && !path.endsWith(u'/')) {
            path += separator;
        }
        path += part;
    }
    return path;
}

} // namespace

ClientPaths clientPaths(const QString& workDir, Os os)
{
    QChar separator;
    switch (os) {
    case Os::Windows:
        separator = u'\\';
        break;
    case Os::Linux:
        separator = u'/';
        break;
    }
    const QString app = QStringLiteral("app");
    return ClientPaths {
        joinUnder(separator, workDir, { app, QStringLiteral("putty.exe") }),
        joinUnder(separator, workDir, { QStringLiteral("log"), QStringLiteral("putty.log") }),
        joinUnder(separator, workDir, { app, QStringLiteral("WinSCP"), QStringLiteral("WinSCP.exe") }),
    };
}

namespace launchforms {

LaunchCommands puttySsh(const ClientPaths& paths, const LoginTarget& target)
{
    QStringList words { paths.putty, QStringLiteral("-ssh") };
    // PuTTY gets a user name only together with its password.
    if (!target.user.isEmpty() && !target.password.isEmpty()) {
        words << QStringLiteral("-l") << target.user << QStringLiteral("-pw") << target.password;
    }
    if (portSet(target.port, QStringLiteral("22"))) {
        words << QStringLiteral("-P") << target.port;
    }
    appendValue(words, target.host);
    words << sessionLog << paths.puttyLog << logAppend;
    return { secret(words) };
}

LaunchCommands puttyTelnet(const ClientPaths& paths, const LoginTarget& target)
{
    QStringList words { paths.putty, QStringLiteral("-telnet") };
    if (!target.user.isEmpty()) {
        words << QStringLiteral("-l") << target.user;
    }
    if (portSet(target.port, QStringLiteral("23"))) {
        words << QStringLiteral("-P") << target.port;
    }
    appendValue(words, target.host);
    words << sessionLog << paths.puttyLog << logAppend;
    return { secret(words) };
}

LaunchCommands xshell(const QString& xshellPath, const QString& scheme, const LoginTarget& target)
{
    QString url = scheme + QStringLiteral("://");
    if (!target.user.isEmpty()) {
        url += urlPart(target.user);
        if (!target.password.isEmpty()) {
            url += u':' + urlPart(target.password);
        }
        url += u'@';
    }
    url += target.host;
    const QString defaultPort
        = scheme == QLatin1String("telnet") ? QStringLiteral("23") : QStringLiteral("22");
    if (portSet(target.port, defaultPort)) {
        url += u':' + target.port;
    }
    return { secret({ xshellPath, QStringLiteral("-url"), url }) };
}

LaunchCommands secureCRTSsh(const QString& crtPath, const LoginTarget& target)
{
    QStringList words { crtPath, QStringLiteral("/SSH2"), QStringLiteral("/ACCEPTHOSTKEYS"),
        QStringLiteral("/AUTH"), QStringLiteral("password") };
    appendValue(words, target.host);
    if (portSet(target.port, QStringLiteral("22"))) {
        words << QStringLiteral("/p") << target.port;
    }
    if (!target.user.isEmpty()) {
        words << QStringLiteral("/L") << target.user;
        if (!target.password.isEmpty()) {
            words << QStringLiteral("/PASSWORD") << target.password;
        }
    }
    return { secret(words) };
}

LaunchCommands secureCRTTelnet(const QString& crtPath, const LoginTarget& target)
{
    QStringList words { crtPath, QStringLiteral("/TELNET") };
    appendValue(words, target.host);
    if (portSet(target.port, QStringLiteral("23"))) {
        words << target.port;
    }
    return { secret(words) };
}

LaunchCommands winSCP(const ClientPaths& paths, const QString& scheme, const LoginTarget& target)
{
    QString port = target.port;
    if (port.isEmpty()) {
        port = scheme == QLatin1String("sftp") || scheme == QLatin1String("scp") ? QStringLiteral("22")
                                                                                 : QStringLiteral("21");
    }
    QString url = scheme + QStringLiteral("://");
    if (!target.user.isEmpty() && !target.password.isEmpty()) {
        url += urlPart(target.user) + u':' + urlPart(target.password) + u'@';
    }
    url += target.host + u':' + port;
    return { secret({ paths.winscp, url, QStringLiteral("/newinstance") }) };
}

LaunchCommands mstsc(const LoginTarget& target)
{
    QString address = target.host;
    if (portSet(target.port, QStringLiteral("3389"))) {
        address += u':' + target.port;
    }
    LaunchCommands commands;
    // The credential is stored for the remote-desktop client to find; only a full one is worth storing.
    if (!target.user.isEmpty() && !target.password.isEmpty()) {
        commands.append(secret({ QStringLiteral("cmdkey"), QStringLiteral("/generic:") + address,
            QStringLiteral("/user:") + target.user, QStringLiteral("/pass:") + target.password }));
    }
    commands.append(secret({ QStringLiteral("mstsc"), QStringLiteral("/v:") + address }));
    return commands;
}

LaunchCommands puttySerial(const ClientPaths& paths, const QString& port, const QString& baudRate)
{
    QStringList words { paths.putty, QStringLiteral("-serial") };
    appendValue(words, port);
    // 8 data bits, no parity, 1 stop bit, no flow control.
    words << QStringLiteral("-sercfg") << baudRate + QStringLiteral(",8,n,1,n") << sessionLog
          << paths.puttyLog << logAppend;
    return { secret(words) };
}

LaunchCommands secureCRTSerial(const QString& crtPath, const QString& port, const QString& baudRate)
{
    QStringList words { crtPath, QStringLiteral("/SERIAL") };
    appendValue(words, port);
    words << QStringLiteral("/BAUD");
    appendValue(words, baudRate);
    words << QStringLiteral("/NOXON") << QStringLiteral("/NOCTS");
    return { secret(words) };
}

LaunchCommands puttySshLinux(const ClientPaths& paths, const LoginTarget& target, const QString& passwordFile)
{
    QStringList words { paths.putty, QStringLiteral("-ssh") };
    if (!target.user.isEmpty() && !target.password.isEmpty()) {
        words << QStringLiteral("-l") << target.user;
        if (!passwordFile.isEmpty()) {
            words << QStringLiteral("-pwfile") << passwordFile;
        }
    }
    if (portSet(target.port, QStringLiteral("22"))) {
        words << QStringLiteral("-P") << target.port;
    }
    appendValue(words, target.host);
    words << sessionLog << paths.puttyLog << logAppend;
    return { secret(words) };
}

namespace {

QString rdpAddress(const LoginTarget& target)
{
    QString address = target.host;
    if (portSet(target.port, QStringLiteral("3389"))) {
        address += u':' + target.port;
    }
    return address;
}

} // namespace

LaunchCommands xfreerdp(const LoginTarget& target)
{
    QStringList words { QStringLiteral("xfreerdp"), QStringLiteral("/v:") + rdpAddress(target) };
    if (!target.user.isEmpty()) {
        words << QStringLiteral("/u:") + target.user;
    }
    Command command = secret(words);
    if (!target.user.isEmpty() && !target.password.isEmpty()) {
        // ":force" reads the password alone, before connecting; without it the domain is read first.
        command.arguments << QStringLiteral("/from-stdin:force");
        command.standardInput = target.password.toUtf8() + '\n';
    }
    return { command };
}

LaunchCommands remmina(const LoginTarget& target)
{
    QString url = QStringLiteral("rdp://");
    if (!target.user.isEmpty()) {
        url += urlPart(target.user) + u'@';
    }
    url += rdpAddress(target);
    return { secret({ QStringLiteral("remmina"), QStringLiteral("-c"), url }) };
}

QString transferAddress(const QString& scheme, const LoginTarget& target)
{
    const bool ftp = scheme == QLatin1String("ftp");
    QString port = target.port;
    if (port.isEmpty()) {
        port = ftp ? QStringLiteral("21") : QStringLiteral("22");
    }
    QString url = ftp ? QStringLiteral("ftp://") : QStringLiteral("sftp://");
    if (!target.user.isEmpty()) {
        url += urlPart(target.user) + u'@';
    }
    return url + target.host + u':' + port;
}

LaunchCommands fileZilla(const QString& scheme, const LoginTarget& target)
{
    return { secret({ QStringLiteral("filezilla"), transferAddress(scheme, target) }) };
}

LaunchCommands xdgOpenTransfer(const QString& scheme, const LoginTarget& target)
{
    return { secret({ QStringLiteral("xdg-open"), transferAddress(scheme, target) }) };
}

} // namespace launchforms

UrlOpener urlOpenerFor(const QUrl& url, Os os)
{
    UrlOpener opener;
    switch (os) {
    case Os::Windows:
        opener.shellOpen = true;
        break;
    case Os::Linux:
        opener.command.program = QStringLiteral("xdg-open");
        opener.command.arguments = QStringList { url.toString(QUrl::FullyEncoded) };
        break;
    }
    return opener;
}

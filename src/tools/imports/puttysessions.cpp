#include "tools/imports/puttysessions.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// A session file is a few hundred short lines; anything far larger is not one.
constexpr qsizetype maxSessionFileBytes = 1024 * 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

QString puttySessionName(QByteArrayView escaped, Os os)
{
    QByteArray bytes;
    bytes.reserve(escaped.size());
    for (qsizetype at = 0; at < escaped.size(); ++at) {
        const char c = escaped[at];
        const int high = c == '%' && at + 2 < escaped.size() ? hexValue(escaped[at + 1]) : -1;
        const int low = high >= 0 ? hexValue(escaped[at + 2]) : -1;
        if (low >= 0) {
            bytes += char(high * 16 + low);
            at += 2;
        } else {
            bytes += c;
        }
    }
    switch (os) {
    case Os::Windows:
        return decodeConsoleOutput(bytes, Os::Windows);
    case Os::Linux:
        return QString::fromUtf8(bytes);
    }
    return {};
}

QMap<QString, QString> puttySessionValues(QByteArrayView text)
{
    QMap<QString, QString> values;
    for (QByteArray line : text.toByteArray().split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            values.insert(QString::fromUtf8(line.first(equals)), QString::fromUtf8(line.sliced(equals + 1)));
        }
    }
    return values;
}

LoginImport loginsFromPuttySessions(const QList<PuttySession>& sessions)
{
    LoginImport result;
    if (sessions.size() > maxImportEntries) {
        result.problems << QStringLiteral("会话超过%1个,未导入").arg(maxImportEntries);
        return result;
    }
    for (const PuttySession& session : sessions) {
        if (session.name == u"Default Settings") {
            continue;
        }
        // PuTTY's own default protocol is SSH.
        const QString protocol
            = session.values.value(QStringLiteral("Protocol"), QStringLiteral("ssh")).toUpper();
        if (protocol != u"SSH" && protocol != u"TELNET") {
            result.problems << QStringLiteral("%1: 不支持的协议 %2").arg(session.name, protocol.toLower());
            continue;
        }
        QString host = session.values.value(QStringLiteral("HostName")).trimmed();
        QString user = session.values.value(QStringLiteral("UserName"));
        // PuTTY also takes "user@host" as the host.
        const qsizetype at = host.lastIndexOf(u'@');
        if (at >= 0) {
            if (user.isEmpty()) {
                user = host.first(at);
            }
            host = host.sliced(at + 1);
        }
        if (host.isEmpty()) {
            result.problems << QStringLiteral("%1: 没有主机地址").arg(session.name);
            continue;
        }
        QString port = session.values.value(QStringLiteral("PortNumber"));
        if (port.isEmpty()) {
            port = protocol == u"SSH" ? QStringLiteral("22") : QStringLiteral("23");
        }
        if (!isImportablePort(port)) {
            result.problems << QStringLiteral("%1: 端口错误 (%2)").arg(session.name, port);
            continue;
        }
        result.logins.append({ session.name, protocol, host, port, user });
    }
    return result;
}

QString puttySessionsLocation(Os os, const QString& home)
{
    switch (os) {
    case Os::Windows:
        return QStringLiteral("HKEY_CURRENT_USER\\Software\\SimonTatham\\PuTTY\\Sessions");
    case Os::Linux:
        return QDir(home).filePath(QStringLiteral(".putty/sessions"));
    }
    return {};
}

QList<PuttySession> readPuttySessions(Os os, const QString& location)
{
    QList<PuttySession> sessions;
    switch (os) {
    case Os::Windows: {
        QSettings settings(location, QSettings::NativeFormat);
        for (const QString& key : settings.childGroups()) {
            settings.beginGroup(key);
            PuttySession session { puttySessionName(key.toLatin1(), Os::Windows), {} };
            for (const QString& name : settings.childKeys()) {
                // PortNumber is a number (REG_DWORD), the rest are texts.
                session.values.insert(name, settings.value(name).toString());
            }
            settings.endGroup();
            sessions << session;
        }
        break;
    }
    case Os::Linux: {
        const QDir dir(location);
        for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
            QFile session(dir.filePath(file));
            if (session.size() > maxSessionFileBytes || !session.open(QIODevice::ReadOnly)) {
                continue;
            }
            sessions << PuttySession { puttySessionName(file.toUtf8(), Os::Linux),
                puttySessionValues(session.readAll()) };
        }
        break;
    }
    }
    return sessions;
}

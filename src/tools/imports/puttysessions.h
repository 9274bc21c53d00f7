#pragma once

// PuTTY's saved sessions as saved logins: SSH and Telnet sessions with their host, port and user.
// PuTTY keeps them per user: on Linux one file a session in ~/.putty/sessions, on Windows one
// registry key a session under HKEY_CURRENT_USER\Software\SimonTatham\PuTTY\Sessions. Either way the
// session's name is escaped, "%" and two hex digits a byte.

#include "tools/imports/logins.h"
#include "tools/platform/platform.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>

struct PuttySession {
    QString name; // as the user named it
    QMap<QString, QString> values; // "HostName", "PortNumber", "UserName", "Protocol", ...
};

// The session name behind an escaped one. The bytes are UTF-8 on Linux and in the system's code page
// on Windows.
QString puttySessionName(QByteArrayView escaped, Os os);

// The "Key=Value" lines of a Linux session file.
QMap<QString, QString> puttySessionValues(QByteArrayView text);

// The SSH and Telnet sessions as logins. "Default Settings", PuTTY's template, is no login; a session
// without a host, with another protocol or with a wrong port is named in the problems.
LoginImport loginsFromPuttySessions(const QList<PuttySession>& sessions);

// Where PuTTY keeps the sessions of the user whose home this is: a folder on Linux, a registry key
// on Windows.
QString puttySessionsLocation(Os os, const QString& home);

// The sessions kept there; none when there is no such folder or key. The Windows form reads the
// registry through QSettings, which elsewhere takes the location as an INI file of the same groups.
QList<PuttySession> readPuttySessions(Os os, const QString& location);

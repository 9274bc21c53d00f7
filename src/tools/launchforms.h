#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The command lines that start the login clients, already split into words: every value the user typed
// stays one argument whatever it holds (a blank or a quote in a password must not split it or end it).
// Apart from that the words are those of the clients' documented command lines. The clients take the
// same options on every system (PuTTY for Linux too); what differs is where the bundled ones live.

// A list of commands run one after another; the first word of each is the program.
using LaunchCommands = QList<QStringList>;

// The clients shipped under the working directory and PuTTY's session log.
struct ClientPaths {
    QString putty; // app/putty.exe
    QString puttyLog; // log/putty.log
    QString winscp; // app/WinSCP/WinSCP.exe
};
// separator: "\" for the Windows form, "/" for the Linux one.
ClientPaths clientPaths(QChar separator, const QString& workDir);

// What the user asked to log in to, exactly as typed or stored.
struct LoginTarget {
    QString host;
    QString port;
    QString user;
    QString password;
};

namespace launchforms {

LaunchCommands puttySsh(const ClientPaths& paths, const LoginTarget& target);
LaunchCommands puttyTelnet(const ClientPaths& paths, const LoginTarget& target);
// scheme: "ssh" or "telnet".
LaunchCommands xshell(const QString& xshellPath, const QString& scheme, const LoginTarget& target);
LaunchCommands secureCRTSsh(const QString& crtPath, const LoginTarget& target);
LaunchCommands secureCRTTelnet(const QString& crtPath, const LoginTarget& target);
// scheme: "sftp", "scp" or "ftp".
LaunchCommands winSCP(const ClientPaths& paths, const QString& scheme, const LoginTarget& target);
// cmdkey (only with a user and a password), then mstsc.
LaunchCommands mstsc(const LoginTarget& target);
LaunchCommands puttySerial(const ClientPaths& paths, const QString& port, const QString& baudRate);
LaunchCommands secureCRTSerial(const QString& crtPath, const QString& port, const QString& baudRate);

} // namespace launchforms

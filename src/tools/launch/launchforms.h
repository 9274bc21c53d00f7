#pragma once

// The commands that start the login clients, and how a web address is handed to the system.
//
// Client commands are given as words, so that every value the user typed stays one argument whatever it
// holds (a blank or a quote in a password must not split it or end it); apart from that the words are
// those of the clients' documented command lines. Every one is secret: it can carry a password. The
// clients take the same options on every system (PuTTY for Linux too, so a PuTTY linked to app/putty.exe
// logs in as on Windows); what differs is the separator of the bundled clients' paths.

#include "tools/platform/platform.h"
#include "tools/shell/command.h"

#include <QList>
#include <QString>
#include <QUrl>

// Commands run one after another, each once the one before it has ended with 0.
using LaunchCommands = QList<Command>;

// The clients shipped under the working directory and PuTTY's session log.
struct ClientPaths {
    QString putty; // app/putty.exe
    QString puttyLog; // log/putty.log
    QString winscp; // app/WinSCP/WinSCP.exe
};
// Joined with "\\" on Windows and "/" on Linux.
ClientPaths clientPaths(const QString& workDir, Os os);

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

// The Linux forms of the clients found on the system. No password stands on a command line: PuTTY
// reads it from a file (-pwfile, PuTTY 0.77 and later), xfreerdp from its standard input; FileZilla and
// the desktop's handler get none and ask for it themselves.

// passwordFile: where PuTTY reads the password; empty when it cannot (an older PuTTY), and then it asks
// for the password itself.
LaunchCommands puttySshLinux(
    const ClientPaths& paths, const LoginTarget& target, const QString& passwordFile);
// xfreerdp /v:host[:port] /u:user, the password on its standard input (read before it connects).
LaunchCommands xfreerdp(const LoginTarget& target);
// remmina -c rdp://user@host[:port]: Remmina asks for the password.
LaunchCommands remmina(const LoginTarget& target);
// The file-transfer address, with user, host and port but no password; SCP goes as SFTP, which both
// FileZilla and the desktop's handlers speak.
QString transferAddress(const QString& scheme, const LoginTarget& target);
LaunchCommands fileZilla(const QString& scheme, const LoginTarget& target);
LaunchCommands xdgOpenTransfer(const QString& scheme, const LoginTarget& target);

} // namespace launchforms

// How the system's handler is asked to open a web address: the shell's open verb on Windows
// (native::shellOpen), the desktop's opener xdg-open on Linux.
struct UrlOpener {
    bool shellOpen = false;
    Command command; // when not shellOpen
};
UrlOpener urlOpenerFor(const QUrl& url, Os os);

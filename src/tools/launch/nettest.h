#pragma once

#include "tools/context.h"
#include "tools/launch/launchsettings.h"

#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

// Launchers of the login clients. Each takes the caller's settings (client type and paths, serial line,
// the system whose forms run), returns at once (at the client's start) and reports every
// failure in the error dialog of the given context; nothing on success. The task it returns ends when
// the client has exited and its failure, if any, has been reported: callers that do not wait simply
// drop it. The commands carry passwords, so they are never echoed and no message holds their
// arguments.

// Picks the launcher by protocol ("SSH", "TELNET", "RDP", "SFTP", "SCP", "FTP", "HTTP", "HTTPS") and by
// the configured client type, after checking that the chosen client is configured.
//
// On Linux the clients are those found on the system: PuTTY is app/putty.exe when present, else putty
// on PATH, and reads an SSH password from a private named pipe (-pwfile); remote desktop is xfreerdp
// (the password on its standard input), else remmina; file transfer is FileZilla, else the desktop's
// handler for the sftp:// or ftp:// address, neither given a password. A missing client is named with
// the Debian package to install.
QCoro::Task<void> terminalRun(Context context, LaunchSettings settings, QString protocol, QString host,
    QString port, QString user, QString password);

QCoro::Task<void> puttySshClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password);
QCoro::Task<void> puttyTelnetClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user);
QCoro::Task<void> xshellSSHClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password);
QCoro::Task<void> xshellTelnetClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password);
QCoro::Task<void> secureCRTSSHClient(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password);
QCoro::Task<void> secureCRTTelnetClient(Context context, LaunchSettings settings, QString host, QString port);
// scheme: "sftp", "scp" or "ftp".
QCoro::Task<void> winSCPClient(Context context, LaunchSettings settings, QString scheme, QString host,
    QString port, QString user, QString password);
// Stores the credential with cmdkey when a user and a password are given, then starts mstsc.
QCoro::Task<void> mstscStart(
    Context context, LaunchSettings settings, QString host, QString port, QString user, QString password);

// Why a host or port cannot be handed to a client (a host beginning with "-" or "/" would be read as
// an option; a port must be 1 to 65535 in digits, or empty for the default); none when it can.
std::optional<QString> loginTargetRefusal(const QString& host, const QString& port);

// Serial login on the settings' serial line: picks the launcher by the configured client type.
QCoro::Task<void> serialClient(Context context, LaunchSettings settings);
QCoro::Task<void> puttySerialClient(Context context, LaunchSettings settings);
QCoro::Task<void> secureCRTSerialClient(Context context, LaunchSettings settings);

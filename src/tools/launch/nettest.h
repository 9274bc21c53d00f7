#pragma once

#include "tools/context.h"

#include <QString>

#include <QCoro/QCoroTask>

// Launchers of the login clients. Each returns at once (at the client's start) and reports every
// failure in the error dialog of the given context; nothing on success. The task it returns ends when
// the client has exited and its failure, if any, has been reported: callers that do not wait simply
// drop it. The commands carry passwords, so they are never echoed and no message holds their
// arguments.

// Picks the launcher by protocol ("SSH", "TELNET", "RDP", "SFTP", "SCP", "FTP", "HTTP", "HTTPS") and by
// the configured client type, after checking that the chosen client is configured.
QCoro::Task<void> terminalRun(
    Context context, QString protocol, QString host, QString port, QString user, QString password);

QCoro::Task<void> puttySshClient(Context context, QString host, QString port, QString user, QString password);
QCoro::Task<void> puttyTelnetClient(Context context, QString host, QString port, QString user);
QCoro::Task<void> xshellSSHClient(
    Context context, QString host, QString port, QString user, QString password);
QCoro::Task<void> xshellTelnetClient(
    Context context, QString host, QString port, QString user, QString password);
QCoro::Task<void> secureCRTSSHClient(
    Context context, QString host, QString port, QString user, QString password);
QCoro::Task<void> secureCRTTelnetClient(Context context, QString host, QString port);
// scheme: "sftp", "scp" or "ftp".
QCoro::Task<void> winSCPClient(
    Context context, QString scheme, QString host, QString port, QString user, QString password);
// Stores the credential with cmdkey when a user and a password are given, then starts mstsc.
QCoro::Task<void> mstscStart(Context context, QString host, QString port, QString user, QString password);

// Serial login on the port and baud rate chosen in the TerminalController: picks the launcher by the
// configured client type.
QCoro::Task<void> serialClient(Context context);
QCoro::Task<void> puttySerialClient(Context context);
QCoro::Task<void> secureCRTSerialClient(Context context);

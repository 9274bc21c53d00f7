#pragma once

#include "tools/context.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

// Open a web address on the target in the system's handler (normally the default browser). A host
// typed with its "http://" or "https://" prefix is taken without it. When the address cannot be
// opened the error dialog shows "无法打开" and the address. The task ends once the handler has
// answered; callers need not wait for it.
QCoro::Task<void> openHttpUrl(Context context, QString host, QString port);
QCoro::Task<void> openHttpsUrl(Context context, QString host, QString port);

// The address the openers open: the scheme, the host text less its first "http://" and then its first
// "https://", and the port when one is given (left out when it is the scheme's default). Invalid when
// the port is not a whole number from 0 to 65535 or the host is no host name.
QUrl loginUrl(const QString& scheme, QString host, const QString& port);

// What hands an address to the shell's open verb in the Windows form (native::shellOpen); true when
// the handler took it. Tests put a stand-in in its place, so that nothing opens; an empty function
// brings the shell back.
using ShellOpener = std::function<bool(const QString& address)>;
void setShellOpener(ShellOpener opener);

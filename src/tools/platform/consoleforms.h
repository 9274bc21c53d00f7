#pragma once

// The quick test panel's console commands on each system, and how their output is read.
//
//   Windows: ping <target>                  tracert -d -w 300 <target>     output in GBK
//   Linux:   ping -c 4 <target> (iputils)   traceroute -n -w 0.3 <target>  output in the locale's encoding
//
// Windows ping asks four times by default; iputils ping runs until it is stopped, so the Linux form
// asks for four too. Both trace forms resolve no names and wait at most 300 ms for each answer. The
// Linux tools write their failures (an unknown host) to standard error, where the Windows ones write
// them to standard output, so the Linux forms read both.

#include "tools/platform/platform.h"
#include "tools/shell/command.h"
#include "tools/shell/gbk.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

Command quickPingCommand(const QString& target, Os os);
Command traceRouteCommand(const QString& target, Os os);

// A console command typed in the command bar ("cmd ping <target>", "cmd tracert <target>") in this
// system's form: on Linux "ping" and "tracert" with one target take the forms above; anything else, and
// everything on Windows, runs as typed.
Command typedConsoleCommand(const QString& program, const QStringList& arguments, Os os);

// Decodes a console program's output piece by piece in the system's console encoding: GBK on Windows
// (code page 936), the locale's encoding elsewhere. A character whose bytes arrive in different pieces
// comes out whole with the piece that completes it.
class ConsoleStreamDecoder {
public:
    explicit ConsoleStreamDecoder(Os os);
    QString decode(QByteArrayView chunk);

private:
    Os m_os;
    GbkDecoder m_gbk;
    QStringDecoder m_locale;
};

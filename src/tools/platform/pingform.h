#pragma once

// The two forms of `ping`: the Windows program with its Chinese output, and iputils ping on Linux,
// whose options are translated and whose output (read in the C locale) is rewritten into the Windows
// form line by line. Everything after the start (the ping tool's lines, the scanner's reports) reads
// the one Windows form on both systems.
//
//   Command c = pingCommand(options, os);          // the ping tool
//   Command p = pingProbeCommand(address, os);     // the scanner's probe: two requests, 300 ms
//   PingOutputReader reader(os);                   // bytes as they arrive -> Windows-form text
//   int code = pingExitCode(exitCode, os);         // 0 answered, 1 not, as on Windows
//   PingStatistics s = parsePingStatistics(text);  // the statistics of a Windows-form transcript

#include "tools/platform/platform.h"
#include "tools/shell/command.h"
#include "tools/shell/gbk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the ping tool passes, as typed (texts are empty when not given).
struct PingOptions {
    QString target;
    bool loop = false; // "-t": until stopped
    QString count;
    QString size; // bytes of data
    QString timeout; // reply time-out in milliseconds
    QString ttl;
    bool setSource = false;
    QString source;
    bool noFragment = false;
};

// The Windows argument list: the target; "-t", or "-n" and the count; "-l" size; "-w" time-out;
// "-i" TTL; "-S" and the source whenever it is set (even empty); "-f".
QStringList pingArguments(const PingOptions& options);

// The iputils translation of the same options: a count of 4 unless "-t" or a count is given (as
// Windows pings four times), "-s" size, "-W" the time-out in seconds, "-t" TTL, "-I" source, "-M do",
// then numeric output (-n) with lost replies reported (-O), and the target last.
QStringList iputilsPingArguments(const PingOptions& options);

// The program to start for these options on the given system.
Command pingCommand(const PingOptions& options, Os os);

// The scanner's probe of one address: two requests, 300 ms reply time-out.
Command pingProbeCommand(const QString& address, Os os);

// The exit code in the Windows meaning: 0 when something answered, 1 when nothing did or the ping
// failed (iputils says 2 for its failures, Windows 1). Other codes (a signal) stay as they are.
int pingExitCode(int exitCode, Os os);

// Turns what ping writes into text in the Windows form, piece by piece. On Windows that is the GBK
// output decoded with a split character kept whole; on Linux every complete line of iputils output
// is rewritten (the statistics wait for the line that follows them), so text comes out a line at a
// time, each ending in "\r\n" as on Windows.
class PingOutputReader {
public:
    explicit PingOutputReader(Os os);
    QString read(QByteArrayView bytes);
    // The end of the output: whatever is still held.
    QString finish();

private:
    // The Windows lines for one iputils line (C locale, no line end), each ending in "\r\n"; an error
    // of ping it does not know reads "一般故障。" (once), and any other line without a Windows counterpart
    // (warnings, advice) gives nothing.
    QString translateLine(const QString& line);
    QString statisticsHeader() const;

    Os m_os;
    GbkDecoder m_gbk;
    QByteArray m_partial;
    QString m_address; // the target's IPv4 address, from the first line
    bool m_blankHeld = false; // a blank line that may open the statistics
    bool m_statisticsHeld = false; // "--- ... ping statistics ---", waiting for the counts
    qint64 m_answered = 0;
    qint64 m_timeoutsShown = 0;
    bool m_failureShown = false; // the general failure, said once
};

// What a ping transcript in the Windows form says about its target; "null" for what it does not hold.
struct PingStatistics {
    QString ip = QStringLiteral("null");
    QString sent = QStringLiteral("null");
    QString received = QStringLiteral("null");
    QString minimum = QStringLiteral("null");
    QString maximum = QStringLiteral("null");
    QString average = QStringLiteral("null");
};
PingStatistics parsePingStatistics(const QString& text);

#pragma once

// The quick test panel's work: the command window's command (streamed output, stop), the TCP port
// test, and the checks and logins of the panel's buttons. The windows themselves are widgets
// (page/homepage/nettest.h); the command bar reaches the same operations.

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/launch/launchsettings.h"
#include "tools/platform/clock.h"
#include "tools/platform/platform.h"
#include "tools/shell/command.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Process;

// The state of the command window and of the TCP test window. One instance for the life of the
// process, under "iptest"; "pingtest" rebuilds the command window, "tcptest" the TCP test window.
class TestDataControl : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("iptest");

    explicit TestDataControl(QObject* parent = nullptr);
    ~TestDataControl() override;

    // Everything the command started last has written so far, decoded.
    QString cmdOutput;
    // The TCP port test's result text.
    QString tcpOutput;
    // The process id of the command started last (it stays after the command ended).
    qint64 cmdPid = 0;

    // Starts the program with these arguments directly (no command shell, found along PATH) and
    // follows its standard output; ends when the program does. A program that cannot be started
    // leaves the output empty and is only written to the diagnostic output.
    QCoro::Task<void> cmmdFunc(QString program, QStringList arguments);
    QCoro::Task<void> cmmdFunc(Command command);
    // Ends the command started last when it still runs; does nothing otherwise.
    void stopCmmdFunc();

    // Up to five connections to host and port, 200 ms apart, each line appended to tcpOutput; stops at
    // the first that fails. Signals "tcptest" once, at the end.
    QCoro::Task<void> tcpPingUpdata(QString host, QString port);

    // Where the pauses between probes come from, and which system's console encoding the command
    // output is read in (tests read the Windows form's GBK through the stand-in programs).
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    void setOs(Os os) { m_os = os; }
    Os os() const { return m_os; }

private:
    std::shared_ptr<Clock> m_clock = Clock::system();
    Os m_os = hostOs;
    QPointer<Process> m_command;
    // Counts the commands started, so output of an earlier one never lands in a later one's text.
    quint64 m_run = 0;
};

// One connection attempt: the delay in whole milliseconds (rounded down) from the start of the attempt,
// name resolution included, to the established connection, which is closed at once without sending
// anything; nullopt when the connection failed. No time limit of our own: the system's connection
// time-out applies.
QCoro::Task<std::optional<qint64>> tcpProbe(QString host, quint16 port);

// The port a probe connects to: a whole number from 1 to 65535, written in digits only.
std::optional<quint16> probePort(const QString& text);

// The buttons of the quick test panel, in the panel's order.
enum class QuickButton { Ping, PortTest, Trace, Ssh, RemoteDesktop, Telnet, Sftp, Scp, Ftp, Https, Http };

struct QuickInputs {
    QString target;
    QString port;
    QString user;
    QString password;
};

// The message a button shows instead of running with these inputs (an empty target; for the port
// test also an empty or invalid port), or nullopt when it may run.
std::optional<QString> quickButtonRefusal(QuickButton button, const QuickInputs& inputs);

// The command the ping and trace buttons run on this system.
Command quickButtonCommand(QuickButton button, const QString& target, Os os = hostOs);

// Starts the login of a login button through its launcher, not waited for; the launcher reports its
// own failures. The port goes as typed: the launchers pick the defaults for an empty one.
void startQuickLogin(Context context, LaunchSettings settings, QuickButton button, QuickInputs inputs);

#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/ping.h"
#include "tools/platform/clock.h"
#include "tools/platform/platform.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <memory>

class Process;

// The detection tab's state: the options of the ping tool and of the scanner, their running flags and
// the one output text both write into. One instance for the life of the process.
class NetworktestController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("nettest");
    static const QString helpText;

    explicit NetworktestController(QObject* parent = nullptr);
    ~NetworktestController() override;

    QString outputText = helpText;
    bool pingLoop = false;
    bool pingSetSource = false;
    bool pingNoFragment = false;
    bool pingRunning = false;
    bool scanPing = false;
    bool scanCommonPorts = false;
    bool scanCustomPorts = false;
    bool scanRunning = false;
    bool scanRateEnabled = false;
    QString pingTarget;
    QString pingCount;
    QString pingSize;
    QString pingTimeout;
    QString pingTtl;
    QString pingSource;
    QString scanTarget;
    QString scanEnd;
    QString commonPorts = QStringLiteral("21,22,23,80,443,1080,1433,1521,3306,3389,8080");
    QString customPorts;
    double scanRate = 100;

    // The process id of the running ping, 0 when none.
    qint64 pingPid = 0;

    // Rebuild the ping panel, the scanner panel, the output window.
    void upState();
    void upStatesan();
    void upStateOutPut();

    // "开始" of the ping tool: checks the typed options (target, count, size, time-out, TTL, source;
    // the three flags are the controller's), shows the first refusal in the error dialog, or copies
    // them and starts the run. False when refused.
    bool startPing(Context context, PingOptions typed);
    // The run of the options copied last; ends when ping does. A ping that cannot be started is
    // reported in the error dialog and the tool is idle again.
    QCoro::Task<void> pingTest(Context context);
    // "停止": ends the running ping and says so in the output.
    void stopProcess();

    // Where the timestamps come from, and which system's ping is run (tests run the Windows form
    // through the stand-in program).
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    const std::shared_ptr<Clock>& clock() const { return m_clock; }
    void setPingOs(Os os) { m_pingOs = os; }
    Os pingOs() const { return m_pingOs; }

private:
    void showPingOutput(const QString& piece);
    void pingEnded();

    std::shared_ptr<Clock> m_clock = Clock::system();
    Os m_pingOs = hostOs;
    QPointer<Process> m_ping;
    PingLineHandler m_lines;
};

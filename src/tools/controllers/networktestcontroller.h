#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/ping.h"
#include "tools/platform/clock.h"
#include "tools/platform/platform.h"
#include "tools/scanfinds.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class PingSeries;
class Process;
class ScanDetails;
class ScanWorker;
struct ScanOrder;

// Progress of the running range scan, for the bar under the scanner's rows; shown while active.
struct ScanProgress {
    bool active = false;
    qint64 started = 0;
    qint64 total = 0;
    int rate = 0;
};

// Where the output window stands: the text it shows is the output of this generation up to this
// length. A start of the ping tool or of a scan begins a new generation; everything else appends.
struct OutputMark {
    quint64 generation = 0;
    qsizetype length = -1;
};

// The detection tab's state: the options of the ping tool and of the scanner, their running flags and
// the one output text both write into. One instance for the life of the process.
class NetworktestController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("nettest");
    static const QString helpText;

    explicit NetworktestController(QObject* parent = nullptr);
    ~NetworktestController() override;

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

    // What the output window shows. Written only through the two calls below, so that the window is
    // told what was added.
    const QString& outputText() const { return m_output; }
    void replaceOutput(const QString& text);
    void appendOutput(QStringView text);
    OutputMark outputMark() const { return { m_outputGeneration, m_output.size() }; }
    // What was appended since the mark, or nothing when the text was replaced since.
    std::optional<QStringView> outputSince(const OutputMark& mark) const;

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

    // The replies of the latest ping run, for its graph.
    PingSeries& pingSeries() { return *m_pingSeries; }

    // The scanner (tools/controllers/scancontrol.cpp).
    enum class ScanMethod { Ping, CommonPorts, CustomPorts };
    // Ticking or unticking one method stores it and clears the other two: they exclude each other.
    void tickScanMethod(ScanMethod method, bool checked);
    // "开始" of the scanner with the two address fields and the typed port list: the checks, the first
    // refusal shown in the error dialog; then the worker is started in "range" or "single" mode.
    // False when refused.
    bool startScan(Context context, const QString& start, const QString& end, const QString& portField);
    // The order for the scan fields in mode "single" or "range"; nothing (after the error dialog where
    // there is something to say) when there is nothing to scan. noAddresses tells a range that gave no
    // address (or no library) from a port list that gave no port.
    std::optional<ScanOrder> makeScanOrder(
        const Context& context, const QString& mode, bool* noAddresses = nullptr) const;
    // Starts a worker for the scan fields and hands it the scan order; ends once the order is sent (or
    // nothing is to be sent). The reports then arrive in the output and the finds in scanFinds().
    QCoro::Task<void> startScanWorker(Context context, QString mode);
    // "停止": ends the latest worker at once and says so in the output. Nothing when no scan was started.
    void stopScan();
    // Ends every worker still running (the scanner's panel is taken down).
    void endScanWorkers();
    // The worker of the latest scan, null before the first.
    ScanWorker* scanWorker() const;
    const ScanProgress& scanProgress() const { return m_scanProgress; }
    // What the latest scan found, in the order it came: open ports, pinged addresses with or without
    // an answer.
    const QList<ScanFind>& scanFinds() const { return m_finds; }
    // Finds of a scan not made by this controller's workers (a log read back, tests, benchmarks):
    // the list is emptied, or the finds added and announced at once.
    void clearScanFinds();
    // Writes the latest scan's output and finds into the scan log folder, once per scan, when one is set.
    void keepScanLog();
    void addScanFinds(const QList<ScanFind>& finds);
    // Host names, MAC addresses and vendors of found hosts, looked up when asked for.
    ScanDetails& scanDetails();

Q_SIGNALS:
    // The finds were emptied (a scan starts), or finds were added from this index on.
    void scanFindsReset();
    void scanFindsAdded(qsizetype first);

private:
    void takeScanReport(ScanWorker* scan, const QString& text);
    void takeScanFind(ScanWorker* scan, const ScanFind& find);
    // A burst's reports arrive together: the output window and the table take them all at once, when
    // the event loop next comes round, rather than for each of them.
    void showScanSoon();

    void showPingOutput(const QString& piece);
    void pingEnded();

    std::shared_ptr<Clock> m_clock = Clock::system();
    Os m_pingOs = hostOs;
    QPointer<Process> m_ping;
    PingLineHandler m_lines;
    std::unique_ptr<PingSeries> m_pingSeries;

    QString m_output = helpText;
    quint64 m_outputGeneration = 0;

    QPointer<ScanWorker> m_latestWorker;
    QList<QPointer<ScanWorker>> m_liveWorkers;
    bool m_scanStarted = false;
    ScanProgress m_scanProgress;
    bool m_scanShowPending = false;
    QList<ScanFind> m_finds;
    qsizetype m_findsAnnounced = 0;
    ScanDetails* m_scanDetails = nullptr;
    // The page that started the latest scan (for the scan log's error dialog), and whether that scan's
    // log has been written.
    Context m_scanContext;
    bool m_scanLogged = true;
};

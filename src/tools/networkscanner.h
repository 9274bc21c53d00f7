#pragma once

// The address and port scanner.
//
//   ipListMake / portListMake   the addresses of a range and the ports of a typed list
//   ScanRun                     the throttle and the probes; lives on the worker's thread
//   ScanWorker                  the UI thread's handle on one worker thread
//
// What "开始" and "停止" do to the network test controller is in tools/controllers/scancontrol.h.
//
// Only values cross between the threads: the scan order goes in, report texts, finds (tools/scanfinds.h)
// and the count of probes started come out, all by queued signals. Probes are made one at a time as their
// turn comes, so a scan of 65,536 addresses x 11 ports holds only the probes in flight.

#include "tools/context.h"
#include "tools/platform/clock.h"
#include "tools/platform/pingform.h"
#include "tools/platform/platform.h"
#include "tools/scanfinds.h"
#include "tools/scanlists.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// The one message the UI thread sends the worker.
struct ScanOrder {
    QString method; // "pingscan" or "portscan"
    QStringList addresses;
    QStringList ports; // empty for "pingscan"
    int rate = 100; // probes started per second
};
Q_DECLARE_METATYPE(ScanOrder)

inline const QString scanStartedText = QStringLiteral("开始扫描....");
inline const QString scanDoneText = QStringLiteral("扫描完成....");

// The addresses of a range, as the native library expands it and cleanIpTable cleans it. Throws
// GolibError when the library cannot be used.
QStringList ipListMake(const QString& start, const QString& end);
// A typed port list as parsePortList reads it, with its refusals shown in one error dialog; the ports
// accepted.
QStringList portListMake(const Context& context, const QString& text);

// Seconds a scan still needs once `started` of `total` probes have started at `rate` a second: one
// second for each burst to come, then the two seconds before "扫描完成".
qint64 scanSecondsLeft(qint64 started, qint64 total, int rate);

// One scan's throttle and probes, on the thread that made it (the worker's; tests run it on theirs).
// run() reports "开始扫描....", starts probes (each sends what it finds through found()) in bursts of `rate`
// one second apart, waits 2 seconds after the last start and reports "扫描完成....". Destroying it abandons
// every probe in flight.
class ScanRun : public QObject {
    Q_OBJECT
public:
    using ProbeStarter = std::function<void(ScanRun& run, const QString& address, const QString& port)>;

    ScanRun(ScanOrder order, std::shared_ptr<Clock> clock, Os pingOs, QObject* parent = nullptr);
    ~ScanRun() override;

    // Ends when "扫描完成...." is reported (probes may still be in flight), or at once when the run is
    // destroyed while it waits.
    QCoro::Task<void> run();

    qint64 total() const { return m_total; }
    qint64 started() const { return m_started; }
    int inFlight() const { return m_inFlight; }
    // Whether run() has ended.
    bool throttleDone() const { return m_throttleDone; }

    // Replaces the real probes (tests of the throttle count the starts instead).
    void setProbeStarter(ProbeStarter starter) { m_starter = std::move(starter); }

    // The real probes; each sends its find and ends with probeEnded().
    void startPingProbe(const QString& address);
    void startTcpProbe(const QString& address, const QString& port);

Q_SIGNALS:
    void report(QString text);
    // An open port, or a pinged address with or without an answer.
    void found(ScanFind find);
    // After each burst.
    void progress(qint64 started, qint64 total);
    // The run's throttle has ended and no probe is in flight any more.
    void finished();

private:
    void probeStarted() { ++m_inFlight; }
    void probeEnded();
    void startNext();

    ScanOrder m_order;
    std::shared_ptr<Clock> m_clock;
    Os m_pingOs;
    ProbeStarter m_starter;
    qint64 m_total = 0;
    qint64 m_started = 0;
    int m_inFlight = 0;
    bool m_throttleDone = false;
    // ping, resolved once for the whole scan; empty until the first ping probe.
    std::optional<QString> m_pingPath;
    bool m_pingFailureReported = false;
};

// The worker's end of the thread: it lives there, makes the run when the order arrives and says when
// nothing is left to do.
class ScanWorkerSide : public QObject {
    Q_OBJECT
public:
    ScanWorkerSide(std::shared_ptr<Clock> clock, Os pingOs);

    void receive(ScanOrder order);
    // Drops the run with every probe in flight. The thread ends once the throttle's pending sleep has
    // ended, which then starts nothing more.
    void abort();

Q_SIGNALS:
    // Its first message, from its own thread: it is there, ready for the order.
    void ready();
    void report(QString text);
    void found(ScanFind find);
    void progress(qint64 started, qint64 total);
    void done();

private:
    QCoro::Task<void> drive(QPointer<ScanRun> run);
    void endIfIdle();

    std::shared_ptr<Clock> m_clock;
    Os m_pingOs;
    QPointer<ScanRun> m_run;
    bool m_driving = false;
    bool m_aborted = false;
    bool m_ended = false;
};

// The UI thread's handle on one worker thread. The thread starts with the handle and ends on its own
// once its scan is done and its last probe has ended, or when stopped; the handle then deletes itself.
class ScanWorker : public QObject {
    Q_OBJECT
public:
    ScanWorker(std::shared_ptr<Clock> clock, Os pingOs, QObject* parent = nullptr);
    // Ends the thread and waits for it.
    ~ScanWorker() override;

    // Ends when the worker has said it is ready for its order.
    QCoro::Task<void> ready();
    void send(ScanOrder order);
    // Abandons the scan at once: nothing more is reported, every probe is ended.
    void stop();
    bool stopped() const { return m_stopped; }
    bool isFinished() const;

Q_SIGNALS:
    void report(QString text);
    void found(ScanFind find);
    void progress(qint64 started, qint64 total);
    // The worker's thread has ended.
    void ended();
    // The worker is ready for its order.
    void handshake();
    // To the worker's side, queued. The side is deleted on its own thread as that thread ends, so this
    // thread never touches it after the start: a signal's queued connection is dropped safely when its
    // receiver goes, where a pointer read here could be left dangling mid-call.
    void orderSent(ScanOrder order, QPrivateSignal);
    void abortRequested(QPrivateSignal);

private:
    QThread* m_thread = nullptr;
    bool m_ready = false;
    bool m_stopped = false;
};

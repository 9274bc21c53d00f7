// The scanner over 127.0.0.1-127.0.0.254, loopback only.
//
//   port scan   the 11 common ports of 254 addresses at rate 300 (2,794 probes) from "开始" to
//               "扫描完成", through the worker thread, with the detection tab shown and listeners on
//               two of the ports of every address, so that the UI thread takes a report for each:
//               wall time against the throttle's own ideal, the UI thread's longest stall from the
//               first report on, peak memory
//   ping scan   the same addresses with ping probes at rate 300 (one burst, every ping in flight at
//               once): peak memory above idle for each probe in flight
//   nmap -sT    the same addresses and ports, for scale (when nmap is installed)
//   wide scan   127.0.0.0/16 x the common ports at rate 300 (720,896 probes, 40 minutes) for a few
//               seconds: the list of addresses the UI thread makes first, memory while it runs, the UI
//               thread's longest stall, and how soon "停止" ends the worker

#include "page/networktest.h"
#include "page/networktestpage/output.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/scancontrol.h"
#include "tools/networkscanner.h"
#include "tools/registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString common = QStringLiteral("21,22,23,80,443,1080,1433,1521,3306,3389,8080");

// A figure of /proc/self/status in KiB.
qint64 statusKiB(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// Lets the peak resident size start again from the current one.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("5");
    }
}

// The longest time the UI thread did not come back to its event loop.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            m_clock.restart();
            m_longest = std::max(m_longest, gap);
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

bool spinUntil(const std::function<bool()>& done, int seconds);

// The first report replaces what the output window showed before (a former scan's lines): a cost
// paid once as the scan starts, not while it reports, so the stall figures begin after it.
void waitForFirstReport(NetworktestController* controller);

bool spinUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

OutPutWindow* outputWindow = nullptr;

// The common ports at rate 300, and the resident size before the scan, from which its peak counts.
qint64 commonPortsAtFullRate(NetworktestController* controller)
{
    controller->scanCommonPorts = true;
    controller->scanPing = controller->scanCustomPorts = false;
    controller->scanRate = 300;
    QCoreApplication::processEvents();
    const qint64 idle = statusKiB("VmRSS:");
    resetPeak();
    return idle;
}

void waitForFirstReport(NetworktestController* controller)
{
    // The scan empties the output once its worker is ready; what a former scan left is no report.
    spinUntil([&] { return controller->scanWorker() && controller->scanProgress().active; }, 10);
    spinUntil([&] { return controller->outputText().contains(scanStartedText); }, 10);
    spinUntil([] { return outputWindow->shownText().contains(scanStartedText); }, 10);
}

void portScan(NetworktestController* controller)
{
    // Listeners on 80 and 8080 of every address, so that 508 probes report.
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    for (int host = 1; host <= 254; ++host) {
        for (quint16 port : { quint16(80), quint16(8080) }) {
            auto server = std::make_unique<QTcpServer>();
            if (server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), port)) {
                QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [s = server.get()] {
                    while (QTcpSocket* socket = s->nextPendingConnection()) {
                        socket->deleteLater();
                    }
                });
                listeners.push_back(std::move(server));
            }
        }
    }

    const qint64 idle = commonPortsAtFullRate(controller);
    StallProbe stalls;
    QElapsedTimer clock;
    clock.start();
    controller->startScan(Context(), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.254"), QString());
    // From the worker's first report on.
    waitForFirstReport(controller);
    stalls.start();
    const bool done = spinUntil([&] { return !controller->scanRunning; }, 120);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // Probes still running may report after the end; let them in before the stall figure closes.
    spinUntil([] { return false; }, 1);
    const double stall = stalls.stop();
    const qint64 peak = statusKiB("VmHWM:");

    const qint64 probes = 254 * 11;
    const double ideal = std::ceil(double(probes) / 300) - 1 + 2;
    const qsizetype found = controller->outputText().count(QStringLiteral("端口开放"));
    std::printf(
        "port scan: %lld probes at rate 300, %s in %.3f s; ideal %.0f s; ratio %.4f (target <= 1.05)\n",
        probes, done ? "done" : "NOT DONE", seconds, ideal, seconds / ideal);
    std::printf("port scan: %lld open ports reported (%zu listening); UI thread's longest stall %.2f ms "
                "(target <= 16)\n",
        qlonglong(found), listeners.size(), stall);
    std::printf("port scan: resident %lld KiB idle, peak %lld KiB (+%lld KiB)\n", idle, peak, peak - idle);

    const QString nmap = QStandardPaths::findExecutable(QStringLiteral("nmap"));
    if (nmap.isEmpty()) {
        std::printf("nmap -sT: not installed\n");
        return;
    }
    // nmap runs as a child; the listeners must keep accepting meanwhile, so it is waited for here.
    QProcess process;
    QElapsedTimer nmapClock;
    nmapClock.start();
    process.start(nmap,
        { QStringLiteral("-sT"), QStringLiteral("-n"), QStringLiteral("-Pn"), QStringLiteral("-p"), common,
            QStringLiteral("127.0.0.1-254") });
    spinUntil([&] { return process.state() == QProcess::NotRunning; }, 300);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    std::printf("nmap -sT: same %lld probes in %.3f s, %lld open ports\n", probes,
        double(nmapClock.nsecsElapsed()) / 1e9,
        qlonglong(out.count(
            QRegularExpression(QStringLiteral("^\\d+/tcp\\s+open"), QRegularExpression::MultilineOption))));
}

void wideScan(NetworktestController* controller)
{
    // What the UI thread does before the worker gets the order: the range's 65,536 addresses.
    ipListMake(QStringLiteral("127.0.0.0"), QStringLiteral("127.0.255.255"));
    QElapsedTimer lists;
    lists.start();
    const qsizetype addresses
        = ipListMake(QStringLiteral("127.0.0.0"), QStringLiteral("127.0.255.255")).size();
    std::printf("wide scan: the list of %lld addresses made in %.2f ms on the UI thread\n",
        qlonglong(addresses), double(lists.nsecsElapsed()) / 1e6);

    const qint64 idle = commonPortsAtFullRate(controller);
    StallProbe stalls;
    controller->startScan(Context(), QStringLiteral("127.0.0.0"), QStringLiteral("127.0.255.255"), QString());
    waitForFirstReport(controller);
    stalls.start();
    spinUntil([] { return false; }, 6);
    const qint64 started = controller->scanProgress().started;
    const qint64 total = controller->scanProgress().total;
    const qint64 running = statusKiB("VmHWM:");
    QPointer<ScanWorker> worker = controller->scanWorker();
    QElapsedTimer clock;
    clock.start();
    controller->stopScan();
    const qint64 stopCall = clock.nsecsElapsed();
    spinUntil([&] { return worker.isNull(); }, 10);
    const double ended = double(clock.nsecsElapsed()) / 1e6;
    const double stall = stalls.stop();
    const bool quiet = controller->outputText().endsWith(QStringLiteral("\n扫描停止"));
    std::printf(
        "wide scan: %lld of %lld probes started in 6 s; resident %lld KiB idle, peak %lld KiB (+%lld KiB)\n",
        started, total, idle, running, running - idle);
    std::printf("wide scan: \"停止\" returned in %.3f ms, worker thread gone %.0f ms later, %s; UI thread's "
                "longest stall %.2f ms\n",
        double(stopCall) / 1e6, ended, quiet ? "nothing reported after it" : "LINES AFTER IT", stall);
}

void pingScan()
{
    ScanOrder order;
    order.method = QStringLiteral("pingscan");
    for (int host = 1; host <= 254; ++host) {
        order.addresses << QStringLiteral("127.0.0.%1").arg(host);
    }
    order.rate = 300;
    QCoreApplication::processEvents();
    const qint64 idle = statusKiB("VmRSS:");
    resetPeak();
    ScanRun run(order, Clock::system(), hostOs);
    int peakInFlight = 0;
    int found = 0;
    QObject::connect(&run, &ScanRun::found, [&](const ScanFind& find) { found += find.online ? 1 : 0; });
    bool finished = false;
    QObject::connect(&run, &ScanRun::finished, [&] { finished = true; });
    QTimer sampler;
    QObject::connect(
        &sampler, &QTimer::timeout, [&] { peakInFlight = std::max(peakInFlight, run.inFlight()); });
    sampler.start(5);
    QElapsedTimer clock;
    clock.start();
    auto task = run.run();
    peakInFlight = std::max(peakInFlight, run.inFlight());
    spinUntil([&] { return finished; }, 60);
    const qint64 peak = statusKiB("VmHWM:");
    std::printf("ping scan: 254 ping probes at rate 300 in %.3f s, %d hosts found, at most %d in flight\n",
        double(clock.nsecsElapsed()) / 1e9, found, peakInFlight);
    std::printf(
        "ping scan: resident %lld KiB idle, peak %lld KiB: %.1f KiB per probe in flight (target <= 50)\n",
        idle, peak, double(peak - idle) / std::max(1, peakInFlight));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The native library that expands the range is found under the working directory.
    QDir::setCurrent(QStringLiteral(VARNEK_STAGE_DIR));
    auto page = std::make_unique<NetWorkTest>();
    page->resize(1280, 720);
    page->show();
    auto* controller = Registry::find<NetworktestController>(NetworktestController::tag);
    outputWindow = page->findChild<OutPutWindow*>();
    // Memory first, while the heap holds nothing a former scan freed.
    pingScan();
    portScan(controller);
    wideScan(controller);
    page.reset();
    return 0;
}

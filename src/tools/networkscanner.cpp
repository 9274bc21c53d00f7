#include "tools/networkscanner.h"

#include "tools/golib/golibloader.h"
#include "tools/ping.h"
#include "tools/platform/native.h"
#include "tools/shell/process.h"
#include "tools/tasks.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QTcpSocket>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <algorithm>

using namespace std::chrono_literals;

QStringList ipListMake(const QString& start, const QString& end)
{
    return cleanIpTable(GolibLoader::instance().makeIpTable(start, end));
}

QStringList portListMake(const Context& context, const QString& text)
{
    PortList list = parsePortList(text);
    // One dialog for however many items were refused.
    if (const QString message = portListMessage(list); !message.isEmpty()) {
        reportError(context, message);
    }
    return list.ports;
}

qint64 scanSecondsLeft(qint64 started, qint64 total, int rate)
{
    const qint64 left = std::max<qint64>(0, total - started);
    const qint64 perBurst = std::max(1, rate);
    return (left + perBurst - 1) / perBurst + 2;
}

// --- ScanRun ---------------------------------------------------------------------------------------

ScanRun::ScanRun(ScanOrder order, std::shared_ptr<Clock> clock, Os pingOs, QObject* parent)
    : QObject(parent)
    , m_order(std::move(order))
    , m_clock(std::move(clock))
    , m_pingOs(pingOs)
{
    m_order.rate = std::max(1, m_order.rate);
    const bool ports = m_order.method == QStringLiteral("portscan");
    m_total = qint64(m_order.addresses.size()) * (ports ? m_order.ports.size() : 1);
    m_starter = [ports](ScanRun& run, const QString& address, const QString& port) {
        if (ports) {
            run.startTcpProbe(address, port);
        } else {
            run.startPingProbe(address);
        }
    };
}

ScanRun::~ScanRun() = default;

void ScanRun::startNext()
{
    // Probe n is address n / ports, port n % ports: nothing is built ahead of its turn.
    const bool ports = m_order.method == QStringLiteral("portscan");
    const qint64 perAddress = ports ? m_order.ports.size() : 1;
    const qint64 n = m_started++;
    const QString& address = m_order.addresses.at(qsizetype(n / perAddress));
    const QString port = ports ? m_order.ports.at(qsizetype(n % perAddress)) : QString();
    m_starter(*this, address, port);
}

QCoro::Task<void> ScanRun::run()
{
    QPointer<ScanRun> self(this);
    // Kept here: the run may be gone when a sleep ends.
    const std::shared_ptr<Clock> clock = m_clock;
    Q_EMIT report(scanStartedText);
    while (m_started < m_total) {
        const qint64 burstEnd = std::min(m_total, m_started + m_order.rate);
        while (m_started < burstEnd) {
            startNext();
        }
        Q_EMIT progress(m_started, m_total);
        if (m_started < m_total) {
            co_await clock->sleep(1s);
            if (!self) {
                co_return;
            }
        }
    }
    co_await clock->sleep(2s);
    if (!self) {
        co_return;
    }
    Q_EMIT report(scanDoneText);
    m_throttleDone = true;
    if (m_inFlight == 0) {
        Q_EMIT finished();
    }
}

void ScanRun::probeEnded()
{
    --m_inFlight;
    if (m_inFlight == 0 && m_throttleDone) {
        Q_EMIT finished();
    }
}

void ScanRun::startPingProbe(const QString& address)
{
    Command command = pingProbeCommand(address, m_pingOs);
    if (!m_pingPath) {
        // Looked up once for the whole scan, not for each of its hundreds of probes.
        m_pingPath = command.resolve() ? command.path : QString();
    }
    if (m_pingPath->isEmpty()) {
        if (!m_pingFailureReported) {
            m_pingFailureReported = true;
            Q_EMIT report(QStringLiteral("启动程序出错,error:program not found"));
        }
        return;
    }
    command.path = *m_pingPath;

    probeStarted();
    auto* process = new Process(std::move(command), this);
    auto reader = std::make_shared<PingOutputReader>(m_pingOs);
    auto output = std::make_shared<QString>();
    connect(process, &Process::standardOutput, this,
        [reader, output](const QByteArray& chunk) { *output += reader->read(chunk); });
    connect(process, &Process::finished, this, [this, process, reader, output, address](int exitCode) {
        *output += reader->finish();
        Q_EMIT found(pingProbeFind(address, pingExitCode(exitCode, m_pingOs), *output, m_clock->now()));
        process->deleteLater();
        probeEnded();
    });
    connect(process, &Process::stateChanged, this, [this, process](Process::State state) {
        if (state == Process::State::FailedToStart) {
            if (!m_pingFailureReported) {
                m_pingFailureReported = true;
                Q_EMIT report(QStringLiteral("启动程序出错,error:") + process->errorString());
            }
            process->deleteLater();
            probeEnded();
        }
    });
    // The start is followed through the signals above; its task ends on its own.
    startDetached(process->start(), "ping probe");
}

void ScanRun::startTcpProbe(const QString& address, const QString& port)
{
    probeStarted();
    auto* socket = new QTcpSocket(this);
    QElapsedTimer timer;
    timer.start();
    const auto done = [this, socket] {
        // Whatever the socket signals next belongs to no probe.
        socket->disconnect(this);
        socket->deleteLater();
        probeEnded();
    };
    connect(socket, &QTcpSocket::connected, this, [this, socket, timer, address, port, done] {
        const qint64 milliseconds = timer.elapsed();
        // Closed at once: only whether it connects is asked.
        socket->abort();
        ScanFind find;
        find.address = address;
        find.port = port;
        find.latency = milliseconds;
        find.found = m_clock->now();
        Q_EMIT found(find);
        done();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [done] { done(); });
    socket->connectToHost(address, quint16(port.toUInt()));
}

// --- the worker thread -----------------------------------------------------------------------------

ScanWorkerSide::ScanWorkerSide(std::shared_ptr<Clock> clock, Os pingOs)
    : m_clock(std::move(clock))
    , m_pingOs(pingOs)
{
}

void ScanWorkerSide::receive(ScanOrder order)
{
    if (m_run || m_aborted) {
        return;
    }
    m_run = new ScanRun(std::move(order), m_clock, m_pingOs, this);
    connect(m_run, &ScanRun::report, this, &ScanWorkerSide::report);
    connect(m_run, &ScanRun::found, this, &ScanWorkerSide::found);
    connect(m_run, &ScanRun::progress, this, &ScanWorkerSide::progress);
    connect(m_run, &ScanRun::finished, this, &ScanWorkerSide::endIfIdle);
    m_driving = true;
    startDetached(drive(m_run), "scan");
}

void ScanWorkerSide::abort()
{
    m_aborted = true;
    delete m_run;
    endIfIdle();
}

QCoro::Task<void> ScanWorkerSide::drive(QPointer<ScanRun> run)
{
    QPointer<ScanWorkerSide> self(this);
    co_await run->run();
    if (self) {
        m_driving = false;
        endIfIdle();
    }
}

void ScanWorkerSide::endIfIdle()
{
    if (m_driving || m_ended) {
        return;
    }
    if (m_aborted || !m_run || (m_run->throttleDone() && m_run->inFlight() == 0)) {
        m_ended = true;
        Q_EMIT done();
    }
}

ScanWorker::ScanWorker(std::shared_ptr<Clock> clock, Os pingOs, QObject* parent)
    : QObject(parent)
    , m_thread(new QThread(this))
{
    qRegisterMetaType<ScanOrder>();
    qRegisterMetaType<ScanFind>();
    // Each TCP probe holds a descriptor until its connection ends, and one to a host that does not
    // answer ends only at the system's time-out (about two minutes): at hundreds of probes a second a
    // range scan holds tens of thousands, far above the usual soft limit of 1,024. A probe that finds
    // no descriptor fails at once, and an open port behind it would go unreported.
    native::raiseOpenFileLimit();
    m_thread->setObjectName(QStringLiteral("scan worker"));
    auto* side = new ScanWorkerSide(std::move(clock), pingOs);
    side->moveToThread(m_thread);
    // Only values cross: the reports come back as queued signals, their texts copied.
    connect(side, &ScanWorkerSide::report, this, [this](const QString& text) {
        if (!m_stopped) {
            Q_EMIT report(text);
        }
    });
    // Reports and finds come through one queue, in the order the worker sent them.
    connect(side, &ScanWorkerSide::found, this, [this](const ScanFind& find) {
        if (!m_stopped) {
            Q_EMIT found(find);
        }
    });
    connect(side, &ScanWorkerSide::progress, this, [this](qint64 started, qint64 total) {
        if (!m_stopped) {
            Q_EMIT progress(started, total);
        }
    });
    connect(side, &ScanWorkerSide::done, m_thread, &QThread::quit);
    // The side and what it still holds go on the worker's own thread, as the thread ends.
    connect(m_thread, &QThread::finished, side, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, this, [this] {
        Q_EMIT ended();
        deleteLater();
    });
    connect(
        m_thread, &QThread::started, side, [side] { Q_EMIT side->ready(); }, Qt::DirectConnection);
    connect(side, &ScanWorkerSide::ready, this, [this] {
        m_ready = true;
        Q_EMIT handshake();
    });
    connect(this, &ScanWorker::orderSent, side, &ScanWorkerSide::receive);
    connect(this, &ScanWorker::abortRequested, side, &ScanWorkerSide::abort);
    m_thread->start();
}

ScanWorker::~ScanWorker()
{
    m_stopped = true;
    // Whatever the side still reports is dropped with this object's queued events.
    Q_EMIT abortRequested(QPrivateSignal());
    m_thread->quit();
    m_thread->wait();
}

QCoro::Task<void> ScanWorker::ready()
{
    QPointer<ScanWorker> self(this);
    if (!m_ready) {
        co_await qCoro(this, &ScanWorker::handshake);
    }
}

void ScanWorker::send(ScanOrder order)
{
    if (m_stopped) {
        return;
    }
    Q_EMIT orderSent(std::move(order), QPrivateSignal());
}

void ScanWorker::stop()
{
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    Q_EMIT abortRequested(QPrivateSignal());
}

bool ScanWorker::isFinished() const
{
    return m_thread->isFinished();
}

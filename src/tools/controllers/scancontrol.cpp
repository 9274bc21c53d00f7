#include "tools/controllers/scancontrol.h"
#include "tools/desktop/logcategories.h"

#include "tools/controllers/configcontroller.h"
#include "tools/golib/golibloader.h"
#include "tools/ipcheck.h"
#include "tools/registry.h"
#include "tools/scandetails.h"
#include "tools/scanfinds.h"
#include "tools/scanlog.h"
#include "tools/tasks.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

void NetworktestController::tickScanMethod(ScanMethod method, bool checked)
{
    scanPing = method == ScanMethod::Ping && checked;
    scanCommonPorts = method == ScanMethod::CommonPorts && checked;
    scanCustomPorts = method == ScanMethod::CustomPorts && checked;
    upStatesan();
}

ScanWorker* NetworktestController::scanWorker() const
{
    return m_latestWorker;
}

ScanDetails& NetworktestController::scanDetails()
{
    if (!m_scanDetails) {
        m_scanDetails = new ScanDetails(this);
    }
    return *m_scanDetails;
}

bool NetworktestController::startScan(
    Context context, const QString& start, const QString& end, const QString& portField)
{
    if (!scanPing && !scanCommonPorts && !scanCustomPorts) {
        reportError(context, QStringLiteral("请选择扫描方式!"));
        return false;
    }
    if (start.isEmpty()) {
        reportError(context, QStringLiteral("目标地址不能为空!"));
        return false;
    }
    scanTarget = start;
    if (scanCustomPorts) {
        customPorts = portField;
    }
    if (!end.isEmpty() && isIPv4Address(start) && start != end) {
        bool reversed = false;
        try {
            reversed = GolibLoader::instance().ipCompare(start, end) == QStringLiteral("true");
        } catch (const GolibError& error) {
            reportError(context, QStringLiteral("加载网络库出错,error:") + error.message());
            return false;
        }
        if (reversed) {
            reportError(context, QStringLiteral("开始地址不能大于结束地址!"));
            return false;
        }
        scanRunning = true;
        scanEnd = end;
        upStatesan();
        qCInfo(lcScan, "range scan started");
        startDetached(startScanWorker(context, QStringLiteral("range")), "scan");
        return true;
    }
    qCInfo(lcScan, "single-address scan started");
    startDetached(startScanWorker(context, QStringLiteral("single")), "scan");
    return true;
}

std::optional<ScanOrder> NetworktestController::makeScanOrder(
    const Context& context, const QString& mode, bool* noAddresses) const
{
    ScanOrder order;
    if (mode == QStringLiteral("range")) {
        try {
            order.addresses = ipListMake(scanTarget, scanEnd);
        } catch (const GolibError& error) {
            reportError(context, QStringLiteral("加载网络库出错,error:") + error.message());
            if (noAddresses) {
                *noAddresses = true;
            }
            return std::nullopt;
        }
        // The library gives nothing for an end that is no address, and for a range wider than it
        // expands; a scan of nothing would end without a word.
        if (order.addresses.isEmpty()) {
            reportError(context, QStringLiteral("地址范围错误或超过65536个地址!"));
            if (noAddresses) {
                *noAddresses = true;
            }
            return std::nullopt;
        }
    } else {
        order.addresses = QStringList { scanTarget };
    }
    if (scanCommonPorts) {
        order.method = QStringLiteral("portscan");
        order.ports = commonPorts.split(u',');
    } else if (scanCustomPorts) {
        order.method = QStringLiteral("portscan");
        order.ports = portListMake(context, customPorts);
        if (order.ports.isEmpty()) {
            return std::nullopt;
        }
    } else {
        order.method = QStringLiteral("pingscan");
    }
    order.rate = std::clamp(int(std::lround(scanRate)), 1, 300);
    return order;
}

QCoro::Task<void> NetworktestController::startScanWorker(Context context, QString mode)
{
    QPointer<NetworktestController> self(this);
    QPointer<ScanWorker> worker = new ScanWorker(clock(), pingOs());
    m_liveWorkers.removeAll(nullptr);
    m_liveWorkers.append(worker);
    m_latestWorker = worker;
    m_scanStarted = true;
    m_scanProgress = {};
    m_scanContext = context;
    m_scanLogged = false;

    co_await worker->ready();
    if (!self || !worker || worker->stopped()) {
        co_return;
    }

    replaceOutput(QString());
    clearScanFinds();
    const bool range = mode == QStringLiteral("range");
    bool noAddresses = false;
    std::optional<ScanOrder> made = makeScanOrder(context, mode, &noAddresses);
    if (!made) {
        // Nothing to scan: the worker has no order to wait for. A range that gave no address has
        // not started; a port list that gave no port leaves the scan to be stopped by hand.
        worker->stop();
        if (noAddresses) {
            scanRunning = false;
            upStatesan();
        }
        co_return;
    }
    ScanOrder order = std::move(*made);

    ScanWorker* scan = worker;
    connect(
        scan, &ScanWorker::report, this, [this, scan](const QString& text) { takeScanReport(scan, text); });
    connect(scan, &ScanWorker::found, this, [this, scan](const ScanFind& find) { takeScanFind(scan, find); });
    if (range) {
        const qint64 total = qint64(order.addresses.size())
            * (order.method == QStringLiteral("portscan") ? order.ports.size() : 1);
        m_scanProgress = { true, 0, total, order.rate };
        connect(scan, &ScanWorker::progress, this, [this, scan](qint64 started, qint64 all) {
            if (m_latestWorker == scan && m_scanProgress.active) {
                m_scanProgress.started = started;
                m_scanProgress.total = all;
                upStatesan();
            }
        });
        upStatesan();
    }
    scan->send(std::move(order));
}

void NetworktestController::takeScanReport(ScanWorker* scan, const QString& text)
{
    appendOutput(QStringLiteral("\n") + text + QStringLiteral(".."));
    showScanSoon();
    // An earlier scan that ends while a later one runs says nothing about the later one.
    if (text.contains(QStringLiteral("扫描完成")) && m_latestWorker == scan) {
        scanRunning = false;
        m_scanProgress = {};
        upStatesan();
        keepScanLog();
    }
}

void NetworktestController::takeScanFind(ScanWorker* scan, const ScanFind& find)
{
    // Every scan still running writes into the output, as before; the list holds the latest scan's.
    if (find.online) {
        appendOutput(QStringLiteral("\n") + scanFindText(find) + QStringLiteral(".."));
    }
    if (m_latestWorker == scan) {
        m_finds.append(find);
    }
    showScanSoon();
}

void NetworktestController::clearScanFinds()
{
    m_finds.clear();
    m_findsAnnounced = 0;
    if (m_scanDetails) {
        m_scanDetails->clear();
    }
    Q_EMIT scanFindsReset();
}

void NetworktestController::addScanFinds(const QList<ScanFind>& finds)
{
    if (finds.isEmpty()) {
        return;
    }
    m_finds += finds;
    const qsizetype first = m_findsAnnounced;
    m_findsAnnounced = m_finds.size();
    Q_EMIT scanFindsAdded(first);
}

void NetworktestController::showScanSoon()
{
    if (m_scanShowPending) {
        return;
    }
    m_scanShowPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scanShowPending = false;
        upStateOutPut();
        if (m_findsAnnounced < m_finds.size()) {
            const qsizetype first = m_findsAnnounced;
            m_findsAnnounced = m_finds.size();
            Q_EMIT scanFindsAdded(first);
        }
    });
}

void NetworktestController::stopScan()
{
    if (!m_scanStarted) {
        return;
    }
    if (m_latestWorker) {
        m_latestWorker->stop();
    }
    m_scanProgress = {};
    appendOutput(QStringLiteral("\n扫描停止"));
    scanRunning = false;
    upStatesan();
    upStateOutPut();
    keepScanLog();
}

void NetworktestController::keepScanLog()
{
    if (m_scanLogged) {
        return;
    }
    m_scanLogged = true;
    const auto* config = Registry::tryFind<ConfigController>(ConfigController::tag);
    const QString folder
        = config ? config->configData.value(ConfigController::scanLogPathKey).toString() : QString();
    if (folder.isEmpty()) {
        return;
    }
    const QByteArray csv = m_finds.isEmpty()
        ? QByteArray()
        : scanFindsCsv(m_finds, m_scanDetails ? m_scanDetails->all() : HostDetailsMap());
    // A folder that cannot take the files is said once for this scan; the scan itself is over already.
    const QString problem = writeScanLog(folder, clock()->now(), outputText(), csv);
    if (!problem.isEmpty()) {
        qCWarning(lcScan, "scan log not written");
        reportError(m_scanContext, problem);
    }
}

void NetworktestController::endScanWorkers()
{
    for (const QPointer<ScanWorker>& worker : std::as_const(m_liveWorkers)) {
        delete worker.data();
    }
    m_liveWorkers.clear();
    m_latestWorker = nullptr;
    m_scanStarted = false;
    m_scanProgress = {};
}

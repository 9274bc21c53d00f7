#include "tools/controllers/scancontrol.h"
#include "tools/desktop/logcategories.h"

#include "tools/controllers/networktestcontroller.h"
#include "tools/golib/golibloader.h"
#include "tools/ipcheck.h"
#include "tools/tasks.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QPointer<ScanWorker> latestWorker;
QList<QPointer<ScanWorker>> liveWorkers;
bool scanStarted = false;
ScanProgress progressState;

// A burst's reports arrive together: the output window shows them all at once, when the event loop
// next comes round, rather than redrawing for each of them.
void showOutputSoon(NetworktestController* controller)
{
    static QPointer<NetworktestController> pending;
    if (pending == controller) {
        return;
    }
    pending = controller;
    QTimer::singleShot(0, controller, [controller] {
        pending = nullptr;
        controller->upStateOutPut();
    });
}

} // namespace

const ScanProgress& scanProgress()
{
    return progressState;
}

ScanWorker* scanWorker()
{
    return latestWorker;
}

bool startScan(Context context, NetworktestController& controller, const QString& start, const QString& end,
    const QString& portField)
{
    if (!controller.scanPing && !controller.scanCommonPorts && !controller.scanCustomPorts) {
        reportError(context, QStringLiteral("请选择扫描方式!"));
        return false;
    }
    if (start.isEmpty()) {
        reportError(context, QStringLiteral("目标地址不能为空!"));
        return false;
    }
    controller.scanTarget = start;
    if (controller.scanCustomPorts) {
        controller.customPorts = portField;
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
        controller.scanRunning = true;
        controller.scanEnd = end;
        controller.upStatesan();
        qCInfo(lcScan, "range scan started");
        startDetached(startScanWorker(context, controller, QStringLiteral("range")), "scan");
        return true;
    }
    qCInfo(lcScan, "single-address scan started");
    startDetached(startScanWorker(context, controller, QStringLiteral("single")), "scan");
    return true;
}

std::optional<ScanOrder> makeScanOrder(
    const Context& context, const NetworktestController& controller, const QString& mode, bool* noAddresses)
{
    ScanOrder order;
    if (mode == QStringLiteral("range")) {
        try {
            order.addresses = ipListMake(controller.scanTarget, controller.scanEnd);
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
        order.addresses = QStringList { controller.scanTarget };
    }
    if (controller.scanCommonPorts) {
        order.method = QStringLiteral("portscan");
        order.ports = controller.commonPorts.split(u',');
    } else if (controller.scanCustomPorts) {
        order.method = QStringLiteral("portscan");
        order.ports = portListMake(context, controller.customPorts);
        if (order.ports.isEmpty()) {
            return std::nullopt;
        }
    } else {
        order.method = QStringLiteral("pingscan");
    }
    order.rate = std::clamp(int(std::lround(controller.scanRate)), 1, 300);
    return order;
}

QCoro::Task<void> startScanWorker(Context context, NetworktestController& controllerRef, QString mode)
{
    QPointer<NetworktestController> controller(&controllerRef);
    QPointer<ScanWorker> worker = new ScanWorker(controller->clock(), controller->pingOs());
    liveWorkers.removeAll(nullptr);
    liveWorkers.append(worker);
    latestWorker = worker;
    scanStarted = true;
    progressState = {};

    co_await worker->ready();
    if (!controller || !worker || worker->stopped()) {
        co_return;
    }

    controller->outputText = QString();
    const bool range = mode == QStringLiteral("range");
    bool noAddresses = false;
    std::optional<ScanOrder> made = makeScanOrder(context, *controller, mode, &noAddresses);
    if (!made) {
        // Nothing to scan: the worker has no order to wait for. A range that gave no address has
        // not started; a port list that gave no port leaves the scan to be stopped by hand.
        worker->stop();
        if (noAddresses) {
            controller->scanRunning = false;
            controller->upStatesan();
        }
        co_return;
    }
    ScanOrder order = std::move(*made);

    NetworktestController* target = controller;
    ScanWorker* scan = worker;
    QObject::connect(scan, &ScanWorker::report, target, [target, scan](const QString& text) {
        target->outputText += QStringLiteral("\n") + text + QStringLiteral("..");
        showOutputSoon(target);
        // An earlier scan that ends while a later one runs says nothing about the later one.
        if (text.contains(QStringLiteral("扫描完成")) && latestWorker == scan) {
            target->scanRunning = false;
            progressState = {};
            target->upStatesan();
        }
    });
    if (range) {
        const qint64 total = qint64(order.addresses.size())
            * (order.method == QStringLiteral("portscan") ? order.ports.size() : 1);
        progressState = { true, 0, total, order.rate };
        QObject::connect(scan, &ScanWorker::progress, target, [target, scan](qint64 started, qint64 all) {
            if (latestWorker == scan && progressState.active) {
                progressState.started = started;
                progressState.total = all;
                target->upStatesan();
            }
        });
        target->upStatesan();
    }
    scan->send(std::move(order));
}

void stopScan(NetworktestController& controller)
{
    if (!scanStarted) {
        return;
    }
    if (latestWorker) {
        latestWorker->stop();
    }
    progressState = {};
    controller.outputText += QStringLiteral("\n扫描停止");
    controller.scanRunning = false;
    controller.upStatesan();
    controller.upStateOutPut();
}

void endScanWorkers()
{
    for (const QPointer<ScanWorker>& worker : std::as_const(liveWorkers)) {
        delete worker.data();
    }
    liveWorkers.clear();
    latestWorker = nullptr;
    scanStarted = false;
    progressState = {};
}

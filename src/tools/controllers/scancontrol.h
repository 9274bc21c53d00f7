#pragma once

// The scanner's "开始" and "停止" on the network test controller: the checks, the scan order made from
// the controller's scan fields, the worker that runs it (tools/networkscanner.h) and its reports in the
// controller's output.
//
//   startScan         "开始": the checks, then startScanWorker in "range" or "single" mode
//   startScanWorker   a new worker thread, the handshake, the scan order, the reports
//   stopScan          "停止": ends the latest worker at once

#include "tools/context.h"
#include "tools/networkscanner.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class NetworktestController;

// Progress of the running range scan, for the bar under the scanner's rows; shown while active.
struct ScanProgress {
    bool active = false;
    qint64 started = 0;
    qint64 total = 0;
    int rate = 0;
};
const ScanProgress& scanProgress();

// "开始" of the scanner with the two address fields and the typed port list: the checks, the first
// refusal shown in the error dialog; then the worker is started in "range" or "single" mode.
// False when refused.
bool startScan(Context context, NetworktestController& controller, const QString& start, const QString& end,
    const QString& portField);
// The order for the controller's scan fields in mode "single" or "range"; nothing (after the error
// dialog where there is something to say) when there is nothing to scan. noAddresses tells a range
// that gave no address (or no library) from a port list that gave no port.
std::optional<ScanOrder> makeScanOrder(const Context& context, const NetworktestController& controller,
    const QString& mode, bool* noAddresses = nullptr);
// Starts a worker for the controller's scan fields and hands it the scan order; ends once the order
// is sent (or nothing is to be sent). The reports then arrive in the controller's output.
QCoro::Task<void> startScanWorker(Context context, NetworktestController& controller, QString mode);
// "停止": ends the latest worker at once and says so in the output. Nothing when no scan was started.
void stopScan(NetworktestController& controller);
// Ends every worker still running (the scanner's panel is taken down).
void endScanWorkers();
// The worker of the latest scan, null before the first.
ScanWorker* scanWorker();

#pragma once

// The scanner's "开始" and "停止" are the network test controller's (tools/controllers/
// networktestcontroller.h, defined in scancontrol.cpp): the checks, the scan order made from the
// controller's scan fields, the worker that runs it (tools/networkscanner.h), its reports in the
// controller's output and its finds in the controller's list.
//
//   startScan         "开始": the checks, then startScanWorker in "range" or "single" mode
//   startScanWorker   a new worker thread, the handshake, the scan order, the reports and finds
//   stopScan          "停止": ends the latest worker at once

#include "tools/controllers/networktestcontroller.h"
#include "tools/networkscanner.h"

#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include "residentmemory.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <type_traits>


// Runs the registered benchmarks inside an application object: a QCoreApplication for those that need
// an event loop, a QApplication (offscreen unless a platform is chosen) for those that need widgets.
// `prepare`, when given, sets the application up before the benchmarks run.
template <typename App> int runBenchmarks(int argc, char** argv, std::function<void(App&)> prepare = {})
{
    if constexpr (std::is_same_v<App, QApplication>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    App app(argc, argv);
    if (prepare) {
        prepare(app);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

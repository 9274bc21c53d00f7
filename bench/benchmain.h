#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>
#include <type_traits>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>

// This process's resident memory (its working set), in KiB.
inline long residentKiB()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        return 0;
    }
    return long(counters.WorkingSetSize / 1024);
}
#else
// This process's resident memory, in KiB.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}
#endif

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

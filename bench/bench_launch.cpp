// How long a login launcher takes from its call to a running client: the runner is set up, the
// bundled client's path made, the program started; the stand-in client notes its start in a file the
// moment it runs. The target is a loopback address and the stand-in sends nothing anywhere.

#include "benchmain.h"
#include "tools/launch/nettest.h"
#include "tools/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifndef VARNEK_FAKEPROG
#define VARNEK_FAKEPROG ""
#endif

namespace {

void BM_LaunchUntilClientRuns(benchmark::State& state)
{
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("app"));
    QDir(work.path()).mkpath(QStringLiteral("log"));
    if (!QFile::link(QStringLiteral(VARNEK_FAKEPROG), work.filePath(QStringLiteral("app/putty.exe")))) {
        state.SkipWithError("the stand-in client is not built");
        return;
    }
    findPath(work.path());
    const QString record = work.filePath(QStringLiteral("started.jsonl"));
    qputenv("FAKE_RECORD_FILE", QDir::toNativeSeparators(record).toLocal8Bit());

    // The product's form (the Linux one first asks PuTTY its version).
    LaunchSettings windowsForms;
    windowsForms.os = Os::Windows;
    double callNs = 0;
    for (auto _ : state) {
        QFile::remove(record);
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<void> launch = puttySshClient(Context(), windowsForms, QStringLiteral("127.0.0.1"),
            QString(), QStringLiteral("admin"), QStringLiteral("VarnekTestSecret-bench"));
        callNs += double(timer.nsecsElapsed());
        while (!QFileInfo::exists(record)) {
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The client's exit ends the launch; not part of the start.
        while (!launch.isReady()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    state.counters["call_returns_us"] = benchmark::Counter(callNs / 1e3 / double(state.iterations()));
    qunsetenv("FAKE_RECORD_FILE");
}
BENCHMARK(BM_LaunchUntilClientRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}

// How fast the process layer starts short programs (a scan's probes come in bursts of up to 300 a
// second), and what the program lookup and the GBK decoding cost.

#include "benchmain.h"
#include "tools/shell/gbk.h"
#include "tools/shell/process.h"

#include <QEventLoop>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A burst of short programs started together, as a scan starts its probes; the time ends when the
// last has exited.
void runBurst(benchmark::State& state, bool resolveOnce)
{
    const int burst = int(state.range(0));
    Command command;
    command.program = QStringLiteral("true");
    if (resolveOnce && !command.resolve()) {
        state.SkipWithError("no true program on PATH");
        return;
    }
    for (auto _ : state) {
        QEventLoop loop;
        int running = burst;
        std::vector<std::unique_ptr<Process>> processes;
        std::vector<QCoro::Task<bool>> starts;
        processes.reserve(size_t(burst));
        for (int i = 0; i < burst; ++i) {
            processes.push_back(std::make_unique<Process>(command));
            QObject::connect(processes.back().get(), &Process::finished, &loop, [&] {
                if (--running == 0) {
                    loop.quit();
                }
            });
            starts.push_back(processes.back()->start());
        }
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetItemsProcessed(state.iterations() * burst);
}

void BM_BurstResolvedOnce(benchmark::State& state)
{
    runBurst(state, true);
}
BENCHMARK(BM_BurstResolvedOnce)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BurstLookedUpEachStart(benchmark::State& state)
{
    runBurst(state, false);
}
BENCHMARK(BM_BurstLookedUpEachStart)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindProgram(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(findProgram(QStringLiteral("ping")));
    }
}
BENCHMARK(BM_FindProgram);

void BM_GbkDecodeInPieces(benchmark::State& state)
{
    QStringEncoder encoder("GBK");
    QByteArray bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += encoder.encode(QStringLiteral("来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"));
    }
    const qsizetype piece = state.range(0);
    for (auto _ : state) {
        GbkDecoder decoder;
        qsizetype length = 0;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            length += decoder.decode(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at))).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_GbkDecodeInPieces)->Arg(7)->Arg(4096);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}

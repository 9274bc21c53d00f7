// The output window under a long run: one more line (a ping reply, a scan report) shown at the end of
// an output that already holds many, the way ping -t fills it over a day (86,400 lines) or a range
// scan of 127.0.0.0/16 (65,536 hosts). The cost of one line must not grow with the lines before it.

#include "benchmain.h"
#include "page/networktestpage/output.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/registry.h"

#include <benchmark/benchmark.h>

namespace {

const QString line
    = QStringLiteral("2026-01-01 09:00:00  来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n");

void BM_AppendLine(benchmark::State& state)
{
    Registry::clear();
    auto* controller = Registry::put<NetworktestController>(NetworktestController::tag);
    controller->replaceOutput(QStringLiteral("开始时间： "));
    for (qint64 i = 0; i < state.range(0); ++i) {
        controller->appendOutput(line);
    }
    auto window = std::make_unique<OutPutWindow>();
    window->resize(600, 640);
    window->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        controller->appendOutput(line);
        controller->upStateOutPut();
    }
    state.SetItemsProcessed(state.iterations());
    window.reset();
    Registry::clear();
}
BENCHMARK(BM_AppendLine)->Arg(1000)->Arg(20000)->Arg(86400)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}

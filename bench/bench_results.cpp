// The scan results table and the ping graph under their largest loads: the finds of a scan of
// 127.0.0.0/16 (65,536 hosts) arriving batch by batch into a table that is shown (and sorted), the
// first showing of that table, a sort by a click on a heading, and one more reply drawn in a graph
// that already holds a day of them (86,400). Each figure is one stall of the UI thread: an update
// shown within a frame (16 ms) does not stall it.

#include "benchmain.h"
#include "page/networktestpage/pinggraph.h"
#include "page/networktestpage/scanresults.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/scanresults.h"
#include "tools/pingseries.h"
#include "tools/registry.h"
#include "tools/scandetails.h"

#include <QElapsedTimer>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr int hosts = 65536;

NetworktestController* freshController()
{
    Registry::clear();
    auto* controller = Registry::put<NetworktestController>(NetworktestController::tag);
    // Names from a table of the benchmark's own: no lookup leaves the machine.
    controller->scanDetails().setNameLookup(
        [](const QString& address) { return address + QStringLiteral(".test"); });
    controller->scanDetails().setNeighbourRead([] { return NeighbourTable(); });
    return controller;
}

// Finds in the order a ping scan of 127.0.0.0/16 delivers them: each burst's answers come back
// shuffled, every tenth host does not answer.
const QList<ScanFind>& scanFinds()
{
    static const QList<ScanFind> made = [] {
        QList<ScanFind> finds;
        finds.reserve(hosts);
        // In UTC: a local time asks the C library for the time zone at every step, which is the making of
        // the list, not what is measured.
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < hosts; ++i) {
            const int host = (i / 300) * 300 + (i % 300 * 7919) % 300;
            ScanFind find;
            find.address = QStringLiteral("127.0.%1.%2").arg((host >> 8) & 255).arg(host & 255);
            find.online = host % 10 != 0;
            find.latency = find.online ? host % 17 : -1;
            find.sent = QStringLiteral("2");
            find.received = QStringLiteral("2");
            find.found = start.addMSecs(i * 3);
            finds << find;
        }
        return finds;
    }();
    return made;
}

// CPU time of the calling thread, in milliseconds: what the UI thread itself spent, apart from the
// time a loaded machine gave to others.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void show(QWidget& widget)
{
    widget.resize(584, 584);
    widget.show();
    QCoreApplication::processEvents();
}

// Per batch: the finds added, the table's rows updated and drawn, the names that came in since.
void BM_TableFill(benchmark::State& state)
{
    const int batch = int(state.range(0));
    const bool sorted = state.range(1) != 0;
    const QList<ScanFind> finds = scanFinds();
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        NetworktestController* controller = freshController();
        auto window = std::make_unique<ScanResultsWindow>();
        auto* table = window->findChild<QTableView*>();
        if (sorted) {
            table->sortByColumn(0, Qt::AscendingOrder);
        }
        show(*window);
        for (int first = 0; first < hosts; first += batch) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = threadCpuMs();
            controller->addScanFinds(finds.mid(first, batch));
            QCoreApplication::processEvents();
            table->viewport()->repaint();
            worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
            worstCpu = std::max(worstCpu, threadCpuMs() - cpu);
        }
        window.reset();
        Registry::clear();
    }
    state.counters["worst_batch_ms"] = worst;
    state.counters["worst_batch_cpu_ms"] = worstCpu;
}
BENCHMARK(BM_TableFill)
    ->Args({ 300, 0 })
    ->Args({ 300, 1 })
    ->Args({ 4096, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The table chosen for the first time after the scan: built, filled and drawn at once.
void BM_TableFirstShown(benchmark::State& state)
{
    const QList<ScanFind> finds = scanFinds();
    for (auto _ : state) {
        state.PauseTiming();
        NetworktestController* controller = freshController();
        controller->addScanFinds(finds);
        state.ResumeTiming();
        auto window = std::make_unique<ScanResultsWindow>();
        show(*window);
        window->findChild<QTableView*>()->viewport()->repaint();
        state.PauseTiming();
        window.reset();
        Registry::clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableFirstShown)->Unit(benchmark::kMillisecond);

// A click on a heading with every host in the table (and named, for the name column).
void BM_TableSort(benchmark::State& state)
{
    const int column = int(state.range(0));
    NetworktestController* controller = freshController();
    controller->addScanFinds(scanFinds());
    auto window = std::make_unique<ScanResultsWindow>();
    show(*window);
    auto* table = window->findChild<QTableView*>();
    while (controller->scanDetails().namesPending() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        table->sortByColumn(column, order);
        table->viewport()->repaint();
    }
    window.reset();
    Registry::clear();
}
BENCHMARK(BM_TableSort)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// One more reply in a graph holding a day of them: the statistics and the graph drawn again.
void BM_GraphUpdate(benchmark::State& state)
{
    NetworktestController* controller = freshController();
    PingSeries& series = controller->pingSeries();
    series.start(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    for (qint64 second = 0; second < PingSeries::keptSamples; ++second) {
        series.add({ second * 1000, second % 97 == 0 ? -1.0 : double(second % 23) });
    }
    auto window = std::make_unique<PingGraphWindow>();
    show(*window);
    auto* graph = window->findChild<PingGraph*>();
    qint64 next = PingSeries::keptSamples;
    for (auto _ : state) {
        series.add({ next * 1000, double(next % 23) });
        ++next;
        Q_EMIT series.added();
        graph->repaint();
    }
    window.reset();
    Registry::clear();
}
BENCHMARK(BM_GraphUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The fonts and the style are loaded once in the program's life, long before a scan: not here.
    return runBenchmarks<QApplication>(argc, argv, [](QApplication&) {
        freshController();
        ScanResultsWindow window;
        show(window);
        PingGraphWindow graph;
        show(graph);
        Registry::clear();
    });
}

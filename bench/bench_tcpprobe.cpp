// The port test's probe against a listener on 127.0.0.1: the delay the probe reports against the time
// from its call to its answer, measured here. The probe takes its time from the connection attempt to
// the established connection, in whole milliseconds rounded down, so the two differ by the rounding
// and by what the probe does around the connection (socket set-up, close, the event loop's turn).

#include "benchmain.h"
#include "tools/nettestwindows.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

void BM_TcpProbeOpenLoopbackPort(benchmark::State& state)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no listener on 127.0.0.1");
        return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server]() {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->deleteLater();
        }
    });
    const quint16 port = server.serverPort();
    double reportedMs = 0;
    double measuredMs = 0;
    std::vector<double> gapsMs;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const std::optional<qint64> delay = QCoro::waitFor(tcpProbe(QStringLiteral("127.0.0.1"), port));
        const double measured
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (!delay) {
            state.SkipWithError("the probe found the port closed");
            return;
        }
        state.SetIterationTime(measured / 1e3);
        reportedMs += double(*delay);
        measuredMs += measured;
        gapsMs.push_back(measured - double(*delay));
        // Let the listener take the connection before the next one.
        QCoreApplication::processEvents();
    }
    const double n = double(state.iterations());
    state.counters["reported_ms"] = benchmark::Counter(reportedMs / n);
    state.counters["measured_ms"] = benchmark::Counter(measuredMs / n);
    // The target: under 1 ms. The worst case shows what a busy machine's scheduler adds now and then.
    std::sort(gapsMs.begin(), gapsMs.end());
    const auto at = [&gapsMs](double share) { return gapsMs[size_t(share * double(gapsMs.size() - 1))]; };
    state.counters["gap_median_ms"] = benchmark::Counter(at(0.5));
    state.counters["gap_p99_ms"] = benchmark::Counter(at(0.99));
    state.counters["gap_max_ms"] = benchmark::Counter(gapsMs.back());
}
BENCHMARK(BM_TcpProbeOpenLoopbackPort)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}

// Reading the network cards blocks the UI thread: the native call plus parsing must stay well under
// a frame or two, and parsing alone must not matter even for a machine with many cards.
#include "tools/golib/golibloader.h"
#include "tools/netcard.h"

#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QString manyCards(int count)
{
    QStringList records;
    for (int i = 0; i < count; ++i) {
        records << QStringLiteral(
            "map[idx:%1, cardname:以太网 %1, description:Intel(R) Ethernet Connection (7) "
            "I219-V #%1, status:已连接, ipaddress:127.0.%2.%3, mask:255.255.255.0, "
            "gateway:127.0.%2.1, dns1:127.0.0.53, dns2:, dncpEable:DHCP,]")
                       .arg(i + 1)
                       .arg(i / 250)
                       .arg(i % 250 + 2);
    }
    return u'[' + records.join(u' ') + u']';
}

// The staged library beside the build's bench folder (build/bench -> build/stage/golib/golib.a).
QString stagedLibrary()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath() + QStringLiteral("/../stage/golib/golib.a");
}

void BM_ParseCards64(benchmark::State& state)
{
    const QString text = manyCards(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseNetCardInfo(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ParseCards64)->Unit(benchmark::kMicrosecond);

void BM_ParseCards4(benchmark::State& state)
{
    const QString text = manyCards(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseNetCardInfo(text));
    }
}
BENCHMARK(BM_ParseCards4)->Unit(benchmark::kMicrosecond);

// What the UI thread waits for on each read of this machine's cards.
void BM_GetNetCardInfoAndParse(benchmark::State& state)
{
    static GolibLoader loader(stagedLibrary());
    try {
        loader.getNetCardInfo();
    } catch (const GolibError& error) {
        state.SkipWithError(error.what());
        return;
    }
    qsizetype cards = 0;
    for (auto _ : state) {
        const QList<CardRecord> list = parseNetCardInfo(loader.getNetCardInfo());
        cards = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_GetNetCardInfoAndParse)->Unit(benchmark::kMillisecond);

} // namespace

// Speed of the native network library's entries the UI thread waits for.

#include "golib.h"

#include <benchmark/benchmark.h>

#include <cstring>

// The card list is read on the UI thread at every refresh; it must stay well under 10 ms.
static void BM_GetNetCardInfo(benchmark::State& state)
{
    for (auto _ : state) {
        NetCardInfoResult result = GetNetCardInfo();
        benchmark::DoNotOptimize(std::strlen(result.text));
    }
}
BENCHMARK(BM_GetNetCardInfo)->Unit(benchmark::kMillisecond);

// The largest range the scanner can ask for.
static void BM_MakeIpTableLargest(benchmark::State& state)
{
    for (auto _ : state) {
        const char* table = MakeIpTable("10.0.0.0", "10.0.255.255");
        benchmark::DoNotOptimize(std::strlen(table));
    }
}
BENCHMARK(BM_MakeIpTableLargest)->Unit(benchmark::kMillisecond);

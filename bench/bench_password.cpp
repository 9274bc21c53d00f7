#include "tools/password_generate.h"

#include <benchmark/benchmark.h>

// The largest batch the panel allows: 999 passwords of 99 characters from every class.
static void BM_Generate999x99(benchmark::State& state)
{
    const QString pool = passwordPool(true, true, true, true, defaultSpecialCharacters);
    for (auto _ : state) {
        QString passwords = makePasswords(999, 99, pool);
        benchmark::DoNotOptimize(passwords);
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_Generate999x99)->Unit(benchmark::kMillisecond);

// The default batch: ten passwords of eight digits.
static void BM_GenerateDefault(benchmark::State& state)
{
    const QString pool = passwordPool(true, false, false, false, {});
    for (auto _ : state) {
        QString passwords = makePasswords(10, 8, pool);
        benchmark::DoNotOptimize(passwords);
    }
}
BENCHMARK(BM_GenerateDefault)->Unit(benchmark::kMicrosecond);

// A breadcrumb is taken on every SDK log line from any thread, so it must cost
// about as much as copying the line. Baselines in the same run: a plain 192-byte
// copy of a line the compiler knows, the same copy of a line whose length is
// found at run time (as a logger meets it), and the one atomic add that the
// ring's lock-free slot counter costs on its own. The counter "vs_copy" is a
// breadcrumb's time over the run-time copy's plus the atomic add's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "port/src/crash/crash_handler.h"

namespace {

const char kLine[] = "[INFO: platform::gfx::pipeline_cache;Loaded 1843 pipelines from the cache in 12 ms]";

double g_copy_seconds = 0.0;
double g_atomic_add_seconds = 0.0;

template <typename Body>
double seconds_each(benchmark::State& state, Body body) {
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    state.SetItemsProcessed(state.iterations());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
           static_cast<double>(state.iterations());
}

// Baseline: copying a line into a 192-byte slot.
void BM_CopyLine192(benchmark::State& state) {
    char slot[192];
    seconds_each(state, [&] {
        std::memcpy(slot, kLine, sizeof kLine);
        benchmark::DoNotOptimize(slot);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_CopyLine192);

void BM_CopyLineOfRunTimeLength(benchmark::State& state) {
    char slot[192];
    const char* line = kLine;
    g_copy_seconds = seconds_each(state, [&] {
        benchmark::DoNotOptimize(line);
        std::memcpy(slot, line, std::strlen(line) + 1);
        benchmark::DoNotOptimize(slot);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_CopyLineOfRunTimeLength);

void BM_AtomicAdd(benchmark::State& state) {
    std::atomic<uint32_t> counter{0};
    g_atomic_add_seconds = seconds_each(state, [&] {
        benchmark::DoNotOptimize(counter.fetch_add(1, std::memory_order_acq_rel));
    });
}
BENCHMARK(BM_AtomicAdd);

void BM_CrashBreadcrumb(benchmark::State& state) {
    const double each = seconds_each(state, [] { crash_breadcrumb(kLine); });
    const double floor = g_copy_seconds + g_atomic_add_seconds;
    if (state.threads() == 1 && floor > 0.0) state.counters["vs_copy"] = each / floor;
}
BENCHMARK(BM_CrashBreadcrumb)->ThreadRange(1, 4);

}  // namespace

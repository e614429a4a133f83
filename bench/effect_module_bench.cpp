// The busiest part-based effect module's worst tick: b024 at the tick in which
// it queues the most quads, run against the real prim layer, alone and as four
// at once in the runner's four slots. Reported as "of_60hz_frame": the time of
// one frame's ticks over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/effect_bench_host.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"

namespace {

constexpr double kFrameSeconds60Hz = 1.0 / 60.0;
constexpr int32_t kBusiestModule = 24;  // the most quads in one tick of the modules built
constexpr int32_t kMaxTicks = 400;

// The work area as it stands when the busiest tick begins.
std::vector<uint8_t> busiest_tick(const EffectModuleDef& d, uint8_t* work) {
    std::vector<uint8_t> best(kEffectSlotAreaBytes), before(kEffectSlotAreaBytes);
    uint32_t most = 0;
    d.main(work, 0);
    for (int32_t t = 0; t < kMaxTicks; ++t) {
        std::memcpy(before.data(), work, before.size());
        effect_bench_fresh_frame();
        const int32_t result = d.main(work, kEffectCmdFrame);
        if (effect_bench_quads() > most) most = effect_bench_quads(), best = before;
        if (result == kEffectAnswerFinished) break;
    }
    return best;
}

void run(benchmark::State& state, int32_t slots) {
    effect_bench_host_install();
    effect_work_memory_ensure();
    const EffectModuleDef& d = *effect_module_find(kEffectKindBasic, kBusiestModule);
    const std::vector<uint8_t> start = busiest_tick(d, static_cast<uint8_t*>(effect_work_slot_area(0)));
    uint32_t quads = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        effect_bench_fresh_frame();
        for (int32_t s = 0; s < slots; ++s) {
            void* work = effect_work_slot_area(s);
            std::memcpy(work, start.data(), start.size());
            d.main(work, kEffectCmdFrame);
        }
        quads = effect_bench_quads();
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.counters["of_60hz_frame"] = seconds / kFrameSeconds60Hz;
    state.counters["quads"] = quads;
}

void BM_EffectBusiestTick(benchmark::State& state) { run(state, 1); }
void BM_EffectBusiestTickFourSlots(benchmark::State& state) { run(state, kEffectWorkSlots); }

}  // namespace

BENCHMARK(BM_EffectBusiestTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBusiestTickFourSlots)->Unit(benchmark::kMicrosecond);

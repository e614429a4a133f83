// The busiest part-based effect modules' worst ticks: a module at the tick in
// which it queues the most quads, run against the real prim layer, alone and
// as four at once in the runner's four slots. b024 is the busiest of the bolt
// storms and b029 its arcing twin; b082 (bone arcs on the charge burst) queues
// the most prims of the charge, orb, stream and screen-bending modules. Reported as "of_60hz_frame": the time of one frame's ticks
// over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/effect_bench_host.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"

namespace {

constexpr double kFrameSeconds60Hz = 1.0 / 60.0;
constexpr int32_t kStormModule = 24;
constexpr int32_t kArcBarrageModule = 29;
constexpr int32_t kChargeBurstModule = 82;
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

void run(benchmark::State& state, int32_t number, int32_t slots) {
    effect_bench_host_install();
    effect_work_memory_ensure();
    const EffectModuleDef& d = *effect_module_find(kEffectKindBasic, number);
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

void BM_EffectBusiestTick(benchmark::State& state) { run(state, static_cast<int32_t>(state.range(0)), 1); }
void BM_EffectBusiestTickFourSlots(benchmark::State& state) {
    run(state, static_cast<int32_t>(state.range(0)), kEffectWorkSlots);
}

}  // namespace

BENCHMARK(BM_EffectBusiestTick)
    ->Arg(kStormModule)
    ->Arg(kArcBarrageModule)
    ->Arg(kChargeBurstModule)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBusiestTickFourSlots)
    ->Arg(kStormModule)
    ->Arg(kArcBarrageModule)
    ->Arg(kChargeBurstModule)
    ->Unit(benchmark::kMicrosecond);

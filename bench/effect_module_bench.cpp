// The effect modules' worst ticks: each measured module runs to the tick in which
// it queues the most quads, against the real prim layer, alone and, for the
// busiest of a family, as four at once in the runner's four slots. The captures
// below name the busiest module of each family (b024 among the part-based ones;
// b052 and b055 among the timeline ones; b099, b106, b114-b118 and b153 among
// the later ones). Reported as "of_60hz_frame": the time of one frame's ticks
// over a 60 Hz frame, with the prims the frame's arena dropped and the textures
// past its limit.
// -- merge: also --
// The busiest part-based effect module's worst tick: b024 at the tick in which
// it queues the most quads, run against the real prim layer, alone and as four
// at once in the runner's four slots; likewise the worst ticks of b019, b022,
// b023 and b025, of b029 (b024's arcing twin) and b082 (bone arcs on the
// charge burst: the most prims of the charge, orb, stream and screen-bending
// modules), of the busiest later modules: b099's skyfall (four slots too),
// b106's whirl and the refraction beams of b114, b116 and b118, of the
// timeline modules b052 (two blows' streak sprays: the most prims of them),
// b054 (its ray fan and tilted rings) and b055 (its trail, rings, rays, sprites,
// dust and ripples on water all at once), b053 (cross rings, aimed streak sprays
// and cylinders of two blows: the most quads of the timeline modules) and b049
// (its lightning bolts and mote beam), and of b103 (the twin impact's 160
// sparks, streaks and crossed quads), b104 (seven trains of rings and their
// blows) and b109 (its fan of eighteen streak sprays), the busiest of the
// spray, ribbon and ring blows; and of the body bolts, bolt clusters, orb
// swarm, limb volley, comet streams, haze, surge, fountain spray and strike of
// b119, b123, b124, b125, b127, b128, b133, b136 and b141 (b133, the busiest
// of them, in four slots too), and of b120's fountain (line sparks, cone bands
// and glows) and b155's bolts; of b178's vortex (900 backdrop squares, the
// most quads of these later modules; four slots too), b179's whirlpool and mirage,
// b070's walls and debris and b137's bolts and tendrils; and of the part-based
// special attacks z010 (its clock, ribbons, discs, beams and sprites), z030 and
// z020 (the busiest of them: sparks, rays, bursts, tendrils, ripple and lens
// rings at once; four slots too), and z271 (bolts, streak bursts and discs at
// once). Reported as "of_60hz_frame": the time of one frame's ticks over a 60 Hz
// frame, with the prims the frame's arena dropped and the textures past its limit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/effect_bench_host.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"

namespace {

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

void run(benchmark::State& state, EffectModuleKind kind, int32_t module, int32_t slots) {
    effect_bench_host_install();
    effect_work_memory_ensure();
    const EffectModuleDef& d = *effect_module_find(kind, module);
    const std::vector<uint8_t> start = busiest_tick(d, static_cast<uint8_t*>(effect_work_slot_area(0)));
    uint32_t quads = 0;
    const PrimLimitCounts limits = prim_limit_counts();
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
    const PrimLimitCounts after = prim_limit_counts();
    const auto per_frame = [&](uint32_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
    state.counters["prims_dropped"] = per_frame(after.prims_dropped - limits.prims_dropped);
    state.counters["textures_refused"] = per_frame(after.textures_refused - limits.textures_refused);
}

void BM_EffectBusiestTick(benchmark::State& state) { run(state, kEffectKindBasic, kBusiestModule, 1); }
void BM_EffectBusiestTickFourSlots(benchmark::State& state) {
    run(state, kEffectKindBasic, kBusiestModule, kEffectWorkSlots);
}
void BM_EffectWorstTick(benchmark::State& state, int32_t module) { run(state, kEffectKindBasic, module, 1); }
void BM_EffectWorstTickFourSlots(benchmark::State& state, int32_t module) {
    run(state, kEffectKindBasic, module, kEffectWorkSlots);
}
void BM_EffectSpecialWorstTick(benchmark::State& state, int32_t module) {
    run(state, kEffectKindSpecial, module, 1);
}
void BM_EffectSpecialWorstTickFourSlots(benchmark::State& state, int32_t module) {
    run(state, kEffectKindSpecial, module, kEffectWorkSlots);
}

}  // namespace

BENCHMARK(BM_EffectBusiestTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBusiestTickFourSlots)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b019, 19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b022, 22)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b023, 23)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b025, 25)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b022, 22)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b029, 29)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b082, 82)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b082, 82)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b099, 99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b106, 106)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b114, 114)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b116, 116)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b118, 118)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b099, 99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b118, 118)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b052, 52)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b052, 52)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b054, 54)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b055, 55)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b055, 55)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b153, 153)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b153, 153)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b119, 119)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b123, 123)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b124, 124)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b125, 125)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b127, 127)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b128, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b133, 133)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b136, 136)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b141, 141)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b133, 133)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b053, 53)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b053, 53)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b049, 49)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b178, 178)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b178, 178)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b179, 179)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b070, 70)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b137, 137)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b090, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b090, 90)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b077, 77)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b076, 76)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b080, 80)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b103, 103)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b104, 104)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b109, 109)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b104, 104)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z037, 37)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z097, 97)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z037, 37)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z010, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z020, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z030, 30)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z020, 20)->Unit(benchmark::kMicrosecond);
// z267 (twirl, ripple, rings, spikes and bursts at once) and z269 (sphere, streaks, sparks and echoes).
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z267, 267)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z269, 269)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z267, 267)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z271, 271)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b160, 160)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b160, 160)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b176, 176)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b175, 175)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b181, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b181, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b120, 120)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b155, 155)->Unit(benchmark::kMicrosecond);
// The later timeline modules: b161's streaks, rays and rings (the most prims of them),
// b166's spots, b180's blast, and the special attacks z098, z162 and z175.
BENCHMARK_CAPTURE(BM_EffectWorstTick, b161, 161)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b161, 161)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b166, 166)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b180, 180)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z098, 98)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z162, 162)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z175, 175)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b053, 53)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTickFourSlots, b053, 53)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectWorstTick, b049, 49)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z042, 42)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z061, 61)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z069, 69)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z121, 121)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z061, 61)->Unit(benchmark::kMicrosecond);
// z298 redraws the whole screen copy as a 64 x 32 vortex under sparks, spikes
// and a flash; z171 and z163 are the busiest of the other late special attacks.
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z298, 298)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z298, 298)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z171, 171)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z163, 163)->Unit(benchmark::kMicrosecond);
// z168's discharge: twenty halos, ten zigzags, the beams, glints and bursts at
// once every tick of its hit window; four slots too.
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTick, z168, 168)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EffectSpecialWorstTickFourSlots, z168, 168)->Unit(benchmark::kMicrosecond);

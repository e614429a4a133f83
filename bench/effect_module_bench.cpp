// The busiest part-based effect module's worst tick: b002 at the tick in which
// it queues the most quads, run against the real prim layer, alone and as four
// at once in the runner's four slots. Reported as "of_60hz_frame": the time of
// one frame's ticks over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr double kFrameSeconds60Hz = 1.0 / 60.0;
constexpr int32_t kBusiestModule = 2;
constexpr int32_t kTextures = 128;
constexpr int32_t kMaxTicks = 400;
constexpr uint32_t kHandleBase = 0x100000;
constexpr uint32_t kHandleStride = 16;

GfxTexture g_textures[kTextures];
uint32_t g_quads = 0;

uint8_t* arena() {
    static uint8_t* block = new (std::align_val_t(32)) uint8_t[kPrimArenaBytes + kMainTableBytes];
    return block;
}

MonsterMask owner() { return 1; }
MonsterMask target() { return 1u << 8; }
int bind(MonsterMask, int32_t, int32_t) { return 1; }
int point(MonsterMask mask, int32_t p, Vec* out) {
    *out = mask == 1 ? Vec{-60.0f + 6 * p, 20.0f + 4 * p, 10.0f} : Vec{70.0f, 15.0f, -20.0f};
    return 1;
}
void no_trace(int32_t, int32_t, int) {}
void no_miss(int32_t, int) {}
void view(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, -40}, {0, 0, 1, -300}};
    std::memcpy(out, m, sizeof m);
}
int facing(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, m, sizeof m);
    return 1;
}
int eye(Vec* out) {
    *out = {0, 40, 300};
    return 1;
}
uint32_t take(int32_t index) { return kHandleBase + kHandleStride * static_cast<uint32_t>(index); }
const void* from_handle(uint32_t h) { return &g_textures[((h - kHandleBase) / kHandleStride) % kTextures]; }
void add(const void* prim, int32_t bucket) {
    ++g_quads;
    prim_add(prim, prim_get_main_table(), bucket);
}
void copy(int32_t target, int32_t bucket) { gxstate_queue_efb_copy(target, prim_get_main_table(), bucket); }
int light_point(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }

const FxHost kHost = {owner, target, bind, point, no_trace, no_miss, view, facing, eye, take, from_handle,
                      add,   copy,   light_point, light_slot, light_slot, light_slot};

void fresh_frame() {
    prim_layer_reset(arena());
    gxstate_tex_ref_reset();
}

// The work area as it stands when the busiest tick begins.
std::vector<uint8_t> busiest_tick(const EffectModuleDef& d, uint8_t* work) {
    std::vector<uint8_t> best(kEffectSlotAreaBytes), before(kEffectSlotAreaBytes);
    uint32_t most = 0;
    d.main(work, 0);
    for (int32_t t = 0; t < kMaxTicks; ++t) {
        std::memcpy(before.data(), work, before.size());
        fresh_frame();
        g_quads = 0;
        const int32_t result = d.main(work, kEffectCmdFrame);
        if (g_quads > most) most = g_quads, best = before;
        if (result == kEffectAnswerFinished) break;
    }
    return best;
}

void run(benchmark::State& state, int32_t slots) {
    fx_host_install(&kHost);
    effect_work_memory_ensure();
    const EffectModuleDef& d = *effect_module_find(kEffectKindBasic, kBusiestModule);
    const std::vector<uint8_t> start = busiest_tick(d, static_cast<uint8_t*>(effect_work_slot_area(0)));
    uint32_t quads = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fresh_frame();
        g_quads = 0;
        for (int32_t s = 0; s < slots; ++s) {
            void* work = effect_work_slot_area(s);
            std::memcpy(work, start.data(), start.size());
            d.main(work, kEffectCmdFrame);
        }
        quads = g_quads;
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.counters["of_60hz_frame"] = seconds / kFrameSeconds60Hz;
    state.counters["quads"] = quads;
    fx_host_install(nullptr);
}

void BM_EffectBusiestTick(benchmark::State& state) { run(state, 1); }
void BM_EffectBusiestTickFourSlots(benchmark::State& state) { run(state, kEffectWorkSlots); }

}  // namespace

BENCHMARK(BM_EffectBusiestTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBusiestTickFourSlots)->Unit(benchmark::kMicrosecond);

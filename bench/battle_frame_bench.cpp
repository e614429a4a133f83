// A battle frame's logic with six monsters, both sides played by the computer, and
// four busy effect slots: the battle's per-frame step and the runner's ticks, the
// GPU out of the loop. A battle that ends is entered again. Reported as
// "of_60hz_frame": the time of one frame over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_frame.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "tests/support/sbl_heap.h"

namespace {

constexpr int32_t kFrameModules[kEffectSlots] = {3, 47, 120, 182};
constexpr int32_t kMapBattle = 0x0C;
constexpr int32_t kArena = 3;

void six_monster_battle() {
    game_config_init();
    monster_flags_reset();
    sbl_test_reset_memory();
    effect_camera_init();
    effect_module_init();
    save_new_game();
    formation_set(0, 0, 1, 10, 11, 12);
    formation_set(1, 0, 2, 20, 21, 22);
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t id : {10, 11, 12, 20, 21, 22}) {
            RosterEntry* roster = monster_roster_get(side, id);
            roster->hp = 400;
            roster->energy = 6 << 4;
        }
    unit_build_from_formation(0, 0, 0, 1);
    unit_build_from_formation(1, 0, 0, 1);
    for (int32_t side = 0; side < 2; ++side) {
        battle_side_set_unit(side, 0);
        battle_side_set_cpu(side, 1);
    }
    GameState& game = game_state();
    game.scene_prev = kSceneMap;
    game.scene_cur = kSceneBattle;
    battle_enter(kMapBattle, kArena, 0);
}

void BM_BattleFrameSixMonstersFourSlots(benchmark::State& state) {
    six_monster_battle();
    for (int32_t n : kFrameModules) effect_module_load(kEffectKindBasic, n, 2, 0);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int32_t n : kFrameModules)
            if (effect_module_status(kEffectKindBasic, n) == 0) effect_module_start(kEffectKindBasic, n, 0, 0x100, 1);
        battle_update();
        effect_module_tick(kEffectAny, kEffectAny);
        if (battle_state().phase >= kPhaseOver) battle_enter(kMapBattle, kArena, 0);
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.counters["of_60hz_frame"] = seconds / kFrameSeconds60Hz;
    effect_module_unload(kEffectAny, kEffectAny);
}

}  // namespace

BENCHMARK(BM_BattleFrameSixMonstersFourSlots)->Unit(benchmark::kNanosecond);

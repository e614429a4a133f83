// The battle rules' part of a battle frame: six computer-controlled monsters take
// their turns through the action machine (choice, basic attacks and whatever the
// rules pick, with their watchers and damage), the monsters' fades run, and four
// effect slots tick (the action's module and three more, the runner's test
// module while the modules' own code is not built). Reported as "of_60hz_frame":
// the time of one frame over a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/bench_frame.h"
#include "port/core/src/game/battle/battle_actions.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

constexpr int32_t kExtraModules[3] = {3, 47, 120};
constexpr uint16_t kHitPoints = 9999;
constexpr uint8_t kEnergy = 12;

// Six monsters with full energy and hit points that no battle of this length wears out.
void set_up_battle() {
    std::memset(&battle_state(), 0, sizeof(BattleState));
    monster_flags_reset();
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleSide& s = battle_side(side);
        std::memset(&s, 0, sizeof(BattleSide));
        SideCpu::set(s.flags, 1);
        BattleUnit* unit = unit_get(side, 0);
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            const int32_t id = 1 + side * 3 + slot;
            monster_flags[id] |= kMonsterHasDef;
            BattleUnitMonster& u = unit->monster[slot];
            std::memset(&u, 0, sizeof(u));
            u.def = &game_monster_defs[id];
            u.id = static_cast<uint16_t>(id);
            u.stats = {};
            u.stats.initiative = static_cast<uint8_t>(50 + 20 * slot + side);
            u.stats.attack = 500;
            u.stats.defence = 300;
            for (CardSlot& card : u.stats.card) card = {255, 0};
            s.model_row[slot] = static_cast<uint8_t>(side * 3 + slot);
            s.mon[slot].unit_mon = &u;
            s.mon[slot].stance_bits = static_cast<uint8_t>(kBattleLinkNone << 6 | kBattleLinkNone << 4);
        }
    }
    BattleState& b = battle_state();
    b.pos = kBattleQueueNone;
    b.phase = 2;
    b.effect_slot = -1;
    b.banner_alpha = static_cast<int8_t>(kBattleFadeShown);  // the banner is always fully shown
}

// Keeps everyone standing and able to act.
void refresh_monsters() {
    for (int32_t side = 0; side < kBattleSides; ++side) {
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            BattleMonster* m = battle_monster(side, slot);
            if (m->unit_mon->stats.hp_now < kHitPoints / 2) m->unit_mon->stats.hp = m->unit_mon->stats.hp_now = kHitPoints;
            if (m->energy == 0) m->energy = kEnergy;
        }
    }
}

void BM_BattleRulesFrame(benchmark::State& state) {
    effect_module_init();
    for (int32_t n : kExtraModules) effect_module_load(kEffectKindBasic, n, 2, 0);
    set_up_battle();
    refresh_monsters();
    BattleState& b = battle_state();
    int64_t turns = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        refresh_monsters();
        for (int32_t n : kExtraModules) {
            if (effect_module_status(kEffectKindBasic, n) == 0) effect_module_start(kEffectKindBasic, n, 0, 0x100, 1);
        }
        b.acting = battle_next_actor();
        MonsterMask actor = b.acting;
        int32_t side = 0;
        int32_t slot = 0;
        const uint8_t phase = b.phase;
        if (battle_mask_pop(&actor, &side, &slot)) battle_action_step(side, slot);
        turns += phase != 2 && b.phase == 2 ? 1 : 0;
        effect_module_tick(kEffectAny, kEffectAny);
        battle_monsters_fade_step();
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.counters["of_60hz_frame"] = seconds / kFrameSeconds60Hz;
    state.counters["frames_per_turn"] = turns != 0 ? static_cast<double>(state.iterations()) / turns : 0.0;
    effect_module_unload(kEffectAny, kEffectAny);
}

}  // namespace

BENCHMARK(BM_BattleRulesFrame)->Unit(benchmark::kNanosecond);

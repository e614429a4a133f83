#pragma once
// A battle between two small teams on the player's unit 0 and the enemy's unit 2,
// in arenas whose cameras can all be walked, with the base library's memory and
// the battle cameras of this run.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "tests/support/model_fixture.h"
#include "tests/support/saved_tables.h"
#include "tests/support/sbl_heap.h"

namespace battle_test {

constexpr int32_t kPlayerUnit = 0;
constexpr int32_t kEnemyUnit = 2;

inline void set_monster(int32_t side, int32_t id, uint16_t hp, uint8_t energy) {
    RosterEntry* roster = monster_roster_get(side, id);
    roster->hp = hp;
    roster->energy = static_cast<uint8_t>(energy << 4);
    roster->exp = 0;
}

class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_.keep(game_state());
        saved_.keep(game_arena_defs);
        saved_.keep(game_monster_defs);
        game_config_init();
        monster_flags_reset();
        model_test_memory_anew();
        effect_camera_init();
        effect_module_init();  // a battle starts with no effect running
        fade_stop_all();
        std::memset(game_arena_defs, 0, sizeof game_arena_defs);
        std::memset(game_monster_defs, 0, sizeof game_monster_defs);
        for (ArenaDef& def : game_arena_defs) {
            for (uint16_t& mask : def.cursor_mask) mask = 0x3FF;
            def.cursor_mask_b = 0x1F;
            def.cursor_mask_c = 0x1F;
            def.cam_max = 2000.0f;
            for (auto& position : def.cam_pos_a)
                for (auto& point : position) point[2] = 300.0f;
        }
        save_new_game();
        battle_side(0) = {};
        battle_side(1) = {};
        battle_state() = {};
        formation_set(0, 0, 1, 10, 11, 0xFFFF);
        formation_set(1, kEnemyUnit, 2, 20, 0xFFFF, 21);
        for (int32_t id : {10, 11}) set_monster(0, id, 100, 3);
        for (int32_t id : {20, 21}) set_monster(1, id, 90, 2);
        unit_build_from_formation(0, kPlayerUnit, 0, 1);
        unit_build_from_formation(1, kEnemyUnit, kEnemyUnit, 1);
        battle_side_set_unit(0, kPlayerUnit);
        battle_side_set_unit(1, kEnemyUnit);
        GameState& game = game_state();
        game.scene_prev = kSceneMap;
        game.scene_cur = kSceneBattle;
        game.scene_depth = 1;
        game.scene_stack[0] = kSceneMap;
        game.scene_stack[1] = kSceneBattle;
    }
    void TearDown() override {
        battle_side(0) = {};
        battle_side(1) = {};
        battle_state() = {};
        saved_.restore();
    }
    // Sets the battle up again from these random states: the set-up draws from them too.
    void restart(uint32_t sbl_rand_state, uint32_t rand_seed) {
        TearDown();
        vs_random_set(sbl_rand_state, rand_seed);
        SetUp();
    }
    // The tables as the tests before found them.
    test_support::SavedTables saved_;

public:
    static bool popped() { return game_state().scene_cur == kSceneChangePending && game_state().scene_step == -1; }
};

}  // namespace battle_test

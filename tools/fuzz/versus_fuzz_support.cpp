// What the versus records' checks need of the game when the replay and session
// message readers are fuzzed alone: no game data is loaded, so no monster,
// marshal, card or arena exists and every team or session check refuses.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/dvd/dvd_main_dol.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

uint8_t monster_flags[kMonsterFlagEntries];

namespace {
uint32_t g_rand_state = 0;
}

uint32_t* SBL_RandStatePtr() { return &g_rand_state; }
const uint8_t* platform_dvd_main_dol(size_t* size_out) {
    *size_out = 0;
    return nullptr;
}
int arena_can_hold_battle(int32_t, char* text, size_t size) {
    if (text && size) std::snprintf(text, size, "no game data is loaded");
    return 0;
}
const MonsterDef* monster_def_get(int32_t) { return nullptr; }
const MarshalDef* marshal_def_get(int32_t) { return nullptr; }
const SkillDef* skill_def_get(int32_t) { return nullptr; }
int roster_init_from_def(int32_t, const MonsterDef*, RosterEntry*) { return 0; }
int marshal_roster_init_from_def(int32_t, const MarshalDef*, MarshalEntry*) { return 0; }
RosterEntry* monster_roster_get(int32_t, int32_t) { return nullptr; }
int monster_set_owned(int32_t, int32_t, int) { return 0; }
int monster_set_team(int32_t, int32_t, int32_t) { return 0; }
MarshalEntry* marshal_roster_get(int32_t, int32_t) { return nullptr; }
int marshal_set_owned(int32_t, int32_t, int) { return 0; }
int marshal_set_slot(int32_t, int32_t, int32_t) { return 0; }
Formation* formation_set(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
BattleUnit* unit_build_from_formation(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
int battle_side_set_unit(int32_t, int32_t) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

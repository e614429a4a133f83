#include "port/core/src/game/state/game_random.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

uint32_t g_seed = 1;

void feed_monster(StateHash& hash, const BattleMonster& monster) {
    hash.flag(monster.def != nullptr);
    hash.flag(monster.roster != nullptr);
    hash.bytes(&monster.stats, sizeof monster.stats);
    hash.value16(monster.id);
}

}  // namespace

int32_t game_rand() {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((g_seed >> 16) & 0x7FFF);
}

void game_srand(uint32_t seed) { g_seed = seed; }
uint32_t rand_get_seed() { return g_seed; }
void rand_set_seed(uint32_t seed) { g_seed = seed; }

void StateHash::bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * kFnvPrime;
}

void StateHash::value16(uint32_t v) {
    const uint8_t four[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0, 0};
    bytes(four, sizeof four);
}

void StateHash::battle_unit(const BattleUnit& unit) {
    flag(unit.marshal_def != nullptr);
    flag(unit.marshal != nullptr);
    bytes(&unit.marshal_stats.level, 1);
    bytes(unit.marshal_stats.aff, 3);
    bytes(&unit.marshal_stats.exp, 2);
    for (const BattleMonster& monster : unit.monster) feed_monster(*this, monster);
    bytes(&unit.side_team, 1);
}

uint64_t vs_state_hash() {
    StateHash hash;
    for (int32_t side = 0; side < 2; ++side) {
        const BattleUnit* unit = unit_get(side, battle_get_map_unit(side));
        hash.flag(unit != nullptr);
        if (unit != nullptr) hash.battle_unit(*unit);
    }
    const BattleState& battle = battle_state();
    const int32_t fields[] = {battle.order_head, battle.order_position, static_cast<int32_t>(battle.acting_mask),
                              battle.command_side, battle.command_monster, battle.banner, battle.flags,
                              battle.skill, battle.intro, battle.arena, battle.phase};
    hash.bytes(fields, sizeof fields);
    return hash.value;
}

uint32_t vs_state_snapshot(VsStateSnapshot* snapshot) {
    if (snapshot != nullptr) {
        snapshot->hash = vs_state_hash();
        snapshot->sbl_rand_state = *SBL_RandStatePtr();
        snapshot->rand_seed = g_seed;
    }
    return g_seed;
}

void vs_random_set(uint32_t sbl_rand_state, uint32_t rand_seed) {
    *SBL_RandStatePtr() = sbl_rand_state;
    g_seed = rand_seed;
}

void mtx_invert_rigid(const float m[3][4], float out[3][4]) {
    float r[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    for (int i = 0; i < 3; ++i) r[i][3] = -(r[i][0] * m[0][3] + r[i][1] * m[1][3] + r[i][2] * m[2][3]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
}

/*
 * Folds the battle's records into one 64-bit hash and pairs it with the states of both random
 * generators. vs_state_hash feeds each side and that side's map unit, then the global battle
 * record. The order and number of bytes fed are part of the result, so two runs agree only if both
 * feed alike. vs_random_set writes back the two generator states that a snapshot reads. A matrix
 * inverse stands apart from all this.
 */
#include <initializer_list>

#include "port/core/src/game/state/game_random.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// The hash follows the game's record layout, whose alignment gaps it feeds as zeros.
constexpr size_t kRecordTailBytes = 3;
constexpr size_t kQueuePadBytes = 2;
// The turn queue counts only until the action machine's menus.
constexpr uint8_t kHashedQueuePhaseLast = kPhaseMenuLast;

// Pointers are fed only as present or absent, since their addresses can differ between two runs
// whose battles are equal.
void feed_monster(StateHash& hash, const BattleUnitMonster& monster) {
    hash.flag(monster.def != nullptr);
    hash.flag(monster.roster != nullptr);
    hash.bytes(&monster.stats, sizeof monster.stats);
    hash.value16(monster.id);
}

}  // namespace

void StateHash::bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // The xor comes before the multiply, as FNV-1a requires; swapping them gives another hash.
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
    for (const BattleUnitMonster& monster : unit.monster) feed_monster(*this, monster);
    bytes(&unit.side_team, 1);
}

void StateHash::monster_record(const BattleMonster& record) {
    flag(record.unit_mon != nullptr);
    if (record.unit_mon != nullptr) feed_monster(*this, *record.unit_mon);
    bytes(record.timer, sizeof record.timer);
    bytes(&record.item_bonus, sizeof record.item_bonus);
    bytes(&record.shown_hp, sizeof record.shown_hp);
    for (uint8_t b : {record.energy, record.stance_bits, record.sa, record.sb, record.protect_bits}) bytes(&b, 1);
    zeros(kRecordTailBytes);
}

// The result screen's snapshots and the monsters' exp steps are not fed, so a difference there
// leaves the hash alone.
void StateHash::side_record(const BattleSide& side) {
    for (const BattleMonster& record : side.mon) monster_record(record);
    bytes(side.model_row, sizeof side.model_row);
    for (uint8_t b : {side.fused_mask, side.fused_slot, uint8_t{0}}) bytes(&b, 1);
    feed_monster(*this, side.fused_unit_mon);
    bytes(&side.score, sizeof side.score);
    bytes(&side.score_shown, sizeof side.score_shown);
    bytes(&side.marshal_exp_step, sizeof side.marshal_exp_step);
    value16(SideUnit::get(side.flags));
    flag(SideGaveUp::get(side.flags) != 0);
    flag(SideMarshalAbility4::get(side.flags) != 0);
    flag(SideCpu::get(side.flags) != 0);
    zeros(kRecordTailBytes);
}

// A zero byte leaves the xor unchanged but still multiplies, so the count of zeros alters the
// hash.
void StateHash::zeros(size_t count) {
    for (size_t i = 0; i < count; ++i) bytes("", 1);
}

uint64_t vs_state_hash() {
    StateHash hash;
    for (int32_t side = 0; side < kBattleSides; ++side) {
        const BattleSide& record = battle_side(side);
        hash.side_record(record);
        const BattleUnit* unit = unit_get(side, static_cast<int32_t>(SideUnit::get(record.flags)));
        hash.flag(unit != nullptr);
        if (unit != nullptr) hash.battle_unit(*unit);
    }
    const BattleState& battle = battle_state();
    // Past the last menu phase the queue's six bytes are skipped, while the two padding zeros
    // below are still fed.
    if (battle.phase <= kHashedQueuePhaseLast) hash.bytes(battle.turn_queue, sizeof battle.turn_queue);
    hash.zeros(kQueuePadBytes);
    // Each value is copied into a 32-bit word, so exactly four bytes are fed for it.
    for (uint32_t word : {battle.acting, battle.menu_actor, battle.target_mask, battle.menu_owner, battle.info_owner,
                          static_cast<uint32_t>(battle.skill), battle.bystander_mask, battle.hit_mask,
                          static_cast<uint32_t>(battle.effect_slot), battle.cmd_side, battle.mon})
        hash.bytes(&word, sizeof word);
    // Popups, window fades and camera distances are left out, so they can differ without changing
    // the hash.
    for (uint8_t b : {battle.pick, battle.info_row, battle.arena, battle.time_of_day, battle.order_head, battle.pos,
                      battle.phase_timer, battle.phase, battle.confirm_phase, battle.cancel_phase, battle.outcome,
                      battle.cam_pos, battle.cam_sub})
        hash.bytes(&b, 1);
    return hash.value;
}

uint32_t vs_state_snapshot(VsStateSnapshot* snapshot) {
    // A null snapshot skips the hashing altogether, and the call just reads the seed.
    if (snapshot != nullptr) {
        snapshot->hash = vs_state_hash();
        snapshot->sbl_rand_state = *SBL_RandStatePtr();
        snapshot->rand_seed = rand_get_seed();
    }
    return rand_get_seed();
}

void vs_random_set(uint32_t sbl_rand_state, uint32_t rand_seed) {
    *SBL_RandStatePtr() = sbl_rand_state;
    rand_set_seed(rand_seed);
}

void mtx_invert_rigid(const float m[3][4], float out[3][4]) {
    // The result is built in a local matrix, so out may be the same array as m.
    float r[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    // The transposed rotation is applied to the translation and negated: with no rotation, a
    // translation of 1, 2, 3 becomes -1, -2, -3. A scaled matrix would come out wrong, as its
    // transpose is not its inverse.
    for (int i = 0; i < 3; ++i) r[i][3] = -(r[i][0] * m[0][3] + r[i][1] * m[1][3] + r[i][2] * m[2][3]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
}

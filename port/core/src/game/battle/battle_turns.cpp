/*
 * Picks the acting monster and carries out what the start of a turn brings. The queue holds codes
 * of side * 3 + slot, with a flag added once that turn has begun, and pos marks the current place.
 * battle_next_actor walks on from pos, has battle_round_order refill a used-up queue and ticks
 * statuses before it names an actor. It keeps naming the same actor, as long as that monster
 * lives, until battle_turn_advance moves pos. Fades and tints run apart from the queue and follow
 * the monsters' HP and statuses.
 */
#include "port/core/src/game/battle/battle_turns.h"

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_cheats.h"
#include "port/core/src/game/battle/battle_damage.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/fade_layers.h"

namespace {

constexpr int32_t kInitiativeSpread = 51;  // a roll of 51: the drawn value is s +- 25 %
constexpr int32_t kStatusRoll = 1000;
constexpr uint32_t kStatusTurnWeight = 40;
// The end chance's base per status; statuses 4..7 multiply it by the monster's luck.
constexpr uint32_t kStatusRecoveryBase[kBattleStatusCount] = {0, 0, 0, 0, 10, 20, 5, 20};
constexpr int32_t kLastPhaseWithTurns = 126;
constexpr int32_t kHealthPerLevel = 10;
constexpr int32_t kAlphaFull = 128;
constexpr int32_t kAlphaStep = 8;
constexpr int32_t kShadePlain = 4;
constexpr uint8_t kCodeMask = 0x7F;
// Sleep ends within 25 turns (its end chance grows by 4 % a turn), so someone acts
// long before this many rounds; the bound only keeps a frame from spinning.
constexpr int32_t kMaxRoundsPerSearch = 64;

struct StatusTint {
    uint8_t mode;
    uint8_t colour[3];
};

constexpr StatusTint kStatusTints[kBattleStatusCount] = {
    {1, {128, 128, 128}}, {1, {0, 0, 128}},   {1, {0, 0, 128}},     {1, {0, 0, 128}},
    {1, {0, 128, 0}},     {1, {128, 128, 0}}, {3, {255, 255, 255}}, {2, {128, 128, 128}},
};

bool monster_alive(int32_t code) { return battle_monster_alive(code / 3, code % 3) > 0; }

// Which status the tint shows: side B's statuses over side A's, the lower number first.
int32_t tint_index(const BattleMonster& m) {
    // Reads the bits from the record, so the caller must rule out fallen monsters first, as
    // battle_monster_fade_tint does.
    const uint8_t summary = battle_monster_status_bits(m);
    for (int32_t k = kStatusPoison; k < kBattleStatusCount; ++k) {
        if (summary & (1u << k)) return k;
    }
    for (int32_t k = 0; k < kStatusPoison; ++k) {
        if (summary & (1u << k)) return k;
    }
    return -1;
}

}  // namespace

MonsterMask battle_next_actor() {
    if (!battle_can_continue()) return 0;
    BattleState& b = battle_state();
    int32_t rounds = 0;
    for (;;) {
        if (b.pos >= kBattleMonsterSlots) {
            ++b.order_head;
            // The order matters: battle_round_order sets pos back to 0, and it runs only if the
            // battle can still go on. Otherwise pos stays at the end of the queue.
            if (++rounds > kMaxRoundsPerSearch || !battle_can_continue() || !battle_round_order()) return 0;
        }
        const uint8_t entry = b.turn_queue[b.pos];
        const int32_t code = entry & kCodeMask;
        const int32_t side = code / 3;
        const int32_t slot = code % 3;
        // Skips places without a monster as well as those whose monster fell after the round was
        // drawn.
        if (code >= kBattleMonsterSlots || !battle_monster_alive(side, slot)) {
            ++b.pos;
            continue;
        }
        // The turn began in an earlier call or through battle_turn_restart, so statuses must not
        // tick again.
        if (entry & kBattleQueueBegun) return battle_mask_bit(side, slot);
        b.turn_queue[b.pos] = static_cast<uint8_t>(entry | kBattleQueueBegun);
        battle_turn_start_status(side, slot);
        battle_guard_clear(side, slot);
        // Tested after the tick on purpose of order: poison may just have felled the monster, and
        // a sleep that ended in this tick no longer costs the turn.
        if (battle_monster_can_act(side, slot) && !(battle_status_summary(side, slot) & (1u << kStatusSleep))) {
            return battle_mask_bit(side, slot);
        }
        ++b.pos;
    }
}

int battle_round_order() {
    BattleState& b = battle_state();
    ++b.queue_rounds;
    b.pos = 0;
    for (uint8_t& entry : b.turn_queue) entry = kBattleQueueNone;
    int32_t value[kBattleMonsterSlots];
    bool waiting[kBattleMonsterSlots] = {};
    int32_t count = 0;
    for (int32_t code = 0; code < kBattleMonsterSlots; ++code) {
        if (!monster_alive(code)) continue;
        const int32_t s = battle_monster(code / 3, code % 3)->unit_mon->stats.initiative;
        const int32_t r = SBL_Randi(kInitiativeSpread);
        // With s = 200, a roll of 0 gives 200 - 50 = 150, 25 gives 200 and 50 gives 250.
        value[code] = s + s * (r - 25) / 100;
        waiting[code] = true;
        ++count;
    }
    for (int32_t place = 0; place < count; ++place) {
        int32_t best = -1;
        for (int32_t code = 0; code < kBattleMonsterSlots; ++code) {
            // The lowest drawn value goes first, and a tie goes to the lower code, so side 0 comes
            // before side 1. The waiting test also keeps unset values of absent monsters from
            // being read.
            if (waiting[code] && (best < 0 || value[code] < value[best])) best = code;
        }
        b.turn_queue[place] = static_cast<uint8_t>(best);
        waiting[best] = false;
    }
    return count > 0 ? 1 : 0;
}

int32_t battle_turn_advance() {
    BattleState& b = battle_state();
    // pos stops at kBattleMonsterSlots, which battle_next_actor takes as the sign to start a new
    // round.
    if (b.pos <= kBattleMonsterSlots - 1) ++b.pos;
    return b.pos;
}

int battle_turn_drop(int32_t side, int32_t slot) {
    BattleState& b = battle_state();
    const int32_t code = side * 3 + slot;
    for (int32_t place = b.pos; place < kBattleMonsterSlots; ++place) {
        // Compares the whole entry, flag included, so a turn that has already begun is not matched
        // and stays.
        if (b.turn_queue[place] == code) {
            b.turn_queue[place] = kBattleQueueNone;
            return 1;
        }
    }
    return 0;
}

// The begun flag lets the monster act without another status tick. The remaining places are empty,
// so a new round is drawn after its turn.
void battle_turn_restart(int32_t side, int32_t slot) {
    BattleState& b = battle_state();
    b.pos = 0;
    for (uint8_t& entry : b.turn_queue) entry = kBattleQueueNone;
    b.turn_queue[0] = static_cast<uint8_t>((side * 3 + slot) | kBattleQueueBegun);
}

// Needs a living monster on both sides, neither side having given up, and at least one monster
// anywhere with HP and energy. If everyone standing has 0 energy, the battle cannot go on.
int battle_can_continue() {
    const BattleState& b = battle_state();
    if (b.battle_stalemate_hook && b.battle_stalemate_hook() != 0) return 0;
    for (int32_t side = 0; side < 2; ++side) {
        if (SideGaveUp::get(battle_side(side).flags)) return 0;
        bool standing = false;
        for (int32_t slot = 0; slot < 3; ++slot) standing |= battle_monster_alive(side, slot) > 0;
        if (!standing) return 0;
    }
    for (int32_t code = 0; code < kBattleMonsterSlots; ++code) {
        if (battle_monster_can_act(code / 3, code % 3)) return 1;
    }
    return 0;
}

void battle_turn_start_status(int32_t side, int32_t slot) {
    if (battle_state().phase > kLastPhaseWithTurns) return;
    BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr) return;
    const int32_t row = battle_unit_model(side, slot);
    // Rising order means regeneration heals before poison hurts in the same turn. The loop does
    // not stop if poison brings HP to 0.
    for (int32_t k = 0; k < kBattleStatusCount; ++k) {
        // An earlier tick may have changed the statuses: read them again each time.
        if (battle_monster_status_bits(*m) & (1u << k)) battle_status_tick(row, m, k);
    }
}

void battle_guard_clear(int32_t side, int32_t slot) {
    BattleMonster* m = battle_monster(side, slot);
    if (m != nullptr) StanceGuard::set(m->stance_bits, 0);
}

int battle_status_tick(int32_t row, BattleMonster* monster, int32_t status) {
    if (monster == nullptr || monster->unit_mon == nullptr || status < 0 || status >= kBattleStatusCount) return 0;
    MonsterStats& stats = monster->unit_mon->stats;
    uint32_t base = kStatusRecoveryBase[status];
    if (status >= kStatusPoison) base *= stats.luck;
    // A status ends with a chance of threshold in 1000. Poison with timer 3 and luck 5 gives 3 *
    // 40 + 10 * 5 = 170, or 17 %. Statuses 0..3 have no base, so they cannot end while their timer
    // is 0.
    const uint32_t threshold = monster->timer[status] * kStatusTurnWeight + base;
    const uint32_t r = static_cast<uint32_t>(SBL_Randi(kStatusRoll));
    if (threshold > r) {
        monster->timer[status] = 0;
        battle_monster_clear_status(*monster, status);
        return 1;
    }
    ++monster->timer[status];
    if (status != kStatusRegen && status != kStatusPoison) return 0;
    const int32_t level = battle_monster_status_level(*monster, status);
    // Level 5 gives 50 plus or minus up to 5, so 45..55.
    int32_t amount = kHealthPerLevel * level + (SBL_Randi(201) - 100) * level / 100;
    if (amount < 0) amount = 0;
    const int32_t hp = stats.hp_now;
    if (status == kStatusRegen) {
        battle_popup_number(kPopupHeal, row, amount);
        // Healing stops at the maximum HP, while the popup has already shown the full drawn
        // amount.
        stats.hp_now = static_cast<uint16_t>(hp + amount > stats.hp ? stats.hp : hp + amount);
    } else {
        battle_popup_number(kPopupDamage, row, amount);
        const int32_t left = hp - amount > 0 ? hp - amount : 0;
        // The loss is floored at 0 first, then battle_hp_through_cheats has the last word on the
        // HP that is stored.
        stats.hp_now = static_cast<uint16_t>(battle_hp_through_cheats(monster, kHpChangePoison, hp, left));
    }
    return 0;
}

void battle_monsters_fade_step() {
    int may_fade = 1;
    for (int32_t code = 0; code < kBattleMonsterSlots; ++code) {
        // A monster that answers 1 holds back the fades of those after it. They are still visited,
        // because their tints need updating too.
        if (battle_monster_fade_tint(code / 3, code % 3, may_fade)) may_fade = 0;
    }
}

int battle_monster_fade_tint(int32_t side, int32_t slot, int may_fade) {
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr) return 0;
    const int32_t row = battle_unit_model(side, slot);
    const int32_t a = model_get_alpha(row);
    // A half-faded monster answers 1 even if it may not move this time, and so keeps its claim on
    // the fade.
    int answer = a > 0 && a < kAlphaFull ? 1 : 0;
    const bool fade = may_fade != 0 && !fade_busy(0) && model_is_visible(row);
    if (m->unit_mon->stats.hp_now > 0) {
        if (fade && a <= kAlphaFull - 1) {
            // Capping at 120 before adding 8 keeps the result within 128: 125 becomes 128, not
            // 133.
            model_set_alpha(row, static_cast<uint8_t>((a < 120 ? a : 120) + kAlphaStep));
            model_anim_set_dir(row, 1);
            answer = 1;
        }
        const int32_t tint = tint_index(*m);
        if (tint < 0) {
            model_set_shade(row, kShadePlain, nullptr);
        } else {
            const int32_t pulse = battle_state().pulse;
            uint8_t colour[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < 3; ++i) {
                // The pulse scales the colour, 128 at pulse 64 giving 64. The white tint's 255
                // fits a byte only while pulse is at most 128.
                colour[i] = static_cast<uint8_t>(kStatusTints[tint].colour[i] * pulse / 128);
            }
            model_set_shade(row, kStatusTints[tint].mode, colour);
        }
    } else if (fade) {
        if (a > 0) {
            model_set_alpha(row, static_cast<uint8_t>(a < kAlphaStep ? 0 : a - kAlphaStep));
            answer = 1;
        } else {
            // Reached once alpha is 0. The answer is then 0, which lets the next monster fade.
            model_anim_set_dir(row, 0);
        }
    }
    return answer;
}

// Comparing the remaining distance with step prevents overshoot and wrapping: from 10 to 25 by 10
// it goes 20, then 25. The call that arrives still returns 1, and the one after it returns 0.
int battle_ease_u16(int32_t step, uint16_t target, uint16_t* value) {
    if (value == nullptr || *value == target) return 0;
    if (*value < target) {
        *value = static_cast<uint16_t>(target - *value > step ? *value + step : target);
    } else {
        *value = static_cast<uint16_t>(*value - target > step ? *value - step : target);
    }
    return 1;
}

/*
 * Runs the end of a battle as a chain of phases, one step per battle_end_step call: rewards are
 * settled, the verdict is shown, then side 0's experience is counted up before the scene is
 * popped. Rewards go into the units' battle stats first, while the marshal and roster records keep
 * the older experience. The verdict phase copies those records and derives a step per frame from
 * the difference, and the results phase moves the copies toward the stats, applying levels to the
 * records on the way. The steps share the battle state's phase, timer and outcome, so the phases
 * must run in order.
 */
#include "port/core/src/game/battle/battle_outcome.h"

#include <algorithm>
#include <cstdlib>

#include "port/core/src/game/battle/battle_cheats.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// Divisor for the count-up steps. Gains that don't divide evenly can take longer: 179 points give
// a step of 1, not 2.
constexpr int32_t kCountUpFrames = 90;
constexpr int32_t kExpMonster = 0, kExpMarshal = 1;
constexpr uint32_t kExpMax = 65535;
constexpr uint8_t kFadeStep = 16;
constexpr uint8_t kWaitShort = 30;
constexpr uint8_t kWaitLong = 60;

// Marshal rewards of a win.
constexpr int32_t kMarshalWin = 20;
constexpr int32_t kMarshalKnockOut = 10;
constexpr int32_t kMarshalUnhurt = 20;
constexpr int32_t kMarshalScore = 20;
constexpr int32_t kMarshalPerEnergy = 5;
// Integer division: a power gap below 50 adds nothing.
constexpr int32_t kPowerPerMarshalExp = 50;
constexpr int32_t kMarshalDraw = 5;
constexpr int32_t kMonsterDraw = 2;
constexpr int32_t kMonsterWinKnockOut = 6;
constexpr int32_t kMonsterWin = 4;
// Challenge score of a win.
constexpr int32_t kChallengeKnockOut = 1000;
constexpr int32_t kChallengeWin = 500;
constexpr int32_t kChallengePerLevel = 50;
constexpr int32_t kChallengeUnhurt = 500;

constexpr int32_t kMarkerWinAnim = 1;
constexpr int32_t kMarkerLoseAnim = 2;
constexpr uint16_t kSoundVerdict = 0x1039;
constexpr uint16_t kSoundLevelUp = 0x9007;
constexpr uint16_t kSoundsKnockOutWin[3] = {0x8704, 0x8705, 0x1041};
constexpr uint16_t kSoundsKnockOutLoss[3] = {0x8702, 0x8703, 0x103A};
// Used for every reason other than a knock-out, so also when nobody is left standing.
constexpr uint16_t kSoundsByScore[3] = {0x8700, 0x8701, 0x103A};

// Popups of the verdict.
constexpr int32_t kVerdictHold = 30;
constexpr int32_t kVerdictRise = 10;
constexpr int32_t kVerdictFade = 10;

// Affinity distance bonuses of experience.
constexpr int32_t kAffinityNear = 14;
constexpr int32_t kAffinityMid = 32;
// Exclusive, unlike the two limits above: a distance of 62 still earns 2, a distance of 63 earns
// 0.
constexpr int32_t kAffinityFar = 63;

// The side's current unit. Callers treat null as nothing to reward or count.
BattleUnit* side_unit(int32_t side) { return unit_get(side, battle_side_unit(side)); }

// The marker keeps playing the verdict's animation: queued too, it does not fall back when it wraps.
void marker_plays(int32_t anim) {
    model_anim_queue(kBattleMarkerRow, anim);
    model_anim_play(kBattleMarkerRow, anim);
}

bool standing(int32_t side) {
    for (int32_t slot = 0; slot < kBattleSlots; ++slot)
        if (battle_monster_alive(side, slot)) return true;
    return false;
}

// Null when the slot has no record or the record has no unit monster, so one test covers both.
BattleUnitMonster* entry(int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    return m != nullptr ? m->unit_mon : nullptr;
}

bool from_challenge() { return scene_get(-1) == kSceneChallenge; }

// Sums in 64 bits and clamps before narrowing, so experience sticks at its limits instead of
// wrapping: 65530 plus 20 gives 65535, and a negative gain stops at 0.
uint16_t add_exp(uint16_t exp, int32_t gain) {
    return static_cast<uint16_t>(std::clamp<int64_t>(int64_t{exp} + gain, 0, kExpMax));
}

// Equal bytes have no direction to move in, toward or away.
uint8_t step_toward(uint8_t value, uint8_t target, int32_t steps) {
    // Positive steps stop at the target, negative ones at the ends of the byte. From 10 with
    // target 12, 5 steps give 12 and -3 steps give 7; from 254 with target 250, -3 steps give 255.
    int32_t v = value;
    for (int32_t i = 0; i < std::abs(steps) && v != target; ++i) {
        if (steps > 0) {
            v += v < target ? 1 : -1;
        } else {
            // Away from the target, within a byte.
            const int32_t next = v + (v < target ? -1 : 1);
            if (next < 0 || next > 255) break;
            v = next;
        }
    }
    return static_cast<uint8_t>(v);
}

// Rewards side 0 for a win. As a worked case, a knock-out with all monsters unhurt, 3 energy left,
// an enemy marshal 2 levels higher and a power gap of 120 gives 20 + 10 + 20 + 15 + 2 + 2 = 69
// marshal experience before cheats.
void reward_win(int32_t reason) {
    int32_t p0 = 0, p1 = 0, unhurt = 0, count = 0, energy = 0;
    for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
        if (const BattleUnitMonster* e = entry(0, slot)) {
            p0 += e->stats.power;
            unhurt += e->stats.hp_now >= e->stats.hp ? 1 : 0;
            ++count;
            // A non-null entry implies a non-null record, so the record needs no test of its own
            // here.
            energy += battle_monster(0, slot)->energy;
        }
        if (const BattleUnitMonster* e = entry(1, slot)) p1 += e->stats.power;
    }
    const BattleUnit* u0 = side_unit(0);
    const BattleUnit* u1 = side_unit(1);
    // Enemy level minus own level. Only a positive difference pays; beating a weaker marshal costs
    // nothing.
    const int32_t levels = u0 != nullptr && u1 != nullptr ? u1->marshal_stats.level - u0->marshal_stats.level : 0;
    int32_t marshal = kMarshalWin;
    if (reason == kOutcomeKnockOut) marshal += kMarshalKnockOut;
    if (unhurt == count) marshal += kMarshalUnhurt;
    if (reason != kOutcomeKnockOut && battle_side(1).score / 2 <= battle_side(0).score) marshal += kMarshalScore;
    if (energy > 0) marshal += kMarshalPerEnergy * energy;
    if (levels > 0) marshal += levels;
    if (p1 - p0 > 0) marshal += (p1 - p0) / kPowerPerMarshalExp;
    battle_marshal_add_exp(0, marshal);
    for (int32_t slot = 0; slot < kBattleSlots; ++slot)
        if (battle_monster_alive(0, slot)) battle_affinity_drift(0, slot, 1, 1);
    // Score is added only when the battle was started from the challenge scene. A win by score
    // against a marshal 2 levels higher, with a power gap of 120 and nobody hurt, gives 500 + 100
    // + 120 + 500 = 1220.
    if (from_challenge()) {
        int32_t points = reason == kOutcomeKnockOut ? kChallengeKnockOut : kChallengeWin;
        if (levels > 0) points += kChallengePerLevel * levels;
        if (p1 - p0 > 0) points += p1 - p0;
        if (unhurt == count) points += kChallengeUnhurt;
        battle_score_add(0, points);
    }
    marker_plays(kMarkerWinAnim);
    const int32_t base = reason == kOutcomeKnockOut ? kMonsterWinKnockOut : kMonsterWin;
    // Only monsters still alive earn this; fallen ones get no experience for the win.
    for (int32_t slot = 0; slot < kBattleSlots; ++slot)
        if (battle_monster_alive(0, slot)) battle_exp_add(0, slot, base);
}

// Settles the outcome and its rewards once, then hands over to the verdict phase. Over the title
// scene the battle is simply popped, with no outcome stored and no rewards.
void state_over(BattleState& b) {
    if (scene_get(-1) == kSceneTitle) {
        scene_pop();
        return;
    }
    int32_t reason = 0;
    b.outcome = static_cast<uint8_t>(battle_decide_outcome(&reason));
    uint8_t wait = kWaitShort;
    if (b.outcome == kBattleOutcomeUndecided) {
        battle_marshal_add_exp(0, kMarshalDraw);
        for (int32_t slot = 0; slot < kBattleSlots; ++slot)
            if (battle_monster_alive(0, slot)) battle_exp_add(0, slot, kMonsterDraw);
    } else if (b.outcome == 0) {
        reward_win(reason);
        if (reason == kOutcomeKnockOut) wait = kWaitLong;
    } else {
        if (reason == kOutcomeKnockOut) {
            // A knock-out loss moves each monster's affinity one step away from the marshal's; c
            // is 0, so the marshal's own values stay put.
            for (int32_t slot = 0; slot < kBattleSlots; ++slot) battle_affinity_drift(0, slot, 0, -1);
            wait = kWaitLong;
        }
        marker_plays(kMarkerLoseAnim);
    }
    b.menu_actor = 0;
    b.phase = kPhaseVerdict;
    b.phase_timer = wait;
    b.flags &= static_cast<uint8_t>(~kBattleFlagStatusShown);
    // cmd_side carries the reason to the popup phase. The value -1 becomes a large unsigned
    // number, which is fine because state_popups only tests for zero, meaning a knock-out.
    b.cmd_side = static_cast<uint32_t>(reason);
}

// Waits for the phase timer, which is counted down elsewhere, then starts the popups and prepares
// the count-up.
void state_verdict(BattleState& b) {
    if (b.phase_timer != 0) return;
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            if (!battle_monster_alive(side, slot)) continue;
            const int32_t kind = b.outcome == kBattleOutcomeUndecided ? kPopupDraw
                                 : b.outcome == side                 ? kPopupWin
                                                                     : kPopupLose;
            battle_popup_start(kind, battle_unit_model(side, slot), 0, 0, kVerdictHold, kVerdictRise, kVerdictFade);
        }
    // Comes after the popups, which are placed on the monsters as they stood in the battle, and
    // before the copies below, because splitting a fusion changes the experience of the merged
    // monsters and so their steps.
    for (int32_t side = 0; side < kBattleSides; ++side) battle_unfuse(side);
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleSide& s = battle_side(side);
        const BattleUnit* unit = side_unit(side);
        if (unit == nullptr) continue;
        if (unit->marshal != nullptr) {
            // The step is the gain spread over the count-up: 450 points give 5 per frame. A gain
            // of 40 divides to 0 and is raised to 1, so the step is never zero.
            s.marshal_exp_step =
                static_cast<uint16_t>(std::max(1, (unit->marshal_stats.exp - unit->marshal->exp) / kCountUpFrames));
            // A copy, so the count-up can move its experience without touching the marshal's real
            // record.
            s.marshal_before = *unit->marshal;
        }
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            const BattleUnitMonster& e = unit->monster[slot];
            if (e.roster == nullptr) continue;
            s.exp_step[slot] = static_cast<uint16_t>(std::max(1, (e.stats.exp - e.roster->exp) / kCountUpFrames));
            s.roster_before[slot] = *e.roster;
        }
    }
    snd_play(kSoundVerdict);
    b.phase = kPhasePopups;
}

void state_results(BattleState& b) {
    // The fade ends when the signed byte turns negative: 112 + 16 is 128, stored as -128. Starting
    // from 0 that takes eight frames, and counting begins on the next one.
    if (b.result_alpha >= 0) {
        b.result_alpha = static_cast<int8_t>(b.result_alpha + kFadeStep);
        return;
    }
    bool moved = false;
    // Only side 0 is counted up. The level check follows each count so that it sees the figure
    // just reached.
    if (battle_marshal_exp_count(0)) {
        moved = true;
        battle_marshal_level_up(0);
    }
    for (int32_t slot = 0; slot < kBattleSlots; ++slot)
        if (battle_monster_exp_count(0, slot)) {
            moved = true;
            battle_monster_level_up(0, slot);
        }
    // A frame in which neither the marshal nor a monster moved ends the count-up.
    if (!moved) {
        b.phase = kPhaseLeave;
        b.phase_timer = kWaitLong;
    }
}

void state_popups(BattleState& b, bool popups_ran) {
    if (popups_ran) return;
    // When the results are skipped, neither the count-up nor its level-up calls run.
    if (battle_results_skipped()) {
        b.phase = kPhaseLeave;
        b.phase_timer = kWaitLong;
        return;
    }
    const uint16_t* sounds = b.cmd_side != 0 ? kSoundsByScore : b.outcome == 0 ? kSoundsKnockOutWin
                                                                               : kSoundsKnockOutLoss;
    for (int32_t i = 0; i < 3; ++i) snd_play(sounds[i]);
    b.phase = kPhaseResults;
    // Runs the first results frame at once instead of losing a frame to the phase change.
    state_results(b);
}

bool any_popup_active() {
    for (const BattlePopup& p : battle_state().popups)
        if (p.kind != kPopupFree) return true;
    return false;
}

}  // namespace

// Giving up is tested before who is standing, and side 0 first, so if both sides gave up side 1
// wins. The reason pointer may be null.
int32_t battle_decide_outcome(int32_t* reason) {
    int32_t why = kOutcomeKnockOut;
    int32_t outcome = kBattleOutcomeUndecided;
    if (SideGaveUp::get(battle_side(0).flags)) {
        outcome = 1;
    } else if (SideGaveUp::get(battle_side(1).flags)) {
        outcome = 0;
    } else {
        const bool a = standing(0);
        const bool b = standing(1);
        if (a != b) {
            outcome = a ? 0 : 1;
        } else {
            // Both sides standing and neither standing are alike settled by score; only the reason
            // differs. Equal scores are a draw.
            why = a ? kOutcomeByScore : kOutcomeNobody;
            const uint32_t s0 = battle_side(0).score, s1 = battle_side(1).score;
            outcome = s0 > s1 ? 0 : s1 > s0 ? 1 : kBattleOutcomeUndecided;
        }
    }
    if (reason != nullptr) *reason = why;
    return outcome;
}

void battle_score_add(int32_t side, int32_t points) {
    if (side < 0 || side >= kBattleSides) return;
    if (from_challenge()) {
        // Only the model in slot 0 is looked at. During a challenge, these card positions leave
        // the side's score unchanged, for gains and losses alike.
        const int32_t card = model_slot_get_card_pos(battle_unit_model(side, 0));
        if ((card >= 161 && card <= 163) || (card >= 180 && card <= 182)) return;
    }
    uint32_t& score = battle_side(side).score;
    // Saturates at both ends: a score of 30 with -50 points becomes 0. Negating in 64 bits keeps
    // the lowest int32_t value from overflowing.
    if (points >= 0) score = score > UINT32_MAX - static_cast<uint32_t>(points) ? UINT32_MAX : score + points;
    else score = score < static_cast<uint32_t>(-int64_t{points}) ? 0 : score - static_cast<uint32_t>(-int64_t{points});
}

// Adds a bonus for closeness to the marshal, summed over the three affinities. Differences of 5, 2
// and 7 make 14, which earns 6, so a knock-out win's base of 6 becomes 12 before cheats.
void battle_exp_add(int32_t side, int32_t slot, int32_t base) {
    BattleUnitMonster* e = entry(side, slot);
    const BattleUnit* unit = side_unit(side);
    if (e == nullptr || unit == nullptr) return;
    int32_t distance = 0;
    for (int32_t k = 0; k < 3; ++k) distance += std::abs(e->stats.aff[k] - unit->marshal_stats.aff[k]);
    const int32_t bonus = distance <= kAffinityNear ? 6 : distance <= kAffinityMid ? 4 : distance < kAffinityFar ? 2 : 0;
    e->stats.exp = add_exp(e->stats.exp, battle_exp_through_cheats(side, kExpMonster, base + bonus));
}

void battle_marshal_add_exp(int32_t side, int32_t amount) {
    BattleUnit* unit = side_unit(side);
    if (unit != nullptr)
        unit->marshal_stats.exp = add_exp(unit->marshal_stats.exp, battle_exp_through_cheats(side, kExpMarshal, amount));
}

// Moves affinities in the lasting records, not in the battle stats that battle_exp_add measures. c
// steps the marshal relative to the monster and d the monster relative to the marshal; a negative
// count moves away. Side 1 never drifts.
void battle_affinity_drift(int32_t side, int32_t slot, int32_t c, int32_t d) {
    if (side != 0) return;
    const BattleUnit* unit = side_unit(side);
    const BattleUnitMonster* e = entry(side, slot);
    if (unit == nullptr || unit->marshal == nullptr || e == nullptr || e->roster == nullptr) return;
    MarshalEntry& marshal = *unit->marshal;
    RosterEntry& roster = *e->roster;
    for (int32_t k = 0; k < 3; ++k) {
        // Kept from before the monster moves, so both sides step from the old values: a monster at
        // 11 and a marshal at 10 trade places with one step each.
        const uint8_t monster = roster.aff[k];
        if (d != 0) roster.aff[k] = step_toward(roster.aff[k], marshal.aff[k], d);
        if (c != 0) marshal.aff[k] = step_toward(marshal.aff[k], monster, c);
    }
}

// Splits a fused monster back into its members and passes on its defeat and its extra experience.
// Does nothing if the side has no fusion.
void battle_unfuse(int32_t side) {
    BattleSide& s = battle_side(side);
    if (s.fused_mask == 0) return;
    const BattleUnitMonster* fused = entry(side, s.fused_slot);
    if (fused == nullptr) return;
    // Read before the reset, which sets up the side's records again.
    const int32_t hp = fused->stats.hp_now;
    const int32_t exp = fused->stats.exp;
    const uint8_t merged = s.fused_mask;
    s.fused_mask = 0;
    s.fused_slot = 0;
    // Eight mask bits per side: side 1 selects 0xFF00.
    battle_monsters_reset(0, kMonsterMaskAll & (0xFFu << (side * 8)));
    int32_t n = 0, total = 0;
    for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
        BattleUnitMonster* e = (merged >> slot) & 1 ? entry(side, slot) : nullptr;
        if (e == nullptr) continue;
        // If the fused monster fell, all its members fall with it.
        if (hp == 0) e->stats.hp_now = 0;
        total += e->stats.exp;
        ++n;
    }
    if (n == 0 || total / n >= exp) return;
    // The lead over the members' average is shared out: 300 against three members totalling 600
    // leaves 100, so 33 each. battle_exp_add then puts its affinity bonus on top.
    const int32_t gain = (exp - total / n) / n;
    for (int32_t slot = 0; slot < kBattleSlots; ++slot)
        if ((merged >> slot) & 1 && entry(side, slot) != nullptr) battle_exp_add(side, slot, gain);
}

// Moves the copied experience one step toward the battle total. A nonzero result keeps the results
// phase going.
int battle_marshal_exp_count(int32_t side) {
    BattleSide& s = battle_side(side);
    const BattleUnit* unit = side_unit(side);
    if (unit == nullptr || unit->marshal == nullptr) return 0;
    return battle_ease_u16(s.marshal_exp_step, unit->marshal_stats.exp, &s.marshal_before.exp);
}

int battle_marshal_level_up(int32_t side) {
    const BattleUnit* unit = side_unit(side);
    if (unit == nullptr || unit->marshal == nullptr) return 0;
    // Takes the figure counted so far, not the final total, so levels come up during the count-up.
    // The change goes to the marshal's lasting record.
    const int levelled = marshal_apply_level(battle_side(side).marshal_before.exp, unit->marshal_def, unit->marshal);
    if (levelled) snd_play(kSoundLevelUp);
    return levelled;
}

int battle_monster_exp_count(int32_t side, int32_t slot) {
    const BattleUnit* unit = side_unit(side);
    if (unit == nullptr || slot < 0 || slot >= kBattleSlots || unit->monster[slot].roster == nullptr) return 0;
    BattleSide& s = battle_side(side);
    return battle_ease_u16(s.exp_step[slot], unit->monster[slot].stats.exp, &s.roster_before[slot].exp);
}

// The monster counterpart of battle_marshal_level_up: the copy supplies the experience and the
// roster record receives the level.
int battle_monster_level_up(int32_t side, int32_t slot) {
    const BattleUnit* unit = side_unit(side);
    if (unit == nullptr || slot < 0 || slot >= kBattleSlots || unit->monster[slot].roster == nullptr) return 0;
    const BattleUnitMonster& e = unit->monster[slot];
    const int levelled = monster_apply_level(battle_side(side).roster_before[slot].exp, e.def, e.roster);
    if (levelled) snd_play(kSoundLevelUp);
    return levelled;
}

// Without a hook the results are shown.
int battle_results_skipped() {
    const BattleState& b = battle_state();
    return b.battle_skip_results_hook != nullptr ? b.battle_skip_results_hook() : 0;
}

// Expects one call per frame. Phases outside the end of the battle fall through without effect.
void battle_end_step() {
    BattleState& b = battle_state();
    switch (b.phase) {
        case kPhaseOver: state_over(b); break;
        case kPhaseVerdict: state_verdict(b); break;
        case kPhasePopups: state_popups(b, any_popup_active()); break;
        case kPhaseResults: state_results(b); break;
        case kPhaseLeave:
            if (b.phase_timer == 0) scene_pop();
            break;
        default: break;
    }
}

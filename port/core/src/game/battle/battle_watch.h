#pragma once
// The watchers that follow an action's running effect module frame by frame:
// its sound cues, the targets' flinches on its hits, the attacker's lunge, and
// the action's outcome once the module (and the attack's animation) has ended.
// Each watcher answers 1 on the frame it applied the outcome. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/state/battle_state.h"

// The kinds of the monsters' sound cues.
inline constexpr int32_t kCueBasic = 1;
inline constexpr int32_t kCueSpecial = 3;

// Which watcher runs; the values are the phases that call them.
enum WatchKind : int32_t {
    kWatchBasic = 26,
    kWatchSpecial = 39,
    kWatchLinked = 43,
    kWatchHeal = 47,
    kWatchStatus = 51,
    kWatchRevive = 55,
    kWatchAttack = 59,
    kWatchInitiative = 63,
    kWatchEnergy = 67,
    kWatchCardHeal = 80,
    kWatchCardRevive = 84,
    kWatchCardDamage = 88,
    kWatchCardStatus = 92,
    kWatchCardRaise = 96,
    kWatchCardLower = 100,
};

// The watcher of a phase with its targets and the targets hit (for the kinds that use them).
int battle_watch(int32_t kind, int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits);
int battle_watch_basic(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits);
int battle_watch_special_hits(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits);
int battle_watch_linked(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_heal(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_status(int32_t side, int32_t slot, MonsterMask targets, MonsterMask hits);
int battle_watch_revive(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_attack(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_initiative(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_energy(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_heal(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_revive(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_damage(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_status(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_raise(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_card_lower(int32_t side, int32_t slot, MonsterMask targets);
int battle_watch_fusion(int32_t side, int32_t slot, int32_t fusion_slot);
int battle_watch_summon(int32_t side, int32_t slot, int32_t slot0);

void battle_apply_effect_hit(int32_t side, int32_t slot, int32_t result);
int battle_cue_attack(int32_t kind, int32_t side, int32_t slot);
int battle_cue_card(int32_t side, int32_t slot, int32_t card);

void battle_lunge_timing(int32_t side, int32_t slot, int32_t target_side, int32_t target_slot);
void battle_lunge_move(int32_t side, int32_t slot, int32_t target_side, int32_t target_slot, float x);
int battle_home_position(int32_t side, int32_t slot, Vec* out);
// Null rotation: the model's own.
int battle_front_point(int32_t side, int32_t slot, const Vec* rotation, Vec* out);

#pragma once
// What a battle monster may do now and at whom: its statuses as bits, whether it
// can act, use its special or a card, the targets and bystanders of specials and
// cards, the monster filters, the centre of a group, the turn of an attacker
// toward its targets and the camera's stick zoom. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/state/battle_state.h"

struct SkillDef;

// Monster filter bits (battle_monster_matches); the action machine's bit 2
// leaves the acting monster out.
inline constexpr uint32_t kFilterAlive = 0x001;
inline constexpr uint32_t kFilterDown = 0x002;
inline constexpr uint32_t kFilterNotActor = 0x004;
inline constexpr uint32_t kFilterClass0 = 0x008;  // class_id n is kFilterClass0 << n
inline constexpr uint32_t kFilterAbility14 = 0x400;

inline constexpr int32_t kStatusRegen = 0;    // heals by its level each turn
inline constexpr int32_t kStatusWeaken = 1;   // a hit lowers the attacker's attack
inline constexpr int32_t kStatusCounter = 2;  // a hit is struck back
inline constexpr int32_t kStatusShield = 3;   // halves the damage taken
inline constexpr int32_t kStatusPoison = 4;
inline constexpr int32_t kStatusSleep = 5;    // the turn is skipped
inline constexpr int32_t kStatusSilence = 6;  // only the basic attack and the information screen
inline constexpr int32_t kStatusBlind = 7;    // the monster's own hits are easy to evade

// Card categories that can be used in battle, and card effects.
inline constexpr int32_t kCardEffectHeal = 0;
inline constexpr int32_t kCardEffectRevive = 1;
inline constexpr int32_t kCardEffectFusion = 6;
inline constexpr int32_t kSpecialKindRevive = 4;
inline constexpr int32_t kTargetModeLast = 13;

constexpr MonsterMask battle_side_mask(int32_t side) { return 7u << (side * 8); }

// The eight statuses as bits 0..7 as the record holds them (whatever the HP).
uint8_t battle_monster_status_bits(const BattleMonster& m);
// Status 0 and 4: the level 0..15; the others 0 or 1.
int32_t battle_monster_status_level(const BattleMonster& m, int32_t status);
void battle_monster_clear_status(BattleMonster& m, int32_t status);
const SkillDef* battle_card_def(const BattleMonster& m, int32_t card);

// A monster in the slot with its definition: the rules act only between such
// monsters, as masks built from the data of mods may name others.
bool battle_monster_present(int32_t side, int32_t slot);
bool battle_pair_present(int32_t a, int32_t b, int32_t c, int32_t d);

uint8_t battle_status_summary(int32_t side, int32_t slot);
int battle_monster_can_act(int32_t side, int32_t slot);
int battle_slot_filled(int32_t side, int32_t slot);
int battle_monster_down(int32_t side, int32_t slot);
int battle_monster_class_is(int32_t side, int32_t slot, int32_t class_id);
int battle_monster_has_ability14(int32_t side, int32_t slot);

// Every chosen test of the filter holds (tests 0: any slot, an empty one too).
int battle_monster_matches(uint32_t tests, int32_t side, int32_t slot);
MonsterMask battle_mask_filter(uint32_t filter, MonsterMask mask);
int battle_mask_average_point(MonsterMask mask, Vec* out);

MonsterMask battle_special_ready(int32_t side, int32_t slot, MonsterMask* bystanders);
MonsterMask battle_special_target_set(int32_t side, int32_t slot, MonsterMask* bystanders);
MonsterMask battle_card_targets(int32_t side, int32_t slot, int32_t skill_id, MonsterMask* bystanders);
uint32_t battle_cards_usable(int32_t side, int32_t slot, uint32_t* with_bystanders);

// t from 0 (the rest facing) to 1 (facing attack_dir).
void battle_turn_toward(int32_t side, int32_t slot, float t);

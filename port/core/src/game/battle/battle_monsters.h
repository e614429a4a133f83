#pragma once
// The battle's monster records: set-up from the sides' units, resets, abilities
// and statuses, model rows, the sounds and pictures a battle loads, and its
// music. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

// battle_enter's flags.
constexpr int32_t kBattleEnterLoadAssets = 0x04;
constexpr int32_t kBattleEnterHideMismatch = 0x08;
// battle_monsters_reset's flags.
constexpr int32_t kResetKeepEntry = 0x02;
constexpr int32_t kResetLoadEffects = 0x04;
constexpr int32_t kResetAbilities = 0x08;
// battle_monster_apply_abilities's parts.
constexpr int32_t kApplyAbilities = 0x01;
constexpr int32_t kApplySpecial = 0x02;

// Model rows: the arena's scenery fills 20..39, the last of them the acting marker.
constexpr int32_t kBattleSceneryFirstRow = 20;
constexpr int32_t kBattleSceneryRows = 20;
constexpr int32_t kBattleMarkerRow = 39;

void battle_monster_init(BattleMonster* record, BattleUnitMonster* unit_mon);
void battle_monster_reset(BattleMonster* record, BattleUnitMonster* unit_mon);
void battle_monsters_reset(int32_t flags, MonsterMask mask);
void battle_monster_apply_abilities(int32_t what, int32_t side, int32_t slot);
// How many statuses were set; a status of 8 or more sets all eight.
int32_t battle_status_inflict(BattleMonster* record, int32_t status, int32_t value);
int battle_monster_has_special_card(int32_t side, int32_t slot);
void battle_side_update_marshal_flag(int32_t side);
void battle_init_monsters(int32_t flags);
void battle_load_effects(MonsterMask mask);
int battle_monster_load_sound(int32_t side, int32_t slot, int32_t load);
// The demonstration's two pictures: system assets of this sub id.
inline constexpr int32_t kDemoPictureSub = 6;
void battle_load_pictures(int32_t flags);
void battle_place_monster_models(int32_t flags);
void battle_play_music();

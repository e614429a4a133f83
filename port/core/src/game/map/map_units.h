#pragma once
// The map's units and bases: set-up from the script header, the operations the
// script and the modes share (engagements, entering a base, placement), and the
// per-frame movement. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct BattleUnitMonster;
struct Formation;
struct MapUnit;

constexpr int32_t kMapBaseRowFirst = 30;
constexpr int32_t kMapPointerRow = 39;
constexpr float kMapEdge = 1408.0f;
constexpr int32_t kSpeedClasses = 11;
extern const float kMapUnitSpeed[kSpeedClasses];

inline int32_t map_unit_index(int32_t side, int32_t slot) { return side * 8 + slot; }

// The formation that a unit's BattleUnit was built from; null when none.
Formation* map_unit_formation(int32_t side, int32_t slot);
// The entry of a unit's lead monster: the first of its three that holds a monster in
// use, entry 0 when none does.
int32_t map_unit_lead_entry(const BattleUnit& u);
// Move class and speed class from the monster's stats (its abilities and its
// marshal's change them), radius from its record; false when the monster is
// unknown or its speed class lies past the speed table.
bool map_unit_refresh_class(MapUnit& u, const BattleUnitMonster& monster);
void map_unit_ring_init(MapUnit& u, int32_t side);
int map_unit_enter_base(int32_t side, int32_t slot);
// Takes a slot out of its base's garrison list, keeping the list packed.
void map_base_garrison_remove(int32_t b, int32_t slot);
int32_t map_base_arena(int32_t kind);
// Moves the marshal's and each living monster's affinities toward each other.
int unit_affinity_converge(int32_t side, int32_t slot, int32_t amount);
int32_t map_army_upkeep();
void map_reset_windows();
// Mode 9 from here on: the two units and the base (255 none) of the engagement.
void map_engage_begin(int32_t unit, int32_t target, int32_t base);
// The per-frame steps of the units and bases.
void map_unit_set_target(MapUnit& u, int32_t kind, int32_t index);
int map_unit_deploy(int32_t side, int32_t slot, int32_t kind, int32_t index);
void map_unit_order_point(int32_t slot);
// Every unit chosen in the unit list walks to the record under the list cursor.
void map_selection_order_unit();
void map_enemy_orders();
void map_units_move();
// Each base's model is shown only while its sphere is in view.
void map_bases_show_in_view();
void map_sorties_update();
int map_unit_blocked(MapUnit& u, int32_t side, int32_t slot);
int map_unit_clamp_edge(int32_t side, int32_t slot);
int map_unit_arrive_base(int32_t side, int32_t slot);
int map_unit_meet_enemy(int32_t slot);
int map_base_captured(int32_t side, int32_t b);
int map_units_tick();
void map_towers_update();
int map_battle_separate();
void map_units_push_step();
void map_clamp_push(MapUnit& u);
void map_bases_init();
void map_units_init();
void map_models_place();

#pragma once
// The game's rule tables as its code reads them (monsters, marshals, skills,
// missions, stages) and the rules that turn records and experience into levels
// and battle stats. Main thread only.
#include <cstdint>

#include "port/core/src/game/data/game_records.h"

struct RosterEntry;
struct MarshalEntry;
struct MarshalStats;
struct MonsterStats;
struct BattleUnit;

constexpr int32_t kMonsterFlagEntries = 65536;
constexpr uint8_t kMonsterHasRoster = 1u << 0;
constexpr uint8_t kMonsterHasDef = 1u << 1;
constexpr int32_t kMarshalNone = 57;
constexpr int32_t kLevelMax = 99;

// One byte per 16-bit monster id: bit 0 roster records, bit 1 a MonsterDef.
extern uint8_t monster_flags[kMonsterFlagEntries];
void monster_flags_reset();

const MonsterDef* monster_def_get(int32_t id);
int monster_def_get_size(int32_t id, float* out);
float monster_half_extent(int32_t id);
int32_t monster_slot_bit(int32_t id, int32_t bit);
int32_t monster_card_number(int32_t id);
// A mod's new monster's donor, whose sound bank and cues it uses; any other id itself.
int32_t monster_donor(int32_t id);
// The basic-attack effect module of a monster: its own table entry, else its id.
int32_t MON_FX_B(int32_t id);
int32_t monster_from_card_number(int32_t number);
const MarshalDef* marshal_def_get(int32_t id);
const SkillDef* skill_def_get(int32_t id);
// Arenas 0 to 19 of the table read from main.dol, and 20 to 49 when a mod
// defines them; nothing for other ids.
const ArenaDef* arena_def_get(int32_t id);
const StageDef* stage_def_get(int32_t id);
const MissionDef* mission_def_get(int32_t story, int32_t mission);
int32_t exp_for_level(int32_t level);
int32_t level_from_exp(int32_t exp);

int32_t mission_get_stage();
int32_t mission_get_deploy_max();
int32_t mission_get_required();
int32_t mission_get_allowed();

int roster_init_from_def(int32_t level, const MonsterDef* def, RosterEntry* roster);
int roster_reset_from_def(int32_t level, const MonsterDef* def, RosterEntry* roster);
int monster_apply_level(int32_t exp, const MonsterDef* def, RosterEntry* roster);
int marshal_roster_init_from_def(int32_t level, const MarshalDef* def, MarshalEntry* entry);
int marshal_roster_reset_from_def(int32_t level, const MarshalDef* def, MarshalEntry* entry);
int marshal_apply_level(int32_t exp, const MarshalDef* def, MarshalEntry* entry);
int marshal_stats_build(int full, const MarshalDef* def, const MarshalEntry* entry, MarshalStats* out);
int monster_calc_stats(int full, int32_t side, const MarshalDef* marshal_def, const MarshalEntry* marshal_entry,
                       const MarshalStats* marshal_stats, const MonsterDef* def, const RosterEntry* roster,
                       MonsterStats* out);
int unit_build(BattleUnit* unit, int32_t side, int32_t team, int full);

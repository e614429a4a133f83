#pragma once
// The game's data tables, filled from the disc's main.dol before the game runs
// and then changed only by mods. Main thread only.
#include <cstdint>

#include "port/core/src/game/data/game_records.h"

struct StageTable {
    StageDef stage[kStageCount];
    BlankStageDef blank[kBlankStageCount];
};
static_assert(sizeof(StageTable) == 58320);

extern ArenaDef game_arena_defs[kArenaCount];
extern StageTable game_stage_table;
extern MonsterDef game_monster_defs[kMonsterIdCount];
extern MarshalDef game_marshal_defs[kMarshalCount];
extern uint16_t game_exp_table[100];
extern uint8_t game_growth_table[1200];
extern uint8_t game_marshal_growth[30];
extern uint16_t game_affinity_bonus[165];
extern uint8_t game_affinity_thresholds[5];
extern SkillDef game_skill_defs[kSkillCount];
extern char game_skill_names[kSkillCount][kSkillNameBytes];
extern const char* skill_dev_names[kSkillCount];
extern uint16_t monster_card_numbers[kCardNumberEntries];
extern MissionDef mission_defs[kMissionRows];
extern uint8_t game_mission_counts[kStoryCount];
extern StartUnitDef game_start_units[kStartUnitCount];
extern DebugDuelDef game_debug_duels[kDebugDuelCount];
// The bases of each stage; a stage whose rows are not filled has none.
extern StageBaseDef stage_base_rows[kStageCount][kStageBases];

// The first row of each story's missions in mission_defs.
constexpr int32_t kMissionRowStart[kStoryCount] = {0, 38, 75};
// The disc's own missions per story.
constexpr int32_t kMissionRetailCount[kStoryCount] = {22, 21, 10};

// The basic-attack effect module of each monster id.
extern uint8_t monster_basic_effects[kMonsterIdCount];

// The monster index of a card number: its position in the card-number table, -1 when absent.
int32_t model_monster_index(int32_t card);

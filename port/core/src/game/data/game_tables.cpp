/*
 * Holds the storage for the game's data tables, zeroed at start-up apart from the stage bases, and
 * finds which index carries a card number.
 */
#include "port/core/src/game/data/game_tables.h"

ArenaDef game_arena_defs[kArenaCount];
StageTable game_stage_table;
MonsterDef game_monster_defs[kMonsterIdCount];
MarshalDef game_marshal_defs[kMarshalCount];
uint16_t game_exp_table[100];
uint8_t game_growth_table[1200];
uint8_t game_marshal_growth[30];
uint16_t game_affinity_bonus[165];
uint8_t game_affinity_thresholds[5];
SkillDef game_skill_defs[kSkillCount];
char game_skill_names[kSkillCount][kSkillNameBytes];
const char* skill_dev_names[kSkillCount];
uint16_t monster_card_numbers[kCardNumberEntries];
MissionDef mission_defs[kMissionRows];
uint8_t game_mission_counts[kStoryCount];
StartUnitDef game_start_units[kStartUnitCount];
DebugDuelDef game_debug_duels[kDebugDuelCount];
StageBaseDef stage_base_rows[kStageCount][kStageBases];
namespace {
// Until the rows are read, every stage has no bases.
[[maybe_unused]] const bool g_stage_bases_empty = [] {
    // Zeroed storage would give each base kind 0, which differs from the empty marker 255.
    for (auto& row : stage_base_rows)
        for (StageBaseDef& b : row) b.kind = kStageBaseNone;
    return true;
}();
}  // namespace
uint8_t monster_basic_effects[kMonsterIdCount];

int32_t model_monster_index(int32_t card) {
    if (card < 0) return -1;
    // The lowest index wins when entries share a number. The scan covers 10001 entries, so a
    // result can be 10000, one above kMonsterIdMax.
    for (int32_t i = 0; i < kCardNumberEntries; ++i) {
        if (monster_card_numbers[i] == card) return i;
    }
    return -1;
}

#pragma once
// Map stages beyond the disc's: mods define stages 23 to 28. Stages 23 to 26
// have records in the game's stage table; 27 and 28 (and 29, which no mod may
// take) are short blank rows there, so their records and bases live here. The
// game asks these lookups for every stage id 0..29. Installing the game data
// resets them before any mod content. Main thread only.
#include <cstdint>

#include "port/core/src/game/data/game_records.h"

constexpr int32_t kNewStageFirst = 23;
constexpr int32_t kNewStageLast = 28;
constexpr int32_t kStageIdCount = 30;
constexpr int32_t kRetailMapStages = 23;  // stages 0..22 have maps on the disc

// The record a new stage is written into: 23..26 the game's own, 27 and 28 this
// module's; null otherwise.
StageDef* new_stage_def(int32_t id);
// The 8 bases of a new stage 23..28; null otherwise.
StageBaseDef* new_stage_bases(int32_t id);
// The record the game reads for stage 0..29 (27..29 blank unless a mod defined
// 27 or 28); null otherwise.
StageDef* stage_record(int32_t id);
// The 8 bases of stage 0..29; null otherwise.
StageBaseDef* stage_bases(int32_t id);
// 1 when stage 0..29 is defined by an installed mod.
int stage_is_new(int32_t id);
void stage_define(int32_t id);
// No stage of a mod: flags cleared, the records of 27..29 blank (every placement 9999).
void new_stage_tables_reset();

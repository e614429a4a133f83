#pragma once
// Mods' new stages: collected once per merged data from its [new_stage.<id>]
// edits, installed into the game's stage records (a copy of a retail stage,
// a retail stage taken by reference, or empty, with the mod's scenery laid out
// for the scene buffer), and reset each time the game data is installed.
// Main thread only.
#include <cstdint>

#include "port/src/mods/scenery_piece.h"

struct ModData;

// The new stages of the merged data (the first call collects); sink takes sentences.
int32_t new_stages_collect(const ModData* data, ScenerySinkFn sink, void* context);
const NewStage* new_stage_get(const ModData* data, int32_t n);
void new_stage_install(const NewStage& stage);
// Keeps the bases and scene offset tables of stages 23..29 as they are now (once).
void new_stages_snapshot();
// No stage of a mod: stages 23..29 as the program started.
void new_stages_reset();
// One line per installed mission played on a stage of 27 or more that no installed mod defines.
int32_t stage_missions_check();

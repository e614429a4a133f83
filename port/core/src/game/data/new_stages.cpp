/*
 * Gives stages one id range over two stores: ids below kStageCount resolve to the game's tables,
 * higher ones to the arrays here. The new_stage lookups narrow that range to the new-stage ids
 * before calling the general ones, and none of the pointer lookups checks the defined flag.
 */
#include "port/core/src/game/data/new_stages.h"

#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"

namespace {

constexpr int32_t kOwnFirst = kStageCount;  // the first stage whose record the game's table lacks
constexpr int32_t kOwnCount = kStageIdCount - kOwnFirst;

StageDef g_own_defs[kOwnCount];
StageBaseDef g_own_bases[kOwnCount][kStageBases];
uint8_t g_defined[kStageIdCount];

[[maybe_unused]] const bool g_reset_at_start = [] {
    new_stage_tables_reset();
    // The reset does not touch the base rows, so their empty marker is set here; a zeroed kind
    // would not equal 255.
    for (auto& row : g_own_bases)
        for (StageBaseDef& base : row) base.kind = kStageBaseNone;
    return true;
}();

}  // namespace

StageDef* new_stage_def(int32_t id) {
    if (id < kNewStageFirst || id > kNewStageLast) return nullptr;
    return stage_record(id);
}

StageBaseDef* new_stage_bases(int32_t id) {
    if (id < kNewStageFirst || id > kNewStageLast) return nullptr;
    return stage_bases(id);
}

StageDef* stage_record(int32_t id) {
    if (id < 0 || id >= kStageIdCount) return nullptr;
    // With 27 stages in the game's table, id 26 is its last record and id 27 is g_own_defs[0].
    return id < kOwnFirst ? &game_stage_table.stage[id] : &g_own_defs[id - kOwnFirst];
}

StageBaseDef* stage_bases(int32_t id) {
    if (id < 0 || id >= kStageIdCount) return nullptr;
    return id < kOwnFirst ? stage_base_rows[id] : g_own_bases[id - kOwnFirst];
}

int stage_is_new(int32_t id) { return id >= 0 && id < kStageIdCount && g_defined[id] ? 1 : 0; }

void stage_define(int32_t id) {
    // Other ids are ignored without a report, and the stage's record and bases stay unchanged.
    if (id >= kNewStageFirst && id <= kNewStageLast) g_defined[id] = 1;
}

void new_stage_tables_reset() {
    std::memset(g_defined, 0, sizeof g_defined);
    std::memset(g_own_defs, 0, sizeof g_own_defs);
    for (StageDef& def : g_own_defs)
        for (ScenePlacement& place : def.place) place.model_id = kPlacementEmpty;
}

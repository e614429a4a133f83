#include "port/core/src/game/data/scene_offsets.h"

// The disc's scenery and event-scene layouts are not known to this program:
// these tables start empty, and whoever lays a scene archive out (a mod's new
// stage or arena, a test) fills its table.
uint32_t g_arena_scene_offsets[kRetailArenaTables][kSceneOffsetCount] = {};
uint32_t g_stage_scene_offsets[kStageTables][kSceneOffsetCount] = {};
uint32_t evt_scene_mrg_offsets[kEventSceneModels + 1] = {};

const uint32_t asset_system_offsets[8] = {0, 134048, 155552, 403968, 418368, 527584, 996640, 1008224};
const uint32_t asset_event_offsets[10] = {0,      153664, 307328,  460992,  614656,
                                          768320, 921984, 1075648, 1229312, 1921344};
const uint32_t asset_effect_offsets[2] = {0, 212864};

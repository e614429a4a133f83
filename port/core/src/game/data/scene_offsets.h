#pragma once
// The game's member offset tables of its record archives: member i of an
// archive is the byte range [t[i], t[i + 1]). The scenery tables are variables,
// since new stages and arenas of mods write theirs; a table whose offsets are
// all 0 has only empty members. Main thread only.
#include <cstdint>

constexpr int32_t kSceneryPieces = 20;
constexpr int32_t kSceneOffsetCount = kSceneryPieces + 1;
constexpr int32_t kRetailArenaTables = 20;
constexpr int32_t kStageTables = 30;
constexpr int32_t kEventSceneModels = 24;
// The buffer a whole scene archive is read into: every laid-out scene ends within it.
constexpr uint32_t kSceneBufferBytes = 0x2000000;
constexpr uint32_t kScenePieceAlign = 32;

extern uint32_t g_arena_scene_offsets[kRetailArenaTables][kSceneOffsetCount];
extern uint32_t g_stage_scene_offsets[kStageTables][kSceneOffsetCount];
extern uint32_t evt_scene_mrg_offsets[kEventSceneModels + 1];

extern const uint32_t asset_system_offsets[8];
extern const uint32_t asset_event_offsets[10];
extern const uint32_t asset_effect_offsets[2];

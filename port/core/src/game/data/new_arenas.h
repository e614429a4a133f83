#pragma once
// Arenas beyond the disc's: mods define arenas 20 to 49 (records of their own
// here) and may redefine arena 19, the disc's empty arena. Each arena behaves
// like a disc arena wherever the game tests an arena number. Installing the game
// data resets these tables before any mod content. Main thread only.
#include <cstdint>

#include "port/core/src/game/data/game_records.h"

constexpr int32_t kArenaEmpty = 19;  // the disc's arena without a camera position
constexpr int32_t kArenaIdCount = 50;
constexpr int32_t kNewArenaFirst = kArenaCount;
constexpr uint16_t kPlacementEmpty = 9999;

// The record a new arena is written into: 19 the game's own record, 20..49 the
// records of mods' arenas; null otherwise.
ArenaDef* new_arena_def_slot(int32_t id);
// The record of arena 20..49 when a mod defined it; null otherwise.
const ArenaDef* new_arena_def(int32_t id);
// 1 when arena 0..49 is defined by an installed mod.
int arena_is_new(int32_t id);
// The disc arena whose behaviour an arena borrows: a mod's arena 19..49 its
// like arena, any other arena itself.
int32_t port_arena_like(int32_t id);
// Marks arena 19..49 as a mod's, behaving like `like` (19 when above 19).
void arena_define(int32_t id, int32_t like);
// No arena of a mod: flags cleared, records 20..49 empty (every placement 9999),
// every arena behaving like itself.
void new_arena_tables_reset();

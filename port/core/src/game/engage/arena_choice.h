#pragma once
// Which arena a battle is fought in. An engagement on the map names a map cell id
// (99 is the wall); when that cell holds no arena, the nearest usable cell on the
// line between the two units is taken. The battle's enter step guards the arena
// once more and falls back to the first arena that can hold a battle. Fall-backs
// are reported on standard output with "[arena]". Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/engage/arena_masks.h"

constexpr int32_t kArenaWallCell = 99;
constexpr int32_t kArenaReasonBytes = 300;
constexpr int32_t kArenaNone = -1;

// A map cell's id at map point (x, z); user is the caller's.
using ArenaCellFn = int32_t (*)(float x, float z, void* user);

int arena_usable(int32_t id);
// The first usable cell id on the segment, from its midpoint outwards, alternating
// toward the first and the second end; its point written out. -1 (out unchanged): none.
int32_t arena_find_cell_on_line(float x1, float z1, float x2, float z2, ArenaCellFn cell, void* user, float* out_x,
                                float* out_z);
// The arena an engagement takes: id when usable, else the nearest usable cell on the
// line between the units (cell_at reads the map's terrain), else id unchanged.
int32_t arena_engage_cell(int32_t id, const Vec* unit_a_pos, const Vec* unit_b_pos, ArenaCellFn cell_at);
// The arena the battle is fought in: the handed one when it can hold a battle
// (defined, and its camera settles), else the first of the game's arenas that
// can; kArenaNone when none can.
int32_t battle_arena_guard(int32_t arena);

#pragma once
// Which terrain cells a battle can be fought on. A map cell's id is the arena of a
// battle fought on it: the wall (0x63) never starts one, id 17 is fought in arena 3,
// every other id must be an arena that can hold a battle (with the current arena
// view of the mod being read, or the installed tables). Main thread only.
#include <cstddef>
#include <cstdint>

constexpr int32_t kTerrainColumns = 90;
constexpr int32_t kTerrainRows = 90;
constexpr uint8_t kTerrainWallId = 0x63;        // no battle starts here, and none is refused for it
constexpr uint8_t kTerrainShallowsId = 17;       // fought in arena 3
constexpr int32_t kTerrainShallowsArena = 3;

// 1 when cells of this id are fine, else 0 with the reason.
int terrain_id_usable(int32_t id, char* text, size_t size);
// The number of the 90 x 90 cells whose id is not usable, cells equal to base's (when
// given) left alone; the first is written out with its reason. Each id is judged once.
int32_t terrain_cells_check(const uint8_t* cells, const uint8_t* base, int32_t* column, int32_t* row, int32_t* id,
                            char* text, size_t size);

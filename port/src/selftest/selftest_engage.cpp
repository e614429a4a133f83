// The "engage" group: which terrain cell ids hold a battle, how an engagement
// takes its arena from the cells on the line between the two units (test grids
// shaped like the walls of the maps, and the corner of map 16 on the disc), and
// the arena that battle entry fights in when it is handed one without a record.
// Writes no files and installs no mods. Main thread only.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "port/core/src/game/engage/arena_choice.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr int32_t kGridSide = 90;
constexpr float kGridOrigin = 1440.0f;  // the grid spans -1440 to 1440 in x and z
constexpr float kCellsPerUnit = 0.03125f;  // cells of 32 units
constexpr int32_t kSwampCell = 17;  // the map's cell 17 is fought in arena 3
constexpr int32_t kSwampArena = 3;
constexpr int32_t kNoArenaCell = 45;
constexpr int32_t kCornerStage = 16;
constexpr float kWallFace = -592.0f;
constexpr float kWallHalfThickness = 10.0f;

struct Grid {
    uint8_t cell[kGridSide * kGridSide];

    void fill(uint8_t id) { std::memset(cell, id, sizeof cell); }
    void rows(int32_t first, int32_t last, uint8_t id) {
        std::memset(cell + first * kGridSide, id, static_cast<size_t>(last - first + 1) * kGridSide);
    }
};

int32_t grid_index(float v) {
    return std::clamp(static_cast<int32_t>((v + kGridOrigin) * kCellsPerUnit), 0, kGridSide - 1);
}

// The map's cell lookup, on a test grid.
int32_t grid_cell(float x, float z, void* user) {
    const auto* grid = static_cast<const Grid*>(user);
    const int32_t id = grid->cell[grid_index(z) * kGridSide + grid_index(x)];
    return id == kSwampCell ? kSwampArena : id;
}

// A wall 20 units thick at z = *user: arena 0 beyond it, arena 16 before it.
int32_t wall_cell(float, float z, void* user) {
    const float w = *static_cast<const float*>(user);
    if (z - w < kWallHalfThickness && w - z < kWallHalfThickness) return kArenaWallCell;
    return z > w ? 0 : 16;
}

struct Found {
    int32_t arena;
    float x, z;
};

Found find(float x1, float z1, float x2, float z2, ArenaCellFn cell, void* user) {
    Found f{kArenaNone, 0.0f, 0.0f};
    f.arena = arena_find_cell_on_line(x1, z1, x2, z2, cell, user, &f.x, &f.z);
    return f;
}

void usable_ids(SelftestReporter& report) {
    report.check(!arena_usable(kArenaWallCell), "engage: the wall id 0x63 holds no battle");
    bool fields = true;
    for (const int32_t id : {10, 0, 16, 3}) {
        fields = arena_usable(id) != 0;
        if (!fields) break;
    }
    report.check(fields, "engage: retail field ids 0, 3, 10, 16 hold a battle");
    report.check(!arena_usable(kArenaEmpty), "engage: retail arena 19 (masks 0, hangs) holds no battle without a mod");
    report.check(!arena_usable(20) && !arena_usable(kNoArenaCell) && !arena_usable(235),
                 "engage: ids 20, 45, 235 hold no battle without a mod");
}

void line_walks(SelftestReporter& report, Grid& grid) {
    grid.fill(1);
    Found f = find(-100, 50, 60, -30, grid_cell, &grid);
    report.check(f.arena == 1 && f.x == -20.0f && f.z == 10.0f,
                 "engage: open field keeps the midpoint and its cell (arena 1)");

    grid.fill(0);
    grid.rows(0, 25, 16);
    grid.rows(26, 27, kArenaWallCell);
    report.check(grid_cell(636.5f, -585.5f, &grid) == kArenaWallCell,
                 "engage: thick wall: the repro's midpoint is a wall cell");
    f = find(633, -531, 640, -640, grid_cell, &grid);
    report.check(f.arena == 16 && grid_index(f.z) == 25 && f.z > -609.0f,
                 "engage: thick wall: the nearest open cell on the line, the enemy's side (arena 16, row 25, just past "
                 "the face)");

    grid.fill(0);
    grid.rows(0, 26, 16);
    grid.rows(27, 27, kArenaWallCell);
    f = find(633, -531, 640, -640, grid_cell, &grid);
    report.check(f.arena == 16 && f.z == -585.5f,
                 "engage: one-cell wall: a midpoint off the wall keeps its cell (arena 16)");

    grid.fill(0);
    grid.rows(0, 25, 16);
    grid.rows(26, 26, kArenaWallCell);
    f = find(0, -552, 0, -632, grid_cell, &grid);
    report.check(f.arena == 0 && grid_index(f.z) == 27,
                 "engage: midpoint in a one-cell wall: the nearest open cell (row 27, arena 0)");

    float wall = kWallFace;
    f = find(0, -552, 0, -632, wall_cell, &wall);
    report.check(f.arena == 0 && f.z == -582.0f, "engage: equal distance: the player unit's side (arena 0)");
    f = find(0, -632, 0, -552, wall_cell, &wall);
    report.check(f.arena == 16 && f.z == -602.0f,
                 "engage: equal distance, units swapped: the player unit's side (arena 16)");

    grid.rows(26, 26, kNoArenaCell);
    report.check(find(0, -552, 0, -632, grid_cell, &grid).arena == 0,
                 "engage: a midpoint on id 45 (no arena) takes the nearest usable cell");

    grid.fill(kArenaWallCell);
    report.check(find(0, 0, 50, 50, grid_cell, &grid).arena == kArenaNone,
                 "engage: no usable cell on the line: -1 (battle_enter's guard decides)");
}

// Two units on either side of a wall corner of map 16, whose midpoint is on the wall.
void map_corner(SelftestReporter& report, Grid& grid) {
    const uint8_t* disc = terrain_cells_get(kCornerStage);
    if (disc == nullptr) {
        report.check(true, "engage: map 016 corner (skipped: no disc grid)");
        return;
    }
    std::memcpy(grid.cell, disc, sizeof grid.cell);
    report.check(grid_cell(-588, -1076, &grid) == kArenaWallCell && grid_cell(-574, -1102, &grid) == 10 &&
                     grid_cell(-602, -1050, &grid) == 10,
                 "engage: map 016: (-574, -1102) and (-602, -1050) open, their midpoint (-588, -1076) a wall cell");
    const Found f = find(-574, -1102, -602, -1050, grid_cell, &grid);
    report.check(f.arena == 10 && grid_cell(f.x, f.z, &grid) == 10,
                 "engage: map 016 corner: the battle takes arena 10, the corridor's");
}

void guard(SelftestReporter& report) {
    report.check(battle_arena_guard(5) == 5 && battle_arena_guard(16) == 16 && battle_arena_guard(17) == 17,
                 "engage guard: arenas 5, 16, 17 unchanged");
    report.check(battle_arena_guard(kArenaWallCell) == 0,
                 "engage guard: arena 0x63 (no ArenaDef) is fought in arena 0");
    // The disc's arena 19 has a record, but a battle there would never settle its camera.
    report.check(battle_arena_guard(kArenaEmpty) == 0,
                 "engage guard: arena 19 has an ArenaDef whose masks hang the battle, so it is fought in arena 0");
    report.check(battle_arena_guard(20) == 0 && battle_arena_guard(-1) == 0 && battle_arena_guard(255) == 0,
                 "engage guard: arenas 20 (undefined), -1, 255 are fought in arena 0");
}

}  // namespace

int selftest_engage() {
    SelftestReporter report;
    static Grid grid;
    usable_ids(report);
    line_walks(report, grid);
    map_corner(report, grid);
    guard(report);
    return report.failures();
}

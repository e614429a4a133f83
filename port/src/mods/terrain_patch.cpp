#include "port/src/mods/terrain_patch.h"

#include <cstdio>
#include <cstring>

#include "platform/core/byte_order.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/mods/stage_terrain.h"

namespace {

constexpr int32_t kCellIds = 256;
constexpr size_t kRectBytes = 8;

// Rows first, then columns, both inclusive and both stopping at the grid's last line.
template <typename Write>
int32_t fill(const TerrainRect& rect, int32_t last, Write write) {
    if (rect.row0 > rect.row1 || rect.row0 > last) return 0;
    if (rect.column0 > rect.column1 || rect.column0 > last) return 0;
    int32_t written = 0;
    for (int32_t row = rect.row0; row <= rect.row1 && row <= last; ++row)
        for (int32_t column = rect.column0; column <= rect.column1 && column <= last; ++column, ++written)
            write(row, column);
    return written;
}

}  // namespace

int terrain_cell_usable(int32_t id, char* reason, size_t size) {
    if (id == kTerrainCellAny) return 1;
    const int32_t arena = id == kTerrainCellShallows ? kTerrainShallowsArena : id;
    return arena_can_hold_battle(arena, reason, size);
}

int32_t terrain_patch_apply(uint8_t* terrain, const NewStage& stage) {
    int32_t written = 0;
    for (const TerrainRect& rect : stage.cells)
        written += fill(rect, kMapGridCells - 1, [&](int32_t row, int32_t column) {
            terrain[kTerrainCellsOffset + kMapGridCells * row + column] = static_cast<uint8_t>(rect.value);
        });
    for (const TerrainRect& rect : stage.heights)
        written += fill(rect, kMapGridPoints - 1, [&](int32_t row, int32_t column) {
            platform::store_be_f32(terrain + 4 * (kMapGridPoints * row + column), rect.value);
        });
    return written;
}

int32_t terrain_cells_check(const uint8_t* cells, const uint8_t* compare, int32_t* column, int32_t* row, int32_t* id,
                            char* message, size_t size) {
    // Each id's verdict once per check: the arena check walks the cursor masks.
    int8_t verdict[kCellIds];
    std::memset(verdict, -1, sizeof verdict);
    int32_t failing = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(kTerrainCells); ++i) {
        if (compare != nullptr && cells[i] == compare[i]) continue;
        const uint8_t cell = cells[i];
        char reason[300] = {};
        if (verdict[cell] < 0) verdict[cell] = static_cast<int8_t>(terrain_cell_usable(cell, reason, sizeof reason));
        if (verdict[cell]) continue;
        if (failing++ == 0) {
            *column = i % kMapGridCells;
            *row = i / kMapGridCells;
            *id = cell;
            if (reason[0] == '\0') terrain_cell_usable(cell, reason, sizeof reason);
            std::snprintf(message, size, "%s", reason);
        }
    }
    return failing;
}

void terrain_rects_decode(const std::vector<uint8_t>& bytes, std::vector<TerrainRect>* out) {
    out->clear();
    for (size_t at = 0; at + kRectBytes <= bytes.size(); at += kRectBytes) {
        out->push_back({bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3], platform::load_le_f32(&bytes[at + 4])});
    }
}

/*
 * Paints a new stage's rectangles over a terrain image in place and decodes such rectangles from
 * an edit's bytes. Where rectangles overlap, the later one wins and the shared places are counted
 * again.
 */
#include "port/src/mods/terrain_patch.h"


#include "platform/base/byte_order.h"
#include "port/src/mods/stage_terrain.h"

namespace {

constexpr size_t kRectBytes = 8;

// Rows first, then columns, both inclusive and both stopping at the grid's last line.
template <typename Write>
int32_t fill(const TerrainRect& rect, int32_t last, Write write) {
    // Clips instead of failing: with last at 89, rows 85 to 200 write 85 to 89, and an inverted
    // span writes nothing.
    if (rect.row0 > rect.row1 || rect.row0 > last) return 0;
    if (rect.column0 > rect.column1 || rect.column0 > last) return 0;
    int32_t written = 0;
    for (int32_t row = rect.row0; row <= rect.row1 && row <= last; ++row)
        for (int32_t column = rect.column0; column <= rect.column1 && column <= last; ++column, ++written)
            write(row, column);
    return written;
}

}  // namespace

int32_t terrain_patch_apply(uint8_t* terrain, const NewStage& stage) {
    int32_t written = 0;
    for (const TerrainRect& rect : stage.cells)
        written += fill(rect, kMapGridCells - 1, [&](int32_t row, int32_t column) {
            terrain[kTerrainCellsOffset + kMapGridCells * row + column] = static_cast<uint8_t>(rect.value);
        });
    for (const TerrainRect& rect : stage.heights)
        written += fill(rect, kMapGridPoints - 1, [&](int32_t row, int32_t column) {
            // Heights start the image, 91 four-byte floats a row: row 1, column 2 lies at byte 4 *
            // 93 = 372.
            platform::store_be_f32(terrain + 4 * (kMapGridPoints * row + column), rect.value);
        });
    return written;
}

void terrain_rects_decode(const std::vector<uint8_t>& bytes, std::vector<TerrainRect>* out) {
    out->clear();
    // A tail shorter than eight bytes is ignored.
    for (size_t at = 0; at + kRectBytes <= bytes.size(); at += kRectBytes) {
        out->push_back({bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3], platform::load_le_f32(&bytes[at + 4])});
    }
}

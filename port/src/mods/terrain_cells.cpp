/*
 * Walks a grid of cell ids row by row and counts those on which no battle can be held, asking the
 * arena code once per id and keeping the verdict and its sentence for later cells.
 */
#include "port/src/mods/terrain_cells.h"

#include <cstdio>
#include <string>

#include "port/core/src/game/engage/arena_masks.h"

namespace {

constexpr int32_t kIdCount = 256;
constexpr size_t kReasonBytes = 400;  // a sentence and its arena note

enum class Verdict : uint8_t { Unknown, Usable, Unusable };

}  // namespace

int terrain_id_usable(int32_t id, char* text, size_t size) {
    if (text != nullptr && size > 0) text[0] = '\0';
    if (id == kTerrainWallId) return 1;
    return arena_can_hold_battle(id == kTerrainShallowsId ? kTerrainShallowsArena : id, text, size);
}

int32_t terrain_cells_check(const uint8_t* cells, const uint8_t* base, int32_t* column, int32_t* row, int32_t* id,
                            char* text, size_t size) {
    if (text != nullptr && size > 0) text[0] = '\0';
    // Zeroed entries read as Unknown, the first enumerator, and a byte id cannot index past 255.
    Verdict verdicts[kIdCount] = {};
    std::string reasons[kIdCount];
    int32_t bad = 0;
    for (int32_t i = 0; i < kTerrainColumns * kTerrainRows; ++i) {
        const uint8_t cell = cells[i];
        if (base != nullptr && base[i] == cell) continue;
        if (verdicts[cell] == Verdict::Unknown) {
            char reason[kReasonBytes];
            verdicts[cell] = terrain_id_usable(cell, reason, sizeof reason) ? Verdict::Usable : Verdict::Unusable;
            reasons[cell] = reason;
        }
        if (verdicts[cell] == Verdict::Usable) continue;
        // Later bad cells are counted but not described. The first one's index splits by row
        // length: 185 is column 5, row 2.
        if (bad++ > 0) continue;
        if (column != nullptr) *column = i % kTerrainColumns;
        if (row != nullptr) *row = i / kTerrainColumns;
        if (id != nullptr) *id = cell;
        if (text != nullptr && size > 0) std::snprintf(text, size, "%s", reasons[cell].c_str());
    }
    return bad;
}

/*
 * Holds the map's static storage and hands out pointers into it, null for an index out of range;
 * side 1, slot 2 is record 10.
 */
#include "port/core/src/game/map/map_state.h"

namespace {

MapState g_state;
MapUnit g_units[kMapRecords];
MapBase g_bases[kMapBases];

}  // namespace

MapState& map_get_state() { return g_state; }
MapUnit* map_units() { return g_units; }
MapUnit* map_unit(int32_t side, int32_t slot) {
    return side >= 0 && side < 2 && slot >= 0 && slot < kMapSlots ? &g_units[side * kMapSlots + slot] : nullptr;
}
MapBase* map_base_get(int32_t b) { return b >= 0 && b < kMapBases ? &g_bases[b] : nullptr; }

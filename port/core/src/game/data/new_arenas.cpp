/*
 * Keeps the records of arenas 20 to 49 and, for ids 0 to 49, a defined flag and a like arena.
 * new_arena_def_slot hands out a record whether or not its id is defined, while the other lookups
 * go by the flag that arena_define sets and a reset clears.
 */
#include "port/core/src/game/data/new_arenas.h"

#include <cstring>

#include "port/core/src/game/data/game_tables.h"

namespace {

ArenaDef g_new_arena_defs[kArenaIdCount - kNewArenaFirst];
uint8_t g_defined[kArenaIdCount];
uint8_t g_like[kArenaIdCount];

[[maybe_unused]] const bool g_reset_at_start = [] {
    new_arena_tables_reset();
    return true;
}();

}  // namespace

ArenaDef* new_arena_def_slot(int32_t id) {
    if (id == kArenaEmpty) return &game_arena_defs[kArenaEmpty];
    if (id < kNewArenaFirst || id >= kArenaIdCount) return nullptr;
    return &g_new_arena_defs[id - kNewArenaFirst];
}

const ArenaDef* new_arena_def(int32_t id) {
    if (id < kNewArenaFirst || id >= kArenaIdCount || !g_defined[id]) return nullptr;
    return &g_new_arena_defs[id - kNewArenaFirst];
}

int arena_is_new(int32_t id) { return id >= 0 && id < kArenaIdCount && g_defined[id] ? 1 : 0; }

int32_t port_arena_like(int32_t id) {
    if (id < kArenaEmpty || id >= kArenaIdCount || !g_defined[id]) return id;
    return g_like[id];
}

void arena_define(int32_t id, int32_t like) {
    if (id < kArenaEmpty || id >= kArenaIdCount) return;
    g_defined[id] = 1;
    // The stored value stays within 0..19: like 5 is kept, while 25 or -1 becomes 19.
    g_like[id] = static_cast<uint8_t>(like >= 0 && like < kArenaCount ? like : kArenaEmpty);
}

void new_arena_tables_reset() {
    std::memset(g_defined, 0, sizeof g_defined);
    for (int32_t a = 0; a < kArenaIdCount; ++a) g_like[a] = static_cast<uint8_t>(a);
    // The zeroing comes first, since it would turn the 9999 markers into 0. Arena 19's record in
    // game_arena_defs is left as it is.
    std::memset(g_new_arena_defs, 0, sizeof g_new_arena_defs);
    for (ArenaDef& def : g_new_arena_defs)
        for (ScenePlacement& place : def.place) place.model_id = kPlacementEmpty;
}

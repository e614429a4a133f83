#pragma once
// Arena records whose camera cursors can walk every view, so that every defined
// arena can hold a battle; the tables are cleared again by the caller's tear-down.
#include <cstring>

#include "port/core/src/game/data/game_tables.h"

namespace test_support {

inline void make_arenas_usable() {
    std::memset(game_arena_defs, 0, sizeof game_arena_defs);
    for (ArenaDef& def : game_arena_defs) {
        def.cursor_mask[1] = 0x008;
        def.cursor_mask_b = 0x01;
        def.cursor_mask_c = 0x10;
    }
}

inline void clear_arenas() { std::memset(game_arena_defs, 0, sizeof game_arena_defs); }

}  // namespace test_support

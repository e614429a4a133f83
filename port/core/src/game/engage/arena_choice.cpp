/*
 * Finds a usable arena in two stages that share one test, arena_can_hold_battle, and keep no state
 * between calls. arena_engage_cell tries the cell it is given and then has arena_find_cell_on_line
 * probe the map through the caller's function. It can still hand back an unusable id, so
 * battle_arena_guard checks again and scans the arenas by number.
 */
#include "port/core/src/game/engage/arena_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port/core/src/game/state/game_rules.h"

namespace {

const char* cell_word(int32_t id) { return id == kArenaWallCell ? "the wall" : "no arena"; }

}  // namespace

int arena_usable(int32_t id) {
    char text[kArenaReasonBytes];
    return id != kArenaWallCell && arena_can_hold_battle(id, text, sizeof text) ? 1 : 0;
}

int32_t arena_find_cell_on_line(float x1, float z1, float x2, float z2, ArenaCellFn cell, void* user, float* out_x,
                                float* out_z) {
    if (cell == nullptr) return -1;
    const float mx = (x1 + x2) * 0.5f;
    const float mz = (z1 + z2) * 0.5f;
    auto found = [&](float x, float z) {
        // The outputs are written only on a hit, so a failed search leaves them alone. Arena 0 is
        // a valid id, which is why callers test for >= 0.
        const int32_t id = cell(x, z, user);
        if (!arena_usable(id)) return -1;
        if (out_x != nullptr) *out_x = x;
        if (out_z != nullptr) *out_z = z;
        return id;
    };
    if (const int32_t id = found(mx, mz); id >= 0) return id;
    // Each half is walked in steps of about one map unit, nearest points first.
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    // Each half is length / 2 long, and rounding up keeps the steps at one unit or less. From (0,
    // 0) to (10, 0) there are 5 steps, trying x = 5, then 4, 6, 3, 7 and so on to 0 and 10. At
    // equal distance the first end wins.
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(length / 2.0f)));
    for (int32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        if (const int32_t id = found(mx + t * (x1 - mx), mz + t * (z1 - mz)); id >= 0) return id;
        if (const int32_t id = found(mx + t * (x2 - mx), mz + t * (z2 - mz)); id >= 0) return id;
    }
    return -1;
}

int32_t arena_engage_cell(int32_t id, const Vec* a, const Vec* b, ArenaCellFn cell_at) {
    if (arena_usable(id)) return id;
    // Without both positions there is no line to search, so the id goes back unchanged and nothing
    // is logged.
    if (a == nullptr || b == nullptr) return id;
    float x = 0.0f, z = 0.0f;
    const int32_t r = arena_find_cell_on_line(a->x, a->z, b->x, b->z, cell_at, nullptr, &x, &z);
    if (r < 0) {
        std::printf(
            "[arena] engagement between (%.0f, %.0f) and (%.0f, %.0f): the point between them is on cell id %d (%s) "
            "and no cell on the line between the units holds an arena; the battle's start takes another arena "
            "(below)\n",
            a->x, a->z, b->x, b->z, id, cell_word(id));
        return id;
    }
    std::printf(
        "[arena] engagement between (%.0f, %.0f) and (%.0f, %.0f): the point between them is on cell id %d (%s); "
        "the battle takes arena %d from the nearest cell on the line between the units, at (%.0f, %.0f)\n",
        a->x, a->z, b->x, b->z, id, cell_word(id), r, x, z);
    return r;
}

int32_t battle_arena_guard(int32_t arena) {
    char reason[kArenaReasonBytes];
    // A defined arena whose camera cannot settle is refused as well: its view would never be set.
    if (arena_can_hold_battle(arena, reason, sizeof reason)) return arena;
    // The log says which of the two it was: no record, or a record whose camera would hang.
    const char* what =
        arena_def_get(arena) != nullptr ? "whose ArenaDef cannot hold a battle" : "which has no ArenaDef";
    // A buffer of its own for the scan, so the refusal text in reason is still intact when it is
    // printed below.
    char other[kArenaReasonBytes];
    // Goes upwards from 0, so the lowest-numbered arena that passes is taken, however far it is
    // from the one asked for.
    for (int32_t k = 0; k < kArenaCount; ++k) {
        if (!arena_can_hold_battle(k, other, sizeof other)) continue;
        std::printf("[arena] battle_enter was handed arena %d, %s (%s); the battle is fought in arena %d instead\n",
                    arena, what, reason, k);
        return k;
    }
    std::printf("[arena] battle_enter was handed arena %d, %s (%s); no arena can hold the battle\n", arena, what,
                reason);
    return kArenaNone;
}

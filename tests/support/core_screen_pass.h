#pragma once
// The start of a 2-D frame of the game's prim layer, as the screen tests draw one:
// the prim arena at the 32-byte aligned start of `arena`, a 640 x 480 viewport and
// scissor, the screen matrices in slot 2 (y down, z into the screen, the screen
// plane at z = -633) and a black clear; and its end with the test.
#include <cstdint>
#include <vector>

#include "game/sbl/mtx.h"
#include "platform/base/align.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"

namespace test_support {

inline void core_begin_screen_pass(std::vector<uint8_t>& arena) {
    prim_layer_reset(platform::align_up(arena.data(), 32));
    gxstate_begin_pass(0);
    display_set_viewport(0, 0, 640, 480, 0, 1);
    display_set_scissor(0, 0, 640, 480);
    Mtx44 ortho;
    Mtx44Ortho(ortho, 240, -240, -320, 320, 0, 20000);
    display_set_projection(ortho, 1);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

// Takes the prim layer off the test's arena, which ends with the test: a later
// test that draws without an arena of its own must not write into freed memory.
inline void core_end_screen_passes() { prim_arena_set(nullptr, nullptr); }

}  // namespace test_support

// Screen fades drawn. Main thread only.
#include "port/core/src/game/draw/fade.h"

#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/state/game_state.h"

void fade_draw_quad(int32_t blend_mode, const uint8_t* colour, uint32_t depth_value) {
    GfxRect rect{};
    rect.head.tag = kRectTag;
    rect.head.program = kRectProgram;
    std::memcpy(&rect.colour, colour, 4);
    // A depth value of 0 becomes a z of 0.1, the nearest that prim_depth_from_u32 gives.
    const float z = prim_depth_from_u32(depth_value);
    rect.x0 = -320, rect.y0 = -240, rect.z0 = z;
    rect.x1 = 320, rect.y1 = 240, rect.z1 = z;
    prim_set_blend(&rect, blend_mode);
    prim_set_matrix(&rect, 2);
    prim_draw(&rect);
}

void fade_draw_layer(int32_t layer) {
    if (!fade_layer_valid(layer)) return;
    FadeLayer& f = game_fade_layer(layer);
    if (f.flags & kFadeIdleFlag) return;
    uint8_t colour[4];
    std::memcpy(colour, &f.colour, 4);
    // The fade's current opacity replaces the alpha byte of the stored colour.
    colour[3] = fade_opacity(f);
    fade_draw_quad(0, colour, 0);
    // Stepping follows drawing, so a new fade shows its starting position first. A held layer is
    // still drawn but does not advance.
    if (f.position < f.length) {
        if (f.flags & kFadeHoldFlag) return;
        const uint32_t step = f.step != 0 ? f.step : (game_state().frames_elapsed & 0xFF);
        const uint32_t next = f.position + step;
        // The sum is 32 bits wide: position 250 plus step 10 is 260 and stops at a length of 255
        // instead of wrapping to 4.
        f.position = static_cast<uint8_t>(next < f.length ? next : f.length);
    } else if (f.flags & kFadeAutoStopFlag) {
        // Reached one draw after the position arrives at the length, so the final opacity is shown
        // before the layer goes idle.
        f.flags |= kFadeIdleFlag;
    }
}

void fade_draw() {
    fade_draw_layer(0);
    fade_draw_layer(1);
}

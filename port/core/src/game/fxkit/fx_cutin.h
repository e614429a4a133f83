#pragma once
// The cut-in of a joint attack: a picture of the acting monsters, each posed
// at the origin and seen from its own camera within its strip of the screen,
// copied into copy target 3; and the screen prims that show it: whole-screen
// flashes, panels of the picture and textured bars. Screen prims lie on the
// screen plane with x from -320 at the left and y from -240 at the top.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

// How one known model is pictured.
struct FxCaptureView {
    int32_t model_id;
    Vec eye;
    Vec interest;
    uint16_t scissor[4];  // left, right, top, bottom
    int32_t animation;
    float frame;
};

// Pictures each acting monster of `owner` whose model id has a view, lit by a
// white point light at its eye, then copies the screen into copy target 3 and
// clears it.
void fx_model_capture(MonsterMask owner, const FxCaptureView* views, int32_t count);

// A whole-screen quad of grey 0x80 added at `alpha`, in front of everything at `bucket`.
void fx_screen_flash(uint8_t alpha, int32_t bucket);

// A white flash that fades out: after `delay` ticks, each tick lowers `count`
// and queues the whole-screen flash at count x (128 / total) in bucket 0.
struct FxFlashFade {
    uint8_t count;  // 0 idle
    uint8_t delay;
    uint8_t total;  // 0 draws the flash clear
    uint8_t pad;
};
static_assert(sizeof(FxFlashFade) == 4);

void fx_flash_fade_start(FxFlashFade* fade, uint8_t ticks);
void fx_flash_fade_tick(FxFlashFade* fade);

// A rectangle of copy target 3 blended over the screen.
struct FxScreenRect {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};
void fx_screen_panel(const FxScreenRect& r, uint8_t alpha, int32_t bucket);

// A textured quad with a colour per corner, corners from the top left clockwise.
struct FxScreenBar {
    float x[4], y[4];
    float u[4], v[4];
    FxRgba colour[4];
};
void fx_screen_bar(const FxScreenBar& bar, uint32_t texture, int32_t bucket);

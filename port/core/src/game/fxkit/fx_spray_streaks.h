#pragma once
// What the streak sprays of b088 and b110 do alike: each streak flies on a
// sagging, spreading path and is one frame of an animated strip, a frame
// further along for every tick and every streak, and a light follows the
// spray, climbing while it waits and flies and dying away once it fades. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

// A streak's path and look; the spray's own values beside each one's hashes.
struct FxSagStreakLook {
    float spread_grow, spread_base;  // the sideways push at the end and at the start of a flight
    int32_t push_x, push_y;          // turned by the streak's index: the push's x and y shares
    float drop;                      // the depth of the sag at mid-flight
    float size_grow, size_base;
    float wobble;  // the size jitter's share of `wobble_of`
    float wobble_of;
    uint8_t alpha;
};

struct FxSagStreak {
    Vec at;
    float size;
    uint8_t alpha;
};

// Streak `j` at `v` (0 to 0x4000) into its flight from `from`; it passes `to`
// at 0x3000 and fades from there.
FxSagStreak fx_sag_streak_place(const Vec& from, const Vec& to, int32_t v, int32_t j, const FxSagStreakLook& look);

// The strip in the streak texture, in texels; frames of `u_step` side by side.
struct FxStreakStrip {
    int16_t tex_w, tex_h, u_base, v_base, u_step;
    uint16_t v_span;
};
static_assert(sizeof(FxStreakStrip) == 12);

// Sets the corners' texture coordinates to streak `j`'s frame on update `count`.
void fx_streak_strip_frame(GfxQuadTex* q, const FxStreakStrip& strip, int32_t count, int32_t j);

struct FxSprayLight {
    int32_t level;  // 0x4000 full
    int32_t slot, flags;
    uint8_t colour[3];
    Vec position;
};
static_assert(sizeof(FxSprayLight) == 28);

// Moves the light to `at` and its level one step for the spray's `phase`
// (waiting in 0 and 1, flying below the last fade phase), then sets it.
void fx_spray_light(FxSprayLight* light, int32_t phase, const Vec& at);

#pragma once
// The two particle sets that template parts draw from their own per-tick
// arrays: tapered streaks along head-to-tail segments, fading towards the
// tail, and spinning square sprites with a core each and, on every odd one, a
// larger subtractive glow. They only draw; a missing texture leaves their
// quads without one, and they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

struct FxStreakSet {
    const int32_t* life;  // an element is drawn while in 1..0x3FFF
    const Vec* head;      // world
    const Vec* tail;
    const float* width;  // at the head; the tail is narrower
    const uint8_t* alpha;  // at the head; the tail's is 0
    int32_t count;
    uint32_t tex;
    uint8_t rgb[3];
    int16_t rect[4];     // the texels used: u, v, width, height
    float tex_size[2];   // the texture's width and height in texels
};
void fx_streak_set_draw(const Mtx view, const FxStreakSet& set);

struct FxGlowSpriteSet {
    const int32_t* life;  // an element is drawn while in 1..0x3FFF
    const Vec* centre;    // world
    const float* size;    // centre to corner of the core
    const uint8_t* core_alpha;  // 0 draws no core
    const uint8_t* glow_alpha;  // 0 draws no glow
    int32_t count;
    int32_t age, spin;   // the set turns by spin every tick of age
    uint32_t tex_odd;    // cores of odd sprites
    uint32_t tex_even;   // cores of even sprites, and every glow
    uint8_t core_rgb[3];
    FxRgba glow_rgba;    // reached at a glow alpha of its own alpha byte
};
void fx_sprite_set_draw(const Mtx view, const FxGlowSpriteSet& set);

#pragma once
// The whirlwind: a funnel of rising, twisting rings joined by bands in two
// scrolling layers, two rings of sprites that rise and spin with it, cones
// that close in on its foot and motes that circle into it along the ground.
// Its foot travels on the ground from the actor's point to under where the
// target stood. Told to fade (phase 0xFFFF), everything fades out and the
// part ends. A missing texture leaves the funnel, sprites, motes or cones
// without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxWhirlRings = 32;
inline constexpr int32_t kFxWhirlSparkRings = 16;
inline constexpr int32_t kFxWhirlEmberRings = 10;
inline constexpr int32_t kFxWhirlCones = 16;
inline constexpr int32_t kFxWhirlMotes = 160;
// The foot's travel that brings it to the target.
inline constexpr int32_t kFxWhirlTrip = 0x8000;

template <int32_t N>
struct FxWhirlSpriteRings {
    int32_t life[N];
    int32_t step, spin;
    float radius, growth, jitter;
    float size, size_growth, size_jitter;
    uint8_t color[3], alpha;
};

struct FxWhirlwindPart {
    uint32_t funnel_tex, spare_tex, spark_tex, cone_tex, ember_tex;
    Vec head;
    int32_t travel, moving, travel_step;
    float wobble;
    int32_t tick;
    int32_t phase;
    int32_t additive;
    Vec source, target;
    int32_t fade, fade_step;
    int32_t twist_level, twist_step, twist_max;
    int32_t orbit_angle, orbit_step;
    float orbit_radius;
    int32_t orbit_level, orbit_level_step;
    float ring_radius, ring_growth;
    int32_t ring_life[kFxWhirlRings];
    int32_t ring_step;
    float funnel_height;
    int32_t ring_wrapped;
    float funnel_scroll[4];  // u of layer 1, u of layer 2, v of layer 1, v of layer 2
    int16_t funnel_tex_size[2], funnel_cell[2];
    uint8_t funnel_low_color[3], funnel_high_color[3], funnel_alpha;
    uint8_t unused0;
    FxWhirlSpriteRings<kFxWhirlSparkRings> spark_ring;
    FxWhirlSpriteRings<kFxWhirlEmberRings> ember_ring;
    int32_t cone_life[kFxWhirlCones];
    int32_t cone_step, cone_spin;
    float cone_radius, cone_height;
    uint8_t cone_color[3], cone_alpha;
    int32_t mote_life[kFxWhirlMotes];
    int32_t mote_step, mote_spin;
    float mote_radius[2], mote_size[2];
    uint8_t mote_color[4];
    uint8_t mote_big_color[3];
    uint8_t unused1;
};

// The values of a ring of sprites.
struct FxWhirlRingValues {
    int32_t step, spin;
    float radius, growth, jitter;
    float size, size_growth, size_jitter;
    uint8_t colour[3], alpha;
};

// The start values in which the whirlwinds differ; the defaults are b078's.
struct FxWhirlwindValues {
    int32_t travel = 0, travel_step = 336;
    float wobble = 20.0f;
    int32_t twist_step = 2048;
    float orbit_radius = 4.0f;
    float ring_radius = 8.0f, ring_growth = 4.0f;
    int32_t ring_step = 256;
    uint8_t funnel_colour[3] = {0x80, 0x80, 0x80};
    uint8_t funnel_alpha = 0x30;
    FxWhirlRingValues spark_ring = {256, 2688, 6.0f, 4.0f, 1.0f, 10.0f, 4.0f, 2.0f, {0x80, 0x40, 0x20}, 0x10};
    FxWhirlRingValues ember_ring = {256, 3456, 10.0f, 4.0f, 1.0f, 16.0f, 4.0f, 4.0f, {0xFF, 0x60, 0x20}, 0x40};
    uint8_t cone_alpha = 0x40;
    uint8_t mote_alpha = 0x60;
};

// Textures 59, 37, 1, 43 and 18 and the start values; 1 when every texture was had.
int fx_whirlwind_create(FxWhirlwindPart* part, const FxWhirlwindValues& values = {});
// One update: the ends while not fading, the foot, the draws, the travel (the
// hit once the foot has arrived) and the counters of the phase.
void fx_whirlwind_update(EffectWorkHeader* h, FxWhirlwindPart* part);

#pragma once
// The ring burst at the target: tilted ring bands that expand and fade, rays
// that shoot outward with their inner ends trailing, and a point light in
// slot 4; a set of timers that draw nothing decides with them when it ends.
// Told to fade (phase 0xFFFF), nothing starts again and the burst ends once
// every counter has run out. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"

inline constexpr int32_t kBurstTimersMax = 32;
inline constexpr int32_t kBurstRingsMax = 12;
inline constexpr int32_t kBurstRaysMax = 192;

struct BurstPart {
    uint32_t tex_cluster;  // taken at the start; nothing draws with it here
    uint32_t tex_ring;
    uint32_t tex_ray;
    Vec center;
    int32_t count;
    int32_t phase;
    int32_t cluster_t[kBurstTimersMax];
    int32_t cluster_wraps[kBurstTimersMax];
    int32_t cluster_rate;
    int32_t ring_t[kBurstRingsMax];
    int32_t ring_wraps[kBurstRingsMax];
    int32_t ring_rate;
    float ring_radius, ring_width;
    uint8_t ring_color_mid[3], ring_color_edge[3];
    uint8_t ring_alpha;
    int32_t ray_t[kBurstRaysMax];
    int32_t ray_wraps[kBurstRaysMax];
    int32_t ray_rate;
    float ray_radius;
    uint8_t ray_color_inner[3], ray_color_outer[3];
    uint8_t ray_alpha;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[3];
    Vec light_pos;
};

// How many of each a burst has and how its rings and rays are laid out.
struct BurstShape {
    int32_t timers, rings, rays;
    int32_t segments;     // of a ring circle
    int32_t odd_offset;   // a ring's turn on odd updates
    int32_t ring_pitch, ring_heading;          // a ring's tilt, times its number
    int32_t ray_pitch_base, ray_pitch_step, ray_pitch_third;
    int32_t ray_lag;      // of a ray's inner end
};
inline constexpr BurstShape kBurstLarge = {
    .timers = 32, .rings = 12, .rays = 192, .segments = 16, .odd_offset = 0x800, .ring_pitch = 0x4820,
    .ring_heading = 0x1320, .ray_pitch_base = 140959, .ray_pitch_step = 20137, .ray_pitch_third = 28674,
    .ray_lag = 0x1000};

// The colours in which the carriers differ.
struct BurstColours {
    uint8_t ring_mid[3], ring_edge[3];
    uint8_t ray_inner[3], ray_outer[3];
    uint8_t light[3];
};

// Textures 41, 7 and 38, the counters staggered over one life.
void fx_burst_init(BurstPart* burst, const BurstShape& shape, const BurstColours& colours);
void fx_burst_update(EffectWorkHeader* h, BurstPart* burst, const BurstShape& shape);

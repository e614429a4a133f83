#pragma once
// The ring burst at the target: tilted ring bands that expand and fade, rays
// that shoot outward with their inner ends trailing, and a point light in
// slot 4; a set of timers decides with them when it ends, and in the small
// burst each timer also swells a cluster of sprites orbiting the target.
// Told to fade (phase 0xFFFF), nothing starts again and the burst ends once
// every counter has run out. A missing texture leaves its prims without one;
// they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kBurstTimersMax = 32;
inline constexpr int32_t kBurstRingsMax = 12;
inline constexpr int32_t kBurstRaysMax = 192;

struct BurstPart {
    uint32_t tex_cluster;  // drawn only by the small burst's clusters
    uint32_t tex_ring;
    uint32_t tex_ray;
    Vec center;
    int32_t count;
    int32_t phase;
    int32_t cluster_t[kBurstTimersMax];
    int32_t cluster_wraps[kBurstTimersMax];
    int32_t cluster_rate;
    int32_t cluster_spin, cluster_turn;  // orbit and own turn per update
    FxRgba cluster_color, cluster_glow_color;
    float cluster_radius, cluster_radius_base, cluster_inner_ratio, cluster_size_grow, cluster_size_base;
    int32_t ring_t[kBurstRingsMax];
    int32_t ring_wraps[kBurstRingsMax];
    int32_t ring_rate;
    float ring_radius, ring_width;
    uint8_t ring_color_mid[3], ring_color_edge[3];
    uint8_t ring_alpha;
    int32_t ray_t[kBurstRaysMax];
    int32_t ray_wraps[kBurstRaysMax];
    int32_t ray_rate;
    float ray_radius, ray_width;
    uint8_t ray_color_inner[3], ray_color_outer[3];
    uint8_t ray_alpha;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[3];
    Vec light_pos;
};

// How many of each a burst has, how its rings and rays are laid out, how fast
// they run and how they sort.
struct BurstShape {
    int32_t timers, rings, rays;
    int32_t timer_stagger;  // between timers; 0 spreads them over one life
    bool clusters;          // the timers draw clusters
    int32_t cluster_texture;
    int32_t segments;     // of a ring circle
    int32_t odd_offset;   // a ring's turn on odd updates
    int32_t ring_pitch, ring_heading;          // a ring's tilt, times its number
    int32_t ray_pitch_base, ray_pitch_step, ray_pitch_third;
    int32_t ray_lag;      // of a ray's inner end
    int32_t ring_rate, ray_rate;
    float ring_radius, ring_width;
    uint8_t ring_alpha;
    float ray_radius, ray_width;
    // 0: every band and ray is added one bucket nearer; else only those deeper
    // than this, their depth less 1.
    float near_depth;
};
inline constexpr BurstShape kBurstLarge = {
    .timers = 32, .rings = 12, .rays = 192, .timer_stagger = 512, .clusters = false, .cluster_texture = 41,
    .segments = 16, .odd_offset = 0x800, .ring_pitch = 0x4820, .ring_heading = 0x1320, .ray_pitch_base = 140959,
    .ray_pitch_step = 20137, .ray_pitch_third = 28674, .ray_lag = 0x1000, .ring_rate = 768, .ray_rate = 768,
    .ring_radius = 50.0f, .ring_width = 16.0f, .ring_alpha = 0x80, .ray_radius = 64.0f, .ray_width = 4.0f,
    .near_depth = 0.0f};
inline constexpr BurstShape kBurstSmall = {
    .timers = 10, .rings = 6, .rays = 96, .timer_stagger = 0, .clusters = true, .cluster_texture = 40,
    .segments = 12, .odd_offset = 0xAAA, .ring_pitch = 0x5620, .ring_heading = 0x4B20, .ray_pitch_base = 139167,
    .ray_pitch_step = 19881, .ray_pitch_third = 27138, .ray_lag = 0xA00, .ring_rate = 640, .ray_rate = 1152,
    .ring_radius = 64.0f, .ring_width = 10.0f, .ring_alpha = 0x40, .ray_radius = 80.0f, .ray_width = 1.5f,
    .near_depth = 20.0f};

// The colours in which the carriers differ.
struct BurstColours {
    uint8_t ring_mid[3], ring_edge[3];
    uint8_t ray_inner[3], ray_outer[3];
    uint8_t light[3];
};

// The cluster texture, 7 and 38; the counters staggered over one life.
void fx_burst_init(BurstPart* burst, const BurstShape& shape, const BurstColours& colours);
void fx_burst_update(EffectWorkHeader* h, BurstPart* burst, const BurstShape& shape);

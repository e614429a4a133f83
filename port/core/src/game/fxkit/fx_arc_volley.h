#pragma once
// The arc volley: a glow disc, a shock ring and a fan of rays at the actor's
// point, then 16 arcs that bulge out sideways on their way to where the target
// stood on the first tick, each with a glowing head, and an impact ring and a
// burst of sparks where each lands. The arcs and what they leave are built in
// the aim frame (origin at the actor's point, +y to the goal). Its modules'
// shared main runs it beside the gathering streaks. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather_streaks.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_shock_ring.h"

inline constexpr int32_t kArcs = 16;
inline constexpr int32_t kArcPoints = 17;

enum ArcVolleyPhase : int32_t {
    kArcCharging = 0,
    kArcRays = 2,
    kArcFlying = 4,
    kArcLanded = 5,
    kArcFinishing = kEffectPhaseFadeLast,
    kArcEnded = kEffectPhaseEnded,
};

enum ArcState : int32_t { kArcFlight = 0, kArcJustLanded = 1, kArcSettling = 2, kArcDone = 10 };
enum BurstState : int32_t { kBurstIdle = 0, kBurstRunning = 1, kBurstDone = 2 };

struct ArcVolleyPart {
    uint32_t spare_tex_a;
    uint32_t ray_tex;  // of the rays and the sparks
    uint32_t spare_tex_b;
    Vec pos;
    int32_t count;
    int32_t phase;
    int32_t fade;  // 0..0x8000 while finishing
    int32_t arc_state[kArcs];
    int32_t arc_progress[kArcs];  // of the head, 0x4000 at the goal
    int32_t arc_speed;
    int32_t arc_spacing;
    float arc_half_width;
    float arc_glow_factor;
    float arc_drift;
    float arc_bulge;
    FxRgba arc_core_colour;  // alphas are full alphas
    FxRgba arc_edge_colour;
    Vec tip_pos[kArcs];
    float tip_radius_in[kArcs], tip_radius_out[kArcs];
    float tip_in_base, tip_out_base, tip_in_grow, tip_out_grow;
    FxRgba tip_centre_colour, tip_edge_colour;
    int32_t tip_spin;
    float tip_flicker;
    int32_t arc_landing[kArcs];  // since the arc landed, 0..0x4000
    int32_t landing_speed;
    float impact_radius, impact_width;
    Vec impact_pos[kArcs];
    int32_t impact_state[kArcs];
    uint8_t impact_outer[kArcs][3], impact_inner[kArcs][3];
    uint8_t impact_alpha[kArcs];
    int32_t impact_spin;
    int32_t impact_progress[kArcs];
    int32_t impact_speed;
    Vec spark_pos[kArcs];
    int32_t spark_progress[kArcs];
    int32_t spark_speed;
    int32_t spark_state[kArcs];
    int32_t spark_spin;
    float spark_radius[kArcs], spark_width_in[kArcs], spark_width_out[kArcs];
    uint8_t spark_near[kArcs][3], spark_far[kArcs][3];
    uint8_t spark_alpha;
    Vec glow_centre;
    float glow_radius_in, glow_radius_out, glow_full_in, glow_full_out;
    FxRgba glow_centre_colour, glow_edge_colour;  // their alphas fade at the finish
    uint8_t glow_centre_full, glow_edge_full;
    int32_t glow_spin;
    float glow_flicker;
    int32_t glow_grow, glow_grow_speed;
    int32_t ray_grow, ray_grow_speed;
    int32_t ray_grown;
    int32_t ray_spin;
    float ray_full_width_in, ray_full_width_out, ray_length, ray_width_in, ray_width_out;
    uint8_t ray_near_colour[3], ray_far_colour[3];
    uint8_t ray_alpha, ray_full_alpha;
    RingParams ring;
    int32_t ring_speed;
    int32_t light_level;
    int32_t light_slot;
    int32_t light_flags;
    uint8_t light_colour[3];
    Vec light_pos;
};

// The values in which the twins differ.
struct ArcVolleyLook {
    FxRgba arc_core_colour, arc_edge_colour;
    uint8_t tip_centre_rgb[3], tip_edge_rgb[3];
    uint8_t impact_outer[3], impact_inner[3];
    uint8_t spark_near[3], spark_far[3];
    uint8_t glow_centre_rgb[3], glow_edge_rgb[3];
    float ray_width_in, ray_width_out;
    uint8_t ray_near_colour[3], ray_far_colour[3];
    uint8_t ray_alpha;
    uint8_t ring_outer[3], ring_inner[3];
    uint8_t light_colour[3];
};

struct ArcVolleyModule {
    ArcVolleyLook look;
    GatherValues gather;
    int32_t owner_joint;
    int32_t actor_until;  // the last frame that reads the actor's point
    int32_t first_update;
    int32_t gather_finish_from;
    int32_t rays_from, flying_from, finish_from;
};

struct ArcVolleyWork {
    EffectWorkHeader header;
    ArcVolleyPart volley;
    GatherPart gather;
};
static_assert(sizeof(ArcVolleyWork) <= 0x8000);

void arc_volley_init(ArcVolleyPart* part, const ArcVolleyLook& look);
void arc_volley_update(EffectWorkHeader* h, ArcVolleyPart* part);
int32_t arc_volley_module_main(void* work, int32_t command, const ArcVolleyModule& module);

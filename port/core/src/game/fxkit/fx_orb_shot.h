#pragma once
// The orb shot: an orb forms at the attacker, flies to where the target stood
// and bursts there. It draws a glow disc, a lens that shows the screen copy
// enlarged and swirled ring by ring, wavy tendrils, sparks from the attacker's
// two points and from the head, and after the landing a turning spike sphere
// and ripples of the screen copy. One design in two builds: the shot puts its
// prims on top and lights the head; the blast sorts them at the source's depth
// and has no light. A texture that resolves to nothing leaves the quads that
// show it without one; they are queued all the same. Main thread only.
#include <cstdint>
#include <limits>

#include "port/core/src/game/fxkit/fx_orb_lens.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"

inline constexpr int32_t kFxOrbSparks = 128;
inline constexpr int32_t kFxOrbRipples = 8;
inline constexpr int32_t kFxOrbRipplePoints = 25;
inline constexpr int32_t kFxLensEdges = 17;
inline constexpr int32_t kFxOrbTendrilsMax = 80;
inline constexpr int32_t kFxOrbTendrilPointsMax = 9;
inline constexpr int32_t kFxAtlasCells = 4;

// The phases the schedules and the update use; the update itself raises 4 to 5.
enum FxOrbPhase : int32_t { kFxOrbIdle = 0, kFxOrbForming = 1, kFxOrbGrown = 2, kFxOrbFlying = 4, kFxOrbLanded = 5 };

enum class FxOrbBuild : int32_t { shot, blast };

// The cells of a texture that a spark layer shows, spark i cell i % cells.
struct FxSparkAtlas {
    int32_t cells;
    float width, height;  // in texels
    int16_t u[kFxAtlasCells], v[kFxAtlasCells], w[kFxAtlasCells], h[kFxAtlasCells];
};

struct FxOrbSparkLayer {
    Vec base[kFxOrbSparks];
    int32_t life[kFxOrbSparks];
    uint16_t mark[kFxOrbSparks];  // source sparks: restarts; head sparks: a big flight
    float flicker;                // nonzero: larger and fainter on odd ticks
    int32_t stop;                 // nonzero: no more restarts
    int32_t step, accel, spin;
    float radius, travel, big_factor;
    float size[3];  // at the start, growth, growth jitter
    FxRgba colour;
    FxSparkAtlas atlas;
};

struct FxOrbShotPart {
    uint32_t extra_tex, spike_tex, extra_tex2, src_spark_tex, tendril_tex, head_spark_tex;
    float depth;  // the blast's bucket depth
    Vec source, target, dir;
    int32_t tick;
    int32_t phase;
    Vec glow_center;
    float glow_radius, glow_halo_ratio;
    int32_t glow_odd_turn;
    float glow_odd_scale;
    int32_t glow_level, glow_step;
    FxRgba glow_center_color, glow_rim_color;
    FxBurstPart spikes;
    Mtx beam_mtx;
    int32_t head_progress, head_step;
    int32_t lens_alpha_level, lens_fade_step;
    float lens_rings[4][kFxLensRings][kFxLensPoints];  // drawn x, drawn y, sampled x, sampled y
    int32_t lens_wobble_speed;
    float lens_draw_radius, lens_sample_radius;
    int32_t lens_size;
    int32_t lens_size_cap[2];  // before the landing, from it on
    int32_t tendril_reach_div;
    int32_t lens_size_step[2];
    uint8_t lens_color[3], lens_alpha;
    uint8_t lens_ring_alpha[kFxLensEdges];
    uint8_t unused0[3];
    int32_t tendrils, tendril_points;
    int32_t tendril_life[kFxOrbTendrilsMax];
    int32_t tendril_cycle[kFxOrbTendrilsMax];
    int32_t tendril_step, tendril_spacing;
    float tendril_reach, tendril_width;
    uint8_t tendril_color[3], tendril_alpha;
    int32_t copy_blend;
    Mtx ripple_mtx[kFxOrbRipples];
    Vec ripple_center[kFxOrbRipples];
    Vec ripple_ring_a[kFxOrbRipplePoints], ripple_ring_b[kFxOrbRipplePoints];
    Vec ripple_sample_a[kFxOrbRipplePoints], ripple_sample_b[kFxOrbRipplePoints];
    int32_t ripple_life[kFxOrbRipples];
    int32_t ripple_step;
    uint8_t ripple_colors[8];  // R in, R out, G in, G out, B in, B out, A in, A out
    Vec source_points[2];      // the attacker's points 0 and 1, set by the module every tick
    FxOrbSparkLayer src, head;
    FxOrbBuild build;
    int32_t light_mode, light_level, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

// The values in which the orb modules differ.
struct FxOrbShotLook {
    FxOrbBuild build;
    int32_t textures[6];  // the blast takes five: its head sparks show the source sparks' texture
    float glow_radius;
    int32_t glow_step;
    FxRgba glow_center_color, glow_rim_color;
    uint8_t spike_root_color[3], spike_tip_color[3];
    int32_t head_step;
    float lens_draw_radius, lens_sample_radius;
    int32_t lens_size_step;  // before the landing
    uint8_t lens_color[3];
    int32_t tendrils, tendril_points, tendril_step;
    float tendril_reach, tendril_width;
    uint8_t tendril_color[3];
    uint8_t ripple_colors[8];
    struct Sparks {
        int32_t step;
        float travel, big_factor;
        float size[3];
        FxRgba colour;
        float flicker;
        FxSparkAtlas atlas;
    } src, head;
};

// The vortex beam's values under its own record's names: its disc, rays,
// vortex, strands and lens rings are the blast's glow, spikes, lens, tendrils
// and ripples; its sparks A and B the source and head sparks.
struct FxVortexBeamLook {
    int32_t textures[5];
    float disc_radius;
    int32_t disc_step;
    FxRgba disc_centre_colour, disc_rim_colour;
    uint8_t ray_colour_in[3], ray_colour_out[3];
    int32_t head_step;
    float vortex_radius, vortex_uv_radius;
    int32_t vortex_size_step1;
    uint8_t vortex_colour[3];
    int32_t strand_speed;
    float strand_radius, strand_width;
    uint8_t strand_colour[3];
    uint8_t lens_colour[8];
    FxOrbShotLook::Sparks spark_a, spark_b;
};

FxOrbShotLook fx_vortex_beam_look(const FxVortexBeamLook& look);

// Takes the textures and sets every value; 5 when a texture is missing.
int32_t fx_orb_create(FxOrbShotPart* part, const FxOrbShotLook& look);
// One tick: places and draws everything, then advances by the phase.
void fx_orb_update(EffectWorkHeader* h, FxOrbShotPart* part);

// The frames of a module's schedule, applied after the update: the orb forms
// (none: -1), grows, flies, its source sparks stop restarting, it fades and it
// ends (clearing the hit).
struct FxOrbSchedule {
    int32_t form, grow, fly, stop_sparks, fade, end;
};
void fx_orb_schedule(EffectWorkHeader* h, FxOrbShotPart* part, const FxOrbSchedule& schedule, int32_t frame);
// The attacker's points 0 and 1 into the part's source points, each read traced.
void fx_orb_read_sources(FxOrbShotPart* part);

// The main of the orb-shot modules whose work is the orb alone: the attacker's
// point is the midpoint of its points 0 and 1 (raised by `actor_raise`), or
// one point of its own, until `actor_until`; the orb updates and keeps its
// schedule from `updates_from` on.
struct FxOrbShotModule {
    const FxOrbShotLook* look;
    int32_t joints[3];
    int32_t joint_count;
    int32_t actor_point;  // -1: the midpoint of points 0 and 1
    float actor_raise;
    int32_t actor_until;
    int32_t updates_from = std::numeric_limits<int32_t>::min();
    FxOrbSchedule schedule;
    FxEnding ending;
};
int32_t fx_orb_shot_module_main(void* work, int32_t command, const FxOrbShotModule& module);

#pragma once
// A beam from the actor to a head that walks from target to target: a
// scrolling textured core, a camera-facing glow ribbon, a flare at each end,
// two bursts of rays (about the actor and about the head), a ring that widens
// about the actor and an orange point light that follows the actor. Its front
// runs out to the head on request, its tail follows it at the end. Main thread
// only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

// The beam's stages.
enum FxWalkingBeamPhase : int32_t {
    kFxBeamGathering = 0,
    kFxBeamRaysOut = 2,
    kFxBeamExtending = 4,
    kFxBeamStriking = 5,
    kFxBeamRaysFading = kEffectPhaseFadeFirst,
    kFxBeamRetracting = kEffectPhaseFadeMiddle,
    kFxBeamFading = kEffectPhaseFadeLast,
};

// The sizes in which the attacks that share the beam differ.
struct FxWalkingBeamSizes {
    float flare_radius[4];  // tail flare inner and outer, tip flare inner and outer
    float rays_radius, head_rays_radius;
    float rays_width_base, head_rays_width_base;
    float rays_width_tip, head_rays_width_tip;
};

inline constexpr int32_t kFxBeamRings = 5;

struct FxWalkingBeam {
    uint32_t tex_core, tex_rays, tex_spare;
    Vec target_pos[kEffectWorkRows];  // the targets' point 0, read by the module every tick
    Vec head;
    int32_t seg_progress;
    int32_t moving;  // 1 while the head walks along the targets
    int32_t segment;
    int32_t speed;
    Vec origin;
    Mtx model_view;  // the beam's own frame, its y axis along origin to head
    int32_t count;
    int32_t phase;
    float flicker_scale, tip_flare_scale;
    int32_t extend, extend_step, retract, retract_step;
    int32_t tail_flare_size, tip_flare_size, flare_step;
    float flare_radius[4];
    FxRgba flare_centre_colour, flare_rim_colour;
    int32_t flare_fade, flare_fade_step, flare_flicker_angle;
    float core_radius;
    int16_t core_uv_speed[2], core_uv_size[2], core_uv_cell[2];
    FxRgba core_colour[2];
    float ribbon_width, ribbon_glow_scale;
    FxRgba ribbon_centre_colour, ribbon_edge_colour;
    int32_t rays_grow, head_rays_grow, rays_grow_step;
    int32_t rays_fade, head_rays_fade, rays_fade_step, rays_spin;
    float rays_radius, head_rays_radius;
    float rays_width_base, head_rays_width_base, rays_width_tip, head_rays_width_tip;
    uint8_t rays_rgb[12];  // per channel the origin set's then the head set's: base R G B, then tip R G B
    uint8_t rays_alpha;
    float ring_radius, ring_width;
    uint8_t ring_colours[7 * kFxBeamRings];  // planes of five: outer R G B, inner R G B, full alpha
    int32_t ring_flicker_angle;
    int32_t ring_grow[kFxBeamRings];
    int32_t ring_grow_step;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// Takes the beam's textures and sets its start values; 1 when every texture was had.
int fx_walking_beam_init(EffectWorkHeader* header, FxWalkingBeam* beam, const FxWalkingBeamSizes& sizes);
// One tick: head, frame, drawing, light, ramps, and the hit flag while it strikes.
void fx_walking_beam_update(EffectWorkHeader* header, FxWalkingBeam* beam);

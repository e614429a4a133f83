#pragma once
// The vortex that opens on every target of a special attack: a camera-facing
// glow disc, forty strands streaming out, forty-eight orbs drawn in from all
// sides, and a swirl of eight rings that shows the screen copy behind it with
// twisted coordinates, so that the scene seems to turn about the target. The
// module's main fills `target_points`, calls the update from its first frame
// and raises the phase word; the update raises the hit flag while the vortex
// strikes and never ends the part. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxVortexRings = 8;
inline constexpr int32_t kFxVortexRingPoints = 17;
inline constexpr int32_t kFxVortexStrands = 40;
inline constexpr int32_t kFxVortexOrbs = 48;
inline constexpr int32_t kFxVortexOrbFrames = 4;

// The phase words the module's schedule raises the vortex through.
enum FxVortexPhase : int32_t {
    kFxVortexGathering = 0,
    kFxVortexOrbsHalting = 1,
    kFxVortexWobbling = 3,
    kFxVortexStriking = 5,
    kFxVortexTwisting = 6,
};

struct FxVortexPart {
    uint32_t tex[5];  // all needed at the start; the orbs' (4th) and the strands' (5th) are drawn
    int32_t count;
    int32_t phase;
    Vec target_points[kEffectWorkRows];
    Vec target_point;
    int32_t target_index;
    Mtx target_matrix;
    Vec disc_centre;
    float disc_radius, disc_outer_scale;
    int32_t disc_flicker_angle;
    float disc_flicker_scale;
    int32_t disc_grow, disc_grow_step;
    FxRgba disc_centre_colour, disc_rim_colour;
    int32_t swirl_blend_flag;
    int32_t swirl_fade, swirl_fade_step;
    float swirl_ring_x[kFxVortexRings][kFxVortexRingPoints], swirl_ring_y[kFxVortexRings][kFxVortexRingPoints];
    float swirl_twist_x[kFxVortexRings][kFxVortexRingPoints], swirl_twist_y[kFxVortexRings][kFxVortexRingPoints];
    int32_t swirl_twist, swirl_twist_max, swirl_twist_step;
    float swirl_radius[2];
    int32_t swirl_size, swirl_size_max, swirl_size_step;
    uint8_t swirl_rgb[3];
    uint8_t swirl_alpha;
    uint8_t swirl_ring_alpha[kFxVortexRings + 1];
    int32_t strand_progress[kFxVortexStrands];
    int32_t strand_wraps[kFxVortexStrands];
    int32_t strand_speed, strand_spacing;
    float strand_radius, strand_width;
    FxRgba strand_colour;
    int32_t orb_progress[kFxVortexOrbs];
    int32_t orb_speed, orb_spin;
    float orb_radius, orb_size_base, orb_size_swell, orb_size_wobble;
    int32_t orb_angle, orb_angle_speed;
    float orb_size_jitter;
    uint8_t orb_rgb[3];
    uint8_t orb_alpha, orb_alpha_max, orb_alpha_step;
    int32_t orb_frames;
    float orb_sheet_size[2];
    int16_t orb_frame_x[kFxVortexOrbFrames], orb_frame_y[kFxVortexOrbFrames];
    int16_t orb_frame_w[kFxVortexOrbFrames], orb_frame_h[kFxVortexOrbFrames];
};

// Takes the five textures and sets the start values; 1 when every texture was had.
int fx_vortex_init(FxVortexPart* part);
// Builds the vortex, draws it once per target, queues the screen copy it shows,
// then advances it by its phase.
void fx_vortex_update(EffectWorkHeader* header, FxVortexPart* part);
// The vortex's schedule of the modules that play it, on the frame a tick
// begins with; from frame 20 on (`z270` and `z299`).
void fx_vortex_schedule(FxVortexPart* part, int32_t frame);

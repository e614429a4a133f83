#pragma once
// Bolts that crackle over the attacker's own body: six strips of 25 shaken
// points, each between two of the owner's attachment points, which are bound
// anew every tick by walking a table of joint pairs so that the bolts crawl
// over the body, under a point light. Told to fade (phase 0xFFFF), the bolts
// thin out to nothing and the light dies; the part never ends by itself.
// A missing texture leaves the bolts without one; they are queued all the
// same. Also the strip segment that glowing strips of several parts are built
// from. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxArcBolts = 6;
inline constexpr int32_t kFxArcJointPairs = 32;

struct FxJointPair {
    int32_t joint_a, joint_b;
};

struct FxArcPart {
    uint32_t tex[2];  // only taken
    uint32_t bolt_tex;
    Vec model_pos_copy;
    int32_t tick_count;
    int32_t phase;
    int32_t fade;  // the bolts' thinning once fading
    int32_t pair_count;
    FxJointPair joint_pairs[kFxArcJointPairs];
    Vec bolt_from[kFxArcBolts];  // owner point 2b + 1
    Vec bolt_to[kFxArcBolts];    // owner point 2b + 2
    float width_base, width;
    float halo_factor;
    FxRgba bolt_colour;
    int16_t tex_span, tex_div, tex_shift;
    int16_t pad;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    uint8_t pad2;
    Vec light_pos;
};

// The start values and textures 49, 37 and 17; binds owner points 1 to 12 to
// the first joint pairs.
void fx_arc_part_start(EffectWorkHeader* header, FxArcPart* part);
// One tick: the aim, the bolts' ends, their points, the next joints, the draw,
// the light and the fade.
void fx_arc_part_update(EffectWorkHeader* header, FxArcPart* part);

// A glowing strip's segment between the camera-space points a and b, `wa` wide
// to each side at a and `wb` at b: the core quad (corners 0-3) and two halo
// quads out to `halo` times the widths (4-7 on the one side, 8-11 on the
// other); depth[0] becomes the farther of the pair.
void fx_strip_segment(Vec out[12], const Vec& a, const Vec& b, float depth[2], float wa, float wb, float halo);

#pragma once
// The gathering streaks: 128 short ribbons that stream in onto the actor's
// point from a sphere around it, each turned to face the eye. Told to finish
// (phase 0xFFFF), streaks that arrive stay arrived; the part ends once all
// have. A missing texture leaves the ribbons without one; they are queued all
// the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kGatherStreaks = 128;
inline constexpr int32_t kGatherTrail = 5;  // points of a streak, the head first

struct GatherPart {
    uint32_t texture;
    Vec centre;  // the actor's point, renewed by every update
    int32_t counter;
    int32_t phase;
    int32_t flag;
    int32_t progress[kGatherStreaks];  // along the path, 0x4000 at the centre
    uint16_t laps[kGatherStreaks];
    int32_t base_speed;
    int32_t acceleration;  // further added per update already done
    float radius;
    float half_width;
    float spare_size;
    int32_t trail_step;
    float bulge;
    uint16_t spare_a[2];
    uint32_t spare_b;
    uint16_t spare_c[2];
    FxRgba head_colour;  // its alpha is the streaks' full alpha
    FxRgba tail_colour;
};

struct GatherValues {
    int32_t stagger;
    int32_t base_speed;
    int32_t acceleration;
    float radius;
    float half_width;
    float spare_size;
    int32_t trail_step;
    FxRgba head_colour;
    FxRgba tail_colour;
};

// Fills the part with the values and the handle of texture 38.
void fx_gather_init(GatherPart* part, const GatherValues& values);
// One tick: follow the actor's point, draw, move.
void fx_gather_update(const EffectWorkHeader* h, GatherPart* part);

// The trail points of every streak, whether each is shown and its alpha.
struct GatherShape {
    Vec points[kGatherStreaks][kGatherTrail];
    int32_t shown[kGatherStreaks][kGatherTrail];
    uint8_t alpha[kGatherStreaks][kGatherTrail];
};
void fx_gather_points(const GatherPart* part, GatherShape* shape);

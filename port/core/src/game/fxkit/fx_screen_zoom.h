#pragma once
// The screen zoom of the timeline modules: at each step a monster's model is
// drawn to copy target 3, the screen is copied there and cleared, and the copy
// is laid back as layers magnified about the monster's screen point, a radial
// zoom blur. A second form lays the screen's own picture back once, enlarged
// about a world point and tinted. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr uint8_t kFxZoomNearer = 0x01;  // ten buckets behind the monster, else ten in front
inline constexpr uint8_t kFxZoomBucketTwo = 0x02;
inline constexpr uint8_t kFxZoomBucketZero = 0x80;

struct FxScreenZoom {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t full_life;
    uint8_t flags;
    uint8_t layer_count;
    uint8_t blend_mode;
    uint8_t pad[2];
    MonsterMask mask;  // its first monster is the centre
    float inset;       // texture inset a layer
    FxRgba colour;
};
static_assert(sizeof(FxScreenZoom) == 20);

// One tick over `count` consecutive zooms.
void fx_screen_zooms_tick(FxScreenZoom* zooms, int32_t count);

inline constexpr uint8_t kFxZoomPointFades = 0x01;  // over the last 16 lives

// The screen's picture (copy target 0) laid back over the screen enlarged
// about the screen image of a world point: the screen edges sample `inset`
// inside the picture's borders while the point samples itself.
struct FxScreenZoomPoint {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t blend;
    uint8_t pad[3];
    float inset;
    FxRgba centre_colour;  // at the point
    FxRgba edge_colour;    // at the screen's edges and sides
    Vec centre;
};
static_assert(sizeof(FxScreenZoomPoint) == 32);

void fx_screen_zoom_point_tick(FxScreenZoomPoint* zoom);

inline constexpr uint8_t kFxPointBlurBucketZero = 0x80;  // else ten buckets behind the point

// A pair of zoom blurs about a world point: the first record only draws its
// monster into copy target 3; the second draws its own, copies the screen
// there, clears it and lays the copy back in layers enlarged about `centre`,
// fading over its last sixteen lives.
struct FxPointZoomBlur {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t layer_count;
    uint8_t blend_mode;
    uint8_t pad[2];
    MonsterMask mask;
    float inset;  // texture inset a layer
    FxRgba colour;
    Vec centre;
};
static_assert(sizeof(FxPointZoomBlur) == 32);

void fx_point_zoom_blur_pair_tick(FxPointZoomBlur pair[2]);

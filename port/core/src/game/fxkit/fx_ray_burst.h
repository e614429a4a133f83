#pragma once
// Bursts of thin rays out of one point, bright at the centre and clear at the
// tips, growing over their first ticks and turning as a whole; a tinted form
// subtracts its colours from the scene, or blends them, instead of adding. The rays come
// from the work record's random bytes, so a burst draws no random numbers and
// keeps its shape through its life. One routine serves a single burst and a
// pair. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxRaysUpward = 0x01;
inline constexpr uint8_t kFxRaysCompareAlways = 0x02;
inline constexpr uint8_t kFxRaysAlphaBlend = 0x04;  // the tinted form blends instead of subtracting
inline constexpr uint8_t kFxRaysNoFade = 0x40;

struct FxRayBurst {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    FxRgba tip;  // its alpha is not used
    FxRgba centre;
    uint8_t rays;
    uint8_t first_byte;
    uint8_t hold;  // the rays stop growing at this life
    uint8_t pad;
    // The work record's random bytes, as a distance in bytes from this record,
    // so that the reference holds wherever the work area lies.
    int32_t random;
    float rise;  // on the rays' vertical parts; 0 counts as 1
    float reach;
    float half_width;
    Vec position;
    Vec rotation;
    Vec spin;
};
static_assert(sizeof(FxRayBurst) == 68);

// A burst that does not turn by itself, whose rays can be stretched or
// squeezed across its axis.
struct FxRayBurstNoSpin {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    FxRgba tip;
    FxRgba centre;
    uint8_t rays;
    uint8_t first_byte;
    uint8_t hold;
    uint8_t pad;
    int32_t random;  // as in FxRayBurst
    float rise;      // 0 counts as 1
    float xz_scale;  // on the rays' level parts; 0 counts as 1
    float reach;
    float half_width;
    Vec position;
    Vec rotation;
};
static_assert(sizeof(FxRayBurstNoSpin) == 60);

// The reference from a burst to the random bytes of its work record.
void fx_ray_burst_link(FxRayBurst* burst, const uint8_t* random_bytes);
// One tick over `count` consecutive bursts: age, turn and draw each.
void fx_ray_burst_tick(FxRayBurst* bursts, int32_t count);
// The same with the tinted colours: tips and centre whole, the tips fading in
// all four bytes when subtracting, both alphas fading when blending.
void fx_ray_burst_tint_tick(FxRayBurst* bursts, int32_t count);
void fx_ray_burst_nospin_link(FxRayBurstNoSpin* burst, const uint8_t* random_bytes);
// The glowing colours, without the turn.
void fx_ray_burst_nospin_tick(FxRayBurstNoSpin* bursts, int32_t count);

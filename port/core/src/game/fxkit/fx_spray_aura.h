#pragma once
// The spray and the aura: a stream of turned squares that flies from the
// actor's point to where the target stood on the first tick, spreading and
// growing, while sparks and a faint haze burst from the actor over and over;
// a ring burst opens at the target once the first square arrives. Its
// modules' shared main runs the three parts. A missing texture leaves its
// prims without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ring_burst.h"

inline constexpr int32_t kSprayEmitters = 3;
inline constexpr int32_t kSprayStreaks = 192;
inline constexpr int32_t kAuraEmitters = 8;
inline constexpr int32_t kAuraSparks = 256;

enum SprayPhase : int32_t {
    kSprayWaiting = 0,
    kSprayFlying = 2,
    kSprayArrived = 4,
    kSprayFading = kEffectPhaseFadeLast,
    kSprayEnded = kEffectPhaseEnded,
};

struct SprayPart {
    uint32_t tex_streak;
    uint32_t tex_glow, tex_ember;  // taken at the start; nothing draws with them
    Vec emitters[kSprayEmitters];
    int32_t emitter_count;
    int32_t count;
    int32_t phase;
    float drop;  // the depth of a streak's sag
    Vec streak_from[kSprayEmitters][kSprayStreaks];
    int32_t streak_t[kSprayStreaks];  // 0x4000 a whole flight
    int32_t streak_rate, streak_rate_var;
    float spread_grow, spread_base;
    float size_grow, size_base, size_var;
    int16_t tex_w, tex_h, u_base, v_base, u_step;
    uint16_t v_span;
    FxRgba streak_color;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[3];
    Vec light_pos;
};

struct AuraPart {
    uint32_t tex_spark, tex_haze;
    int32_t phase;
    int32_t count;
    Vec haze_origin;
    Vec emitters[kAuraEmitters];
    int32_t emitter_count;
    Vec spark_from[kAuraSparks];
    int32_t spark_t[kAuraSparks];
    int32_t spark_rate, spark_spin;
    float spark_radius, spark_size_var, spark_size_base;
    FxRgba spark_color;
    float spark_tex_w, spark_tex_h;
    int16_t spark_u_base, spark_v_base, spark_u_span, spark_v_span;
    Vec haze_from[kAuraSparks];
    int32_t haze_t[kAuraSparks];
    int32_t haze_rate, haze_spin;
    float haze_radius, haze_size_var, haze_size_base;
    FxRgba haze_color;
};

// The sprites of a set that spin together: each shown one a turned square
// about its position, its bucket its depth less `size_bias` times its size.
struct FxSpinSprites {
    const Vec* positions;
    const float* sizes;
    const uint8_t* alphas;
    const int32_t* counters;
    int32_t count;
    int32_t turn;  // spin times the update count
    uint32_t tex;
    FxRgba colour;
    float size_bias;
};
void fx_spin_sprites_draw(const Mtx view, const FxSpinSprites& sprites);

struct SprayAuraModule {
    int32_t joint;
    int32_t spray_flying_from, spray_fade_after, burst_fade_from, aura_fade_from;
    int32_t streak_texture;
    int16_t tex_w, tex_h, u_step;
    uint16_t v_span;
    FxRgba streak_color;
    uint8_t spray_light[3];
    BurstColours burst;
    FxRgba spark_color, haze_color;
    // Owner points 1 and 2, when the spray and the sparks leave from more than one.
    int32_t more_joints[kSprayEmitters - 1] = {};
    int32_t emitter_count = 1;
    float spread_grow = 6.0f, size_grow = 8.0f;
    // The streaks' jitter angles count on across emitters, or repeat for each.
    bool jitter_across_emitters = true;
    const BurstShape* burst_shape = &kBurstLarge;
    // The effect ends with the spray rather than with the burst.
    bool ends_with_spray = false;
};

struct SprayAuraWork {
    EffectWorkHeader header;
    SprayPart spray;
    BurstPart burst;
    AuraPart aura;
};
static_assert(sizeof(SprayAuraWork) <= 0x8000);

int32_t spray_aura_module_main(void* work, int32_t command, const SprayAuraModule& module);

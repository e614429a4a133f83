// b164: the picture around the attacker shimmers with its own silhouette while
// a whirlwind rises from the ground under the target, its funnel, sprite rings,
// cones and motes fading out together at the end.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"
#include "port/core/src/game/fxkit/fx_whirlwind.h"

namespace {

// Runs two parts side by side from one frame counter: a silhouette warp on the attacker and a
// whirlwind. A command of zero or more clears and sets up both, and a negative one advances a
// frame. Frame thresholds decide when a part starts and its phase decides when it stops being
// updated, so the ending is made by raising the phases, not by skipping the calls.
constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kWarpFrom = 30;
constexpr int32_t kWhirlFrom = 35;
constexpr int32_t kRiseFrom = 70;
constexpr int32_t kFadeFrom = 130;
constexpr int32_t kWarpTexture = 23;
constexpr FxEnding kEnding = {.cap = 179, .rule = FxCap::above, .hit_answer = kFxHit};

// Standing under the target from the start, so every update with the travel on hits.
const FxWhirlwindValues kWhirl = {
    .travel = kFxWhirlTrip,
    .travel_step = 1280,
    .wobble = 0.0f,
    .twist_step = 32768,
    .orbit_radius = 2.0f,
    .ring_radius = 18.0f,
    .ring_growth = 2.0f,
    .ring_step = 1024,
    .funnel_colour = {48, 128, 128},
    .funnel_alpha = 128,
    .spark_ring = {1024, 2688, 20.0f, 1.0f, 1.0f, 10.0f, 2.0f, 6.0f, {255, 64, 32}, 36},
    .ember_ring = {1024, 3456, 24.0f, 1.0f, 1.0f, 16.0f, 4.0f, 4.0f, {255, 96, 16}, 96},
    .cone_alpha = 64,
    .mote_alpha = 64,
};

struct Work {
    EffectWorkHeader header;
    FxSilhouettePart warp;
    FxWhirlwindPart whirl;
};
static_assert(sizeof(Work) <= 0x8000);

int32_t warp_create(FxSilhouettePart* a) {
    fx_textures_take(&a->model_tex, &kWarpTexture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    // The first five echoes get depth -10 and the rest +10, so the stack lies on both sides of
    // zero.
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_depth[i] = i < 5 ? -10.0f : 10.0f;
    a->half_size[0] = 30.0f, a->half_size[1] = 20.0f;
    a->fade_step = 512;
    a->echo_grow[0] = a->echo_grow[1] = 4.0f;
    // Multiplying before dividing keeps the integer ramp rising in steps; the last echo gets
    // exactly 0x3800.
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 0x3800 * (i + 1) / kFxEchoes;
    a->wobble_x = a->wobble_y = 0.05f, a->wobble_angle = 0;
    a->echo_color[0] = a->echo_color[1] = a->echo_color[2] = 255;
    a->alpha = 0, a->alpha_max = 255, a->fade = 0;
    // The texture handle alone decides the result: zero reports the effect as finished, and the
    // caller then skips the whirlwind's setup.
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

}  // namespace

extern const uint32_t b164_work_size = 780;

void b164_prolog() {}

void b164_epilog() { fx_release_lights(1); }

int32_t b164_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->warp, 0, sizeof w->warp);
        std::memset(&w->whirl, 0, sizeof w->whirl);
        const int32_t warp = warp_create(&w->warp);
        // The whirl's own textures are not checked.
        if (warp == kFxGoOn) fx_whirlwind_create(&w->whirl, kWhirl);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return warp;
    }
    // Read before the tick begins, so that the tests below share one frame number whatever that
    // call does to the header.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kWarpFrom && w->warp.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->warp, h->actor_point);
    if (f >= kWhirlFrom && w->whirl.phase <= kEffectPhaseFadeLast) fx_whirlwind_update(h, &w->whirl);
    // This comes after the updates, so what is set at frame 70 or 130 first reaches the parts one
    // tick later. It repeats on later ticks instead of firing once.
    if (f >= kRiseFrom) {
        w->whirl.moving = 1;
        fx_phase_floor(&w->whirl.phase, 1);
        if (f >= kFadeFrom) {
            fx_phase_floor(&w->whirl.phase, kEffectPhaseFadeLast);
            fx_phase_floor(&w->warp.phase, kEffectPhaseFadeLast);
        }
    }
    return fx_frame_tick_end(h, kEnding);
}

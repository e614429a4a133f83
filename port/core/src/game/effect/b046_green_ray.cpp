// b046: green streaks gather into the attacker, a disc, a burst of rays and a
// shock ring grow there, then a textured tube with a bright core line shoots
// to the target with rings running along it, and a larger disc and burst open
// where it lands; a green light follows the attack.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_ray.h"

namespace {

constexpr int32_t kOwnerJoints[] = {17};
constexpr int32_t kStreaksStop = 30;
constexpr int32_t kRayGrows = 61;
constexpr int32_t kRayFades = 100;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
constexpr FxConvergeLook kStreaks = {160, 512, 80, 32.0f, 0.8f, 1024, {96, 128, 96, 255}, {16, 128, 0, 255}};

struct Work {
    EffectWorkHeader header;
    FxRayPart ray;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

constexpr FxRayLook kRay = {
    .tube_near_color = {32, 128, 16, 128},
    .tube_far_color = {32, 128, 0, 128},
    .core_glow_factor = 5.0f,
    .core_color = {112, 128, 112, 128},
    .core_edge_color = {32, 128, 0, 128},
    .disc_color = {208, 255, 208, 255},
    .disc_rim_color = {32, 255, 0},
    .ring_radius = 4.0f,
    .ring_width = {1.0f, 2.0f},
    .ring_mid_color = {112, 128, 96, 128},
    .ring_edge_color = {32, 128, 0, 128},
    .burst_radius_full = 32.0f,
    .burst_width_base = {0.5f, 2.0f},
    .burst_radius = {32.0f, 80.0f},
    .burst_width = {0.5f, 1.25f, 2.0f, 5.0f},
    .burst_colors = {112, 112, 128, 128, 112, 112, 64, 64, 255, 255, 0, 0},
    .shock_radius_full = 48.0f,
    .shock_outer_rgb = {96, 128, 64},
    .shock_inner_rgb = {32, 255, 0},
    .light_rgb = {32, 255, 0},
};

}  // namespace

extern const uint32_t b046_work_size = 1284;

void b046_prolog() {}

void b046_epilog() { fx_release_lights(1); }

int32_t b046_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->ray, 0, sizeof w->ray);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        fx_ray_create(&w->ray, kRay);
        fx_converge_init(&w->streaks, kStreaks);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->streaks.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->streaks);
    fx_ray_update(h, &w->ray);
    if (f >= kStreaksStop) fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
    if (f >= kRayGrows) {
        fx_phase_floor(&w->ray.phase, kFxRayGrowing);
        if (f >= kRayFades) fx_phase_floor(&w->ray.phase, kEffectPhaseFadeLast);
    }
    if (w->ray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    else if (w->ray.phase == kEffectPhaseFadeLast) fx_ray_fade_step(&w->ray);
    return fx_frame_tick_end(h, kEnding);
}

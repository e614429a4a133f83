// b175: purple streaks rush in onto the attacker's hand, a disc, a burst of
// rays and a shock ring grow there, then a textured tube with a bright core
// line shoots to where the target stood with rings running along it, a larger
// disc and burst open where it lands, and the beam slides into the target as
// it fades; a violet light follows the charge and then the beam's head.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_ray.h"

namespace {

constexpr int32_t kOwnerJoints[] = {89};
// The frames after which each step of the schedule runs; each holds only once
// the one before it does.
constexpr int32_t kStreaksAfter = 19;
constexpr int32_t kRayAfter = 34;
constexpr int32_t kStreaksStopAfter = 49;
constexpr int32_t kRayGrowsAfter = 59;
constexpr int32_t kRayFades = 88;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
constexpr FxConvergeLook kStreaks = {160, 512, 80, 32.0f, 0.8f, 1024, {96, 64, 128, 255}, {96, 64, 128, 255}};

struct Work {
    EffectWorkHeader header;
    FxRayPart ray;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

// The target's burst is the arrival scale (2.5) times the attacker's.
constexpr FxRayLook kRay = {
    .tube_near_color = {96, 48, 128, 128},
    .tube_far_color = {96, 48, 128, 128},
    .core_glow_factor = 6.0f,
    .core_color = {117, 112, 128, 128},
    .core_edge_color = {96, 32, 128, 128},
    .disc_color = {224, 208, 255, 255},
    .disc_rim_color = {128, 32, 255},
    .ring_radius = 6.0f,
    .ring_width = {1.0f, 3.0f},
    .ring_mid_color = {117, 112, 128, 128},
    .ring_edge_color = {96, 32, 128, 128},
    .burst_radius_full = 40.0f,
    .burst_width_base = {1.0f, 4.0f},
    .burst_radius = {40.0f, 100.0f},
    .burst_width = {1.0f, 2.5f, 4.0f, 10.0f},
    .burst_colors = {120, 120, 112, 112, 128, 128, 128, 128, 64, 64, 255, 255},
    .shock_radius_full = 64.0f,
    .shock_outer_rgb = {112, 96, 128},
    .shock_inner_rgb = {128, 16, 255},
    .light_rgb = {128, 64, 255},
};

}  // namespace

extern const uint32_t b175_work_size = 1284;

void b175_prolog() {}

void b175_epilog() { fx_release_lights(1); }

int32_t b175_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->ray, 0, sizeof w->ray);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        fx_ray_create(&w->ray, kRay);
        // A missing texture draws nothing where it is used; the effect runs on.
        fx_converge_init(&w->streaks, kStreaks);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f > kStreaksAfter) {
        if (w->streaks.phase < kEffectPhaseEnded) fx_converge_update(h, &w->streaks);
        if (f > kRayAfter) {
            if (w->ray.phase < kEffectPhaseEnded) fx_ray_update(h, &w->ray);
            if (f > kStreaksStopAfter) {
                fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
                if (f > kRayGrowsAfter) {
                    fx_phase_floor(&w->ray.phase, kFxRayGrowing);
                    if (f >= kRayFades) fx_phase_floor(&w->ray.phase, kEffectPhaseFadeLast);
                }
            }
        }
    }
    if (w->ray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    else if (w->ray.phase == kEffectPhaseFadeLast) fx_ray_fade_step(&w->ray);
    return fx_frame_tick_end(h, kEnding);
}

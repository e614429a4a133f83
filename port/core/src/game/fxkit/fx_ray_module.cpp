/*
 * Runs two parts, converging streaks and a ray, from one work block: a non-negative command clears
 * and creates both, and a negative one advances them by a tick. The schedule moves their phases by
 * frame number, and the ray's phase alone decides when the effect ends.
 */
#include "port/core/src/game/fxkit/fx_ray_module.h"

#include <cstring>

namespace {

struct RayModuleWork {
    EffectWorkHeader header;
    FxRayPart ray;
    FxConvergePart streaks;
};
static_assert(sizeof(RayModuleWork) <= 0x8000);

// Each part is updated before its phase is raised, so a phase set here first reaches that part's
// update on the next tick.
void ray_module_schedule(int32_t f, const FxRaySchedule& s, EffectWorkHeader* h, RayModuleWork* w) {
    if (f < s.streaks_from) return;
    if (w->streaks.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->streaks);
    if (f < s.ray_from) return;
    if (w->ray.phase <= s.ray_gate) fx_ray_update(h, &w->ray);
    if (f < s.streaks_stop_from) return;
    fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
    if (f < s.ray_grows_from) return;
    fx_phase_floor(&w->ray.phase, kFxRayGrowing);
    if (f >= s.ray_fades_from) fx_phase_floor(&w->ray.phase, kEffectPhaseFadeLast);
}

}  // namespace

int32_t fx_ray_module_main(void* work, int32_t command, const FxRayModule& m) {
    auto* w = static_cast<RayModuleWork*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->ray, 0, sizeof w->ray);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        // A missing texture draws nothing where it is used; the effect runs on.
        fx_ray_create(&w->ray, m.ray);
        fx_converge_init(&w->streaks, m.streaks);
        fx_frame_start(h);
        fx_frame_bind(&m.joint, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    ray_module_schedule(h->frame, m.schedule, h, w);
    // Tested ahead of the fade step, so an end reached by that step is reported one tick later.
    if (w->ray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    else if (w->ray.phase == kEffectPhaseFadeLast) fx_ray_fade_step(&w->ray);
    static constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}

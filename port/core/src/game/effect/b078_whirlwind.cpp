// b078: a whirlwind forms on the ground at the attacker and travels to the
// target: a funnel of rising, twisting rings with two scrolling layers, rings
// of sparks and embers, cones that shrink onto its centre and motes that
// circle into it.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_whirlwind.h"

namespace {

constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kUpdatesFrom = 20;
constexpr int32_t kTurnsFrom = 50;
constexpr int32_t kFadeFrom = 150;
constexpr FxEnding kEnding = {.cap = 400, .rule = FxCap::above, .hit_answer = kFxHit};

struct SpareTextures {
    uint32_t handles[5];
};

struct Work {
    EffectWorkHeader header;
    FxWhirlwindPart wind;
    SpareTextures spare;
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b078_work_size = 7752;

void b078_prolog() {}

void b078_epilog() { fx_release_lights(1); }

int32_t b078_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        std::memset(&w->wind, 0, sizeof w->wind);
        std::memset(&w->spare, 0, sizeof w->spare);
        if (!fx_whirlwind_create(&w->wind)) return kFxFinished;
        const int32_t spare[5] = {45, 40, 1, 45, 36};
        return fx_textures_take(w->spare.handles, spare, 5) ? kFxGoOn : kFxFinished;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    FxWhirlwindPart& wind = w->wind;
    if (f >= kUpdatesFrom) {
        fx_whirlwind_update(h, &wind);
        wind.moving = 1;
        if (f >= kTurnsFrom) fx_phase_floor(&wind.phase, 1);
        if (f >= kFadeFrom) fx_phase_floor(&wind.phase, kEffectPhaseFadeLast);
    }
    if (wind.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

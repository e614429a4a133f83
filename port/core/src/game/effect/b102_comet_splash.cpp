// b102: a glittering comet trailing puffs arcs from the attacker to the
// target, where drops spring out on arcs and shed droplets.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_comet_splash.h"

namespace {

// Runs one comet part behind the common frame header, either setting it up or moving it on by one
// tick. A command of zero or more initialises part and header and returns; a negative one begins a
// tick, and the frame number then drives p->phase onward. Updates start at 50, ten frames before
// the comet is let go, and stop once the phase is past kCometFading.
struct Work {
    EffectWorkHeader header;
    CometSplashPart part;
};
static_assert(offsetof(Work, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kOwnerJoints[] = {38};
constexpr int32_t kGoFrom = 60, kUpdateFrom = 50, kSplashFrom = 123, kFadeFrom = 165;

}  // namespace

extern const uint32_t b102_work_size = 9588;

void b102_prolog() {}

void b102_epilog() { fx_release_lights(1); }

int32_t b102_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    CometSplashPart* p = &w->part;
    if (command >= 0) {
        fx_comet_splash_init(p, {});
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kGoFrom) p->comet_go[0] = 1;
    if (f >= kUpdateFrom) {
        if (p->phase <= kCometFading) fx_comet_update(h, p, nullptr);
        if (f >= kSplashFrom) {
            // The phase is moved after fx_comet_update has run, so a change made here on frame 123
            // is first seen by the update on 124.
            if (p->phase <= kCometFlying) {
                p->phase = f >= kFadeFrom ? kCometFading : kCometSplash;
            } else if (f >= kFadeFrom && p->phase < kCometFading) {
                p->phase = kCometFading;
            }
        }
    }
    if (p->phase == kCometEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}

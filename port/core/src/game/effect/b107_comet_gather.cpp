// b107: sprites gather twice on the attacker, two amber comets trailing puffs
// leave from there for the target, and drops splash out at the target.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_comet_splash.h"

namespace {

struct Work {
    EffectWorkHeader header;
    CometSplashPart part;
    CometGather gather;
    Vec owner_points[2];  // where owner points 0 and 1 were last found
};
static_assert(offsetof(Work, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kOwnerJoints[] = {47, 48};
constexpr int32_t kFirstGoFrom = 36, kSecondGoFrom = 67, kSplashFrom = 56, kFadeFrom = 135;
constexpr int32_t kSecondGatherFrame = 40, kFinishFrames[2] = {15, 52};
constexpr CometSplashValues kValues = {
    .textures = {46, 40, 1, 40, 45},
    .comet_count = 2,
    .flight_speed = 640,
    .arc_height = 2.0f,
    .glitter_size_base = 4.0f,
    .glitter_size_grow = 6.0f,
    .glitter_size_swing = 2.0f,
    .glitter_color = {128, 96, 48, 16},
    .puff_speed = 768,
    .puff_size_grow = 6.0f,
    .puff_color = {128, 96, 48, 16},
    .splash_speed = 467,
    .splash_reach = 32.0f,
    .splash_height = 32.0f,
    .splash_size = 6.0f,
    .splash_shrink = 4.0f,
    .splash_color = {128, 96, 48, 8},
    .droplet_speed = 391,
    .droplet_color = {128, 96, 48, 16},
};

void gather_init(CometGather* g) {
    *g = {};
    g->speed = 640, g->accel = 80;
    g->radius = 12.0f, g->size_swing = 3.0f, g->size = 8.0f;
    g->color = {128, 128, 128, 16};
    // Sprite m starts 128 further back than the one before it, 0, -128, -256 and so on, so the
    // sprites do not gather in step.
    for (int32_t m = 0; m < kGatherSprites; ++m) g->prog[m] = -128 * m;
}

}  // namespace

extern const uint32_t b107_work_size = 7676;

void b107_prolog() {}

void b107_epilog() { fx_release_lights(1); }

int32_t b107_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    CometSplashPart* p = &w->part;
    CometGather* g = &w->gather;
    if (command >= 0) {
        fx_comet_splash_init(p, kValues);
        gather_init(g);
        // Both points enter the midpoint in each tick, found or not, so they need a defined value
        // before the first successful lookup.
        w->owner_points[0] = w->owner_points[1] = {0.0f, 0.0f, 0.0f};
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // The comets and the gathering start midway between the two points; a
    // point not found counts where it was last found.
    fx_frame_owner_point(0, &w->owner_points[0]);
    fx_frame_owner_point(1, &w->owner_points[1]);
    const Vec& a = w->owner_points[0];
    const Vec& b = w->owner_points[1];
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    const int32_t f = h->frame;
    // At frame 0 the restart happens only while the gather is off; at frame 40 it happens whatever
    // the state, so a first gathering that is still finishing is cut short by the second.
    if ((f == 0 && g->state == kGatherOff) || f == kSecondGatherFrame) fx_comet_gather_reset(g);
    if ((f == kFinishFrames[0] || f == kFinishFrames[1]) && g->state == kGatherCycling) g->state = kGatherFinishing;
    // The go flags are latched and not cleared here. Comparing with >= lets a flag be set late if
    // its exact frame is missed.
    if (f >= kFirstGoFrom) p->comet_go[0] = 1;
    if (f >= kSecondGoFrom) p->comet_go[1] = 1;
    // The update comes before the phase changes below, so a phase set in this tick is first seen
    // by the comets in the next one.
    if (p->phase <= kCometFading) fx_comet_update(h, p, g);
    if (f >= kSplashFrom) {
        // The phase only moves forwards here. Frame 56 takes the comets from flying to the splash
        // and frame 135 from the splash to fading; comets still flying at 135 would go straight to
        // fading, and a phase at or past fading is left alone.
        if (p->phase <= kCometFlying) {
            p->phase = f >= kFadeFrom ? kCometFading : kCometSplash;
        } else if (f >= kFadeFrom && p->phase < kCometFading) {
            p->phase = kCometFading;
        }
    }
    if (p->phase == kCometEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 195, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}

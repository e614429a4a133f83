// b139: particles gather on the attacker, then a spray of green streamers flies
// to the target and a fountain of arms and sparks bursts up where it stood.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_fountain_spray.h"
#include "port/core/src/game/fxkit/fx_gather.h"

namespace {

// Drives two parts from one frame counter: the gathering ring runs from the start and the spray
// from frame 48. Both read the shared header, whose actor point is averaged anew each tick before
// either part runs. Each part carries its own phase; the schedule only pushes that phase on to
// fading, and the part moves itself to ended. The spray's end alone ends the effect.
constexpr int32_t kJoints[3] = {63, 61, 62};
constexpr int32_t kSprayFrom = 48, kRingEndFrom = 30, kSprayEndFrom = 135;
constexpr FxEnding kEnding = {.cap = 199, .rule = FxCap::above, .hit_answer = kFxHit};

// The cell lies at 64, 32 in a 128 by 64 atlas and is 32 square, which comes to u 0.5 to 0.75 and
// v 0.5 to 1.
const FxGatherLook kRing = {
    .first = {.speed = 256, .accel = 50, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {0x80, 0x80, 0x80, 0x80}},
    .second = {.speed = 256, .accel = 40, .spin = 0, .radius = 18.0f, .size_wobble = 4.0f, .size_base = 10.0f,
               .colour = {0x50, 0x80, 0x50, 0x10}},
    .atlas_w = 128.0f,
    .atlas_h = 64.0f,
    .cell_u = 64,
    .cell_v = 32,
    .cell_w = 32,
    .cell_h = 32,
};

const FxFountainSprayLook kSpray = {
    .textures = {40, 41, 1},
    .streamer_count = 64,
    .streamer_stagger = 256,
    .streamer_step = 626,
    .profile = 1,
    .streamer_wave = 12.0f,
    .streamer_growth = 12.0f,
    .streamer_size_base = 5.0f,
    .streamer_color = {0x40, 0x80, 0x30, 0x20},
    .arm_spread = 45.0f,
    .tip_size_loss = 16.0f,
    .tip_color = {0x40, 0x80, 0x30, 0x10},
    .spark_travel = 10.0f,
    .spark_color = {0x40, 0x80, 0x30, 0x20},
    .dimmed = false,
};

struct Work {
    EffectWorkHeader header;
    FxFountainSprayPart spray;
    FxGatherPart ring;
};
static_assert(offsetof(Work, spray) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// The attacker is the mean of its three points; a point not found stands where the attacker was.
void actor_mean(EffectWorkHeader* h) {
    Vec sum = {0.0f, 0.0f, 0.0f};
    for (int32_t point = 0; point < 3; ++point) {
        // Preloaded with the last mean, which then counts as a full third: x of 3 and 6 found and
        // a last mean of 9 give 6.
        Vec p = h->actor_point;
        fx_frame_owner_point(point, &p);
        sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    }
    h->actor_point = {sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f};
}

}  // namespace

extern const uint32_t b139_work_size = 5904;

void b139_prolog() {}

void b139_epilog() { fx_release_lights(1); }

int32_t b139_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_frame_start(h);
        fx_fountain_spray_start(h, &w->spray, kSpray);
        fx_gather_start(&w->ring, kRing);
        fx_frame_bind(kJoints, 3);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    actor_mean(h);
    const int32_t f = h->frame;
    // An ended part is past the fading phase and is not updated again.
    if (w->ring.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->ring);
    if (f >= kSprayFrom && w->spray.phase <= kEffectPhaseFadeLast) fx_fountain_spray_update(h, &w->spray);
    // Asked on every later frame too, so the floor must only raise a phase, or an ended part would
    // start fading again. It comes after the updates, so fading is first seen on the next frame.
    if (f >= kRingEndFrom) fx_phase_floor(&w->ring.phase, kEffectPhaseFadeLast);
    if (f >= kSprayEndFrom) fx_phase_floor(&w->spray.phase, kEffectPhaseFadeLast);
    if (w->spray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

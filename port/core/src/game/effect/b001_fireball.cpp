// b001: sparks gather at the attacker, one glowing shot with a trail of discs
// flies to where the target stood, and the target bursts with streaks and glows.
#include <cstddef>
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_volley.h"

namespace {

struct Work {
    EffectWorkHeader header;
    FxVolleyPart volley;
    FxGatherPart gather;
};
static_assert(offsetof(Work, volley) == 780);
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kActorPoints = 1;
constexpr int32_t kActorJoints[kActorPoints] = {76};
constexpr int32_t kShotCount = 2;
constexpr int32_t kShotSpeed = 768;
constexpr int32_t kGatherAccel = 60;
constexpr float kGatherSizeBase = 0.5f;
constexpr int32_t kGatherFrom = 10;
constexpr int32_t kVolleyFrom = 50;
constexpr int32_t kGatherFinish = 40;
// The ticks that release shots 0 to 2 (-1 never).
constexpr int32_t kRelease[3] = {66, -1, -1};
constexpr int32_t kHitting = 88;
constexpr int32_t kStillHitting = -1;  // -1: none
constexpr int32_t kFinish = 120;
constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};

const FxGatherLook kGather = {
    .first = {.speed = 512, .accel = kGatherAccel, .spin = 512, .radius = 24.0f, .size_wobble = 0.4f,
              .size_base = kGatherSizeBase, .colour = {128, 128, 128, 128}},
    .second = {.speed = 512, .accel = kGatherAccel, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f,
               .size_base = 8.0f, .colour = {96, 80, 64, 16}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 16, .cell_w = 16, .cell_h = 16,
};

int32_t start(Work* w) {
    std::memset(&w->volley, 0, sizeof w->volley);
    std::memset(&w->gather, 0, sizeof w->gather);
    if (fx_volley_start(&w->volley, kShotCount, kShotSpeed)) {
        fx_gather_start(&w->gather, kGather);
    } else {
        // Without the volley's textures the gathering cloud is not started: it stays hidden.
        w->gather.phase = kEffectPhaseEnded;
    }
    fx_frame_start(&w->header);
    fx_frame_bind(kActorJoints, kActorPoints);
    return kFxGoOn;
}

void schedule(Work* w, int32_t t) {
    if (t >= kGatherFinish) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
    for (int32_t s = 0; s < 3; ++s)
        if (kRelease[s] >= 0 && t >= kRelease[s]) w->volley.shot_active[s] = 1;
    if (t >= kHitting) fx_phase_floor(&w->volley.phase, 5);
    if (kStillHitting >= 0 && t >= kStillHitting) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeMiddle);
    if (t >= kFinish) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeLast);
}

}  // namespace

extern const uint32_t b001_work_size = 11612;

void b001_prolog() {}

void b001_epilog() { fx_release_lights(1); }

int32_t b001_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    const int32_t t = h->frame;
    fx_frame_tick_begin(h);
    if (t >= kGatherFrom && w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (t >= kVolleyFrom && w->volley.phase <= kEffectPhaseFadeLast) fx_volley_tick(h, &w->volley);
    schedule(w, t);
    if (w->volley.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

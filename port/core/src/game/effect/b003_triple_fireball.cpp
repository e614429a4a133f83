// b003: b001 with three shots released one after another from the middle of
// three points of the attacker, and a longer hitting stage.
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

constexpr int32_t kActorPoints = 3;
constexpr int32_t kActorJoints[kActorPoints] = {56, 57, 58};
constexpr int32_t kShotCount = 3;
constexpr int32_t kShotSpeed = 896;
constexpr int32_t kGatherAccel = 30;
constexpr float kGatherSizeBase = 0.8f;
constexpr int32_t kGatherFrom = 10;
constexpr int32_t kVolleyFrom = 50;
constexpr int32_t kGatherFinish = 60;
// The ticks that release shots 0 to 2 (-1 never).
constexpr int32_t kRelease[3] = {82, 118, 148};
constexpr int32_t kHitting = 100;
constexpr int32_t kStillHitting = 180;  // -1: none
constexpr int32_t kFinish = 200;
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

// The attacker's middle: the mean of its points 0 to 2; a point not found counts as point 0.
void actor_middle(EffectWorkHeader* h) {
    Vec p[kActorPoints];
    for (int32_t i = 0; i < kActorPoints; ++i) {
        p[i] = h->actor_point;
        fx_frame_owner_point(i, &p[i]);
    }
    h->actor_point = {(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                      (p[0].z + p[1].z + p[2].z) / 3.0f};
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

extern const uint32_t b003_work_size = 11612;

void b003_prolog() {}

void b003_epilog() { fx_release_lights(1); }

int32_t b003_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    const int32_t t = h->frame;
    fx_frame_tick_begin(h);
    actor_middle(h);
    if (t >= kGatherFrom && w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (t >= kVolleyFrom && w->volley.phase <= kEffectPhaseFadeLast) fx_volley_tick(h, &w->volley);
    schedule(w, t);
    if (w->volley.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

// b000: a glow gathers at the attacker, rays and a flash ring burst from it, a
// beam shoots to where the target stood and a burst of sparks, motes, swirls
// and picture-bending rings plays there.
#include <cstddef>
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

struct BeamPart {
    FxBeamHead head;
    FxBeamBody body;
};

struct BurstPart {
    FxBurstHead head;
    FxBurstBody body;
};

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
    BurstPart burst;
};
static_assert(offsetof(Work, beam) == 780);
static_assert(offsetof(Work, burst) == 1224);
static_assert(sizeof(Work) == 6816);

constexpr int32_t kActorJoint = 86;
constexpr float kNearFanRadius = 24.0f;
constexpr float kFarFanRadius = 36.0f;
constexpr uint8_t kEcho[3] = {0x04, 0x04, 0x04};
constexpr FxBeamLook kLook = {.far_glow = true, .far_glow_offset = 20.0f * 3, .core_offset = 10.0f, .far_fan = true};
constexpr FxEnding kEnding = {.cap = 180, .rule = FxCap::above, .hit_answer = kFxHit};

int32_t start(Work* w) {
    fx_frame_start(&w->header);
    fx_frame_bind(&kActorJoint, 1);
    std::memset(&w->beam, 0, sizeof w->beam);
    if (!fx_beam_start(&w->beam.head, &w->beam.body, kNearFanRadius, kFarFanRadius)) return kFxFinished;
    std::memset(&w->burst, 0, sizeof w->burst);
    if (!fx_burst_start(&w->burst.head, &w->burst.body, kEcho)) return kFxFinished;
    return kFxGoOn;
}

void beam_update(EffectWorkHeader* h, BeamPart* p) {
    if (p->head.phase <= kEffectPhaseFadeMiddle) {
        p->body.from = h->actor_point;
        p->body.to = h->target_point0;
    }
    fx_beam_draw(h, &p->head, &p->body, kLook);
    fx_beam_step(h, &p->head, &p->body);
}

void burst_update(EffectWorkHeader* h, BurstPart* p) {
    FxBurstBody* b = &p->body;
    b->actor = h->actor_point;
    b->target = h->target_point0;
    const Vec spawn = b->phase < 2 ? b->actor : b->target;
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    fx_burst_draw_cloud(h, &p->head, b, spawn);
    fx_burst_draw_rings(h, &p->head, b, spawn);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    fx_burst_step(h, b, spawn);
}

void schedule(Work* w) {
    EffectWorkHeader& h = w->header;
    int32_t& beam = w->beam.head.phase;
    int32_t& burst = w->burst.body.phase;
    if (h.frame >= 20) fx_phase_floor(&burst, 1);
    if (h.frame >= 30) fx_phase_floor(&beam, 2);
    if (h.frame >= 49 && (beam == 2 || beam == 3)) beam = 4;
    if (h.frame >= 55 && (burst == 0 || burst == 1)) {
        fx_burst_restart(&w->burst.body);
        burst = 2;
    }
    if (h.frame >= 110) fx_phase_floor(&beam, kEffectPhaseFadeFirst);
    if (h.frame >= 120 && beam == kEffectPhaseFadeFirst) beam = kEffectPhaseFadeMiddle;
    if (h.frame >= 130 && beam <= kEffectPhaseFadeMiddle) beam = kEffectPhaseFadeLast;
    if (h.frame >= 140 && burst <= kEffectPhaseFadeMiddle) burst = kEffectPhaseFadeLast;
    if (h.frame >= 145) h.hit = 0;
}

}  // namespace

extern const uint32_t b000_work_size = 1224;

void b000_prolog() {}

void b000_epilog() { fx_release_lights(1); }

int32_t b000_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    beam_update(h, &w->beam);
    burst_update(h, &w->burst);
    schedule(w);
    if (w->beam.head.phase >= kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

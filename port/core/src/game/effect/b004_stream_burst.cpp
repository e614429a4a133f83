// b004: motes rise from the attacker, then a sagging stream of blobs pours
// through the target, which an impact of smoke, shock rings and streaks strikes.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

struct Work {
    EffectWorkHeader header;
    FxStreamPart stream;
    FxImpactPart impact;
};
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kActorJoint = 21;
constexpr float kActorRaise = 4.0f;
constexpr int32_t kStreamFrom = 0;
constexpr int32_t kImpactFrom = 60;
// The frames from which the schedule raises the stream to 1, 2, 0xFFFE and
// 0xFFFF, and the impact to 0xFFFF.
constexpr int32_t kFloors[5] = {42, 48, 70, 78, 90};
constexpr FxStreamLook kLook = {.arc = 16.0f, .flow_speed = 889, .rise_size = 16.0f, .burst_reach = 10.0f, .mote_size_base = 4.0f, .puff_glow_colour = {16, 24, 24, 128}};
constexpr FxEnding kEnding = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit};

int32_t start(Work* w) {
    std::memset(&w->stream, 0, sizeof w->stream);
    std::memset(&w->impact, 0, sizeof w->impact);
    if (!fx_stream_start(&w->stream, kLook)) return kFxFinished;
    if (!fx_impact_start(&w->impact, kLook)) return kFxFinished;
    fx_frame_start(&w->header);
    fx_frame_bind(&kActorJoint, 1);
    return kFxGoOn;
}

void schedule(Work* w, int32_t t) {
    int32_t& stream = w->stream.phase;
    if (t >= kFloors[0]) fx_phase_floor(&stream, 1);
    if (t >= kFloors[1]) fx_phase_floor(&stream, 2);
    if (t >= kFloors[2]) fx_phase_floor(&stream, kEffectPhaseFadeMiddle);
    if (t >= kFloors[3]) fx_phase_floor(&stream, kEffectPhaseFadeLast);
    if (t >= kFloors[4]) fx_phase_floor(&w->impact.phase, kEffectPhaseFadeLast);
}

}  // namespace

extern const uint32_t b004_work_size = 780;

void b004_prolog() {}

void b004_epilog() { fx_release_lights(2); }

int32_t b004_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    const int32_t t = h->frame;
    fx_frame_tick_begin(h, kActorRaise);
    if (t >= kStreamFrom) {
        if (w->stream.phase <= kEffectPhaseFadeLast) fx_stream_tick(h, &w->stream);
        if (t >= kImpactFrom && w->impact.phase <= kEffectPhaseFadeLast) fx_impact_tick(h, &w->impact);
        schedule(w, t);
    }
    if (w->stream.phase == kEffectPhaseEnded && w->impact.phase == kEffectPhaseEnded)
        h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

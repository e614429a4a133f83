// b036: points gather into the attacker on a sphere turned toward the target,
// then fast motes stream to the target and splash there. The header's end
// state is the stage word: the gathering runs while it is 0, the stream once
// it is above 0.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gyre.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

constexpr int32_t kOwnerJoints[] = {4};
constexpr int32_t kGatherStop = 20;
constexpr int32_t kStreamStage = 35;
constexpr int32_t kStreamStop = 100;
constexpr uint32_t kStageStream = 1;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};

const FxSalvoLook kStream = {
    .textures = {41, 41, 1},
    .mode = 0,
    .speed = 1024,
    .sway = 16.0f, .swell = 16.0f, .width = 2.0f,
    .rgba = {0x50, 0x60, 0x80, 0x20},
    .spray_speed = 384,
    .reach = 48.0f, .rise = 32.0f, .size = 16.0f, .shrink = 10.0f,
    .spray_rgba = {0x50, 0x60, 0x80, 0x10},
    .glint_speed = 512,
    .glint_drift = 12.0f, .glint_size = 4.0f,
    .glint_rgba = {0x50, 0x60, 0x80, 0x20},
};

constexpr FxGyreLook kGather = {.step_base = 1024, .step_accel = 32, .turn_spin = 600, .bob = 30.0f};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart stream;
    FxGyrePart gather;
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b036_work_size = 5904;

void b036_prolog() {}

void b036_epilog() { fx_release_lights(1); }

int32_t b036_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->gather, 0, sizeof w->gather);
        fx_salvo_create(&w->stream, kStream);
        fx_gyre_setup(h, &w->gather, kGather);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // Once ended, the gathering only finds every point retired and draws nothing.
    if (h->end_state == 0) fx_gyre_update(h, &w->gather);
    if (h->end_state > 0) fx_salvo_update(h, &w->stream);
    if (f >= kGatherStop) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
    if (f >= kStreamStage) h->end_state = kStageStream;
    if (f >= kStreamStop) fx_phase_floor(&w->stream.phase, kEffectPhaseFadeLast);
    if (w->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

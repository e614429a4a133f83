// b038: slow motes stream from the attacker to the target and splash there.
// The header's end state is the stage word that holds the stream back.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gyre.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kStreamStage = 15;
constexpr int32_t kStreamStop = 60;
constexpr uint32_t kStageStream = 1;
// No frame cap: the effect ends through the end state that b038_main sets when the stream's phase
// is kEffectPhaseEnded.
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};

const FxSalvoLook kStream = {
    .textures = {41, 41, 1},
    .mode = 1,
    .speed = 336,
    .sway = 16.0f, .swell = 16.0f, .width = 2.0f,
    .rgba = {0x80, 0x20, 0x80, 0x10},
    .spray_speed = 512,
    .reach = 40.0f, .rise = 30.0f, .size = 16.0f, .shrink = 10.0f,
    .spray_rgba = {0x80, 0x20, 0x80, 0x10},
    .glint_speed = 512,
    .glint_drift = 12.0f, .glint_size = 4.0f,
    .glint_rgba = {0x80, 0x20, 0x80, 0x10},
};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart stream;
    FxGyrePart spare;  // takes its texture and is never drawn
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b038_work_size = 5904;

void b038_prolog() {}

void b038_epilog() { fx_release_lights(1); }

// Commands of 0 or more set up the parts, and negative ones run a tick. The spare part is set up
// here but gets no update in the tick.
int32_t b038_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->spare, 0, sizeof w->spare);
        fx_salvo_create(&w->stream, kStream);
        fx_gyre_setup(h, &w->spare);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // Tested before the stage is set below, so a stream released at frame 15 gets its first update
    // on the following tick.
    if (h->end_state > 0) fx_salvo_update(h, &w->stream);
    // The check for 0 lets the stage be set only from its initial value, so an end state already
    // recorded isn't replaced.
    if (f >= kStreamStage && h->end_state == 0) h->end_state = kStageStream;
    // Asks for the fade on every tick from frame 60 on, so it relies on fx_phase_floor not pulling
    // an ended phase back.
    if (f >= kStreamStop) fx_phase_floor(&w->stream.phase, kEffectPhaseFadeLast);
    if (w->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

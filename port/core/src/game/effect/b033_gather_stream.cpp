// b033: sparks and glows gather into the attacker, then motes stream to the
// target and throw up a splash there while the attack hits.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

// Runs two parts on one frame counter: a gathering sphere that ticks from the start, and a stream
// that joins at 72. Each part is updated until its phase passes the last fade phase, and b033_main
// asks for that fade at fixed times. The end of the stream ends the effect.
constexpr int32_t kOwnerJoints[] = {69};
// The sphere is told to fade 32 ticks before the stream starts, which leaves it time to clear.
constexpr int32_t kGatherStop = 40;
constexpr int32_t kStreamFrom = 72;
constexpr int32_t kStreamStop = 110;
constexpr FxEnding kEnding = {.cap = 193, .rule = FxCap::at_least, .hit_answer = kFxHit};

const FxSalvoLook kStream = {
    .textures = {41, 41, 1},
    .mode = 3,  // the swell grows with the life itself
    .speed = 626,
    .sway = 8.0f, .swell = 18.0f, .width = 1.0f,
    .rgba = {0x80, 0x40, 0x50, 0x30},
    .spray_speed = 384,
    .reach = 48.0f, .rise = 32.0f, .size = 16.0f, .shrink = 10.0f,
    .spray_rgba = {0x80, 0x50, 0x60, 0x10},
    .glint_speed = 512,
    .glint_drift = 12.0f, .glint_size = 4.0f,
    .glint_rgba = {0x80, 0x50, 0x60, 0x20},
};

const FxGatherLook kGather = {
    .first = {.speed = 256, .accel = 30, .spin = 512, .radius = 24.0f, .size_wobble = 0.8f, .size_base = 1.0f,
              .colour = {0x80, 0x50, 0x70, 0xFF}},
    .second = {.speed = 256, .accel = 30, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f, .size_base = 8.0f,
               .colour = {0x80, 0x50, 0x70, 0x10}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32,
};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart stream;
    FxGatherPart sphere;
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b033_work_size = 5904;

void b033_prolog() {}

void b033_epilog() { fx_release_lights(1); }

int32_t b033_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Only the two parts are cleared here; the header is left to fx_frame_start.
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->sphere, 0, sizeof w->sphere);
        fx_salvo_create(&w->stream, kStream);
        fx_gather_start(&w->sphere, kGather);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->sphere.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->sphere);
    if (f >= kStreamFrom && w->stream.phase <= kEffectPhaseFadeLast) fx_salvo_update(h, &w->stream);
    // The fade requests come after the updates, so a part first sees its new phase in the next
    // tick.
    if (f >= kGatherStop) fx_phase_floor(&w->sphere.phase, kEffectPhaseFadeLast);
    if (f >= kStreamStop) fx_phase_floor(&w->stream.phase, kEffectPhaseFadeLast);
    // Tested after the stream's update, so an end reached in this tick is passed on before
    // fx_frame_tick_end gives its answer.
    if (w->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

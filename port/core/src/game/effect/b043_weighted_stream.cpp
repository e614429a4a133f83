// b043: large motes stream from a point a third of the way between two of the
// attacker's joints to the target and splash there.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

constexpr int32_t kOwnerJoints[] = {86, 85};
constexpr int32_t kStreamFrom = 30;
constexpr int32_t kStreamStop = 165;
constexpr FxEnding kEnding = {.cap = 226, .rule = FxCap::at_least, .hit_answer = kFxHit};

const FxSalvoLook kStream = {
    .textures = {40, 41, 1},
    .mode = 1,
    .speed = 626,
    .sway = 12.0f, .swell = 10.0f, .width = 8.0f,
    .rgba = {0x80, 0x40, 0x20, 0x20},
    .spray_speed = 384,
    .reach = 55.0f, .rise = 32.0f, .size = 16.0f, .shrink = 16.0f,
    .spray_rgba = {0x80, 0x40, 0x20, 0x30},
    .glint_speed = 512,
    .glint_drift = 12.0f, .glint_size = 6.0f,
    .glint_rgba = {0x80, 0x40, 0x20, 0x30},
};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart stream;
    FxGatherPart spare;  // takes its textures and is never drawn
    Vec joints[2];       // the last positions read of owner points 0 and 1
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b043_work_size = 5904;

void b043_prolog() {}

void b043_epilog() { fx_release_lights(1); }

int32_t b043_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->spare, 0, sizeof w->spare);
        std::memset(w->joints, 0, sizeof w->joints);
        fx_salvo_create(&w->stream, kStream);
        fx_gather_start(&w->spare, FxGatherLook{});
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // A point not found this tick stays where it was last read.
    fx_frame_owner_point(0, &w->joints[0]);
    fx_frame_owner_point(1, &w->joints[1]);
    Vec sum;
    vec_add(&w->joints[0], &w->joints[1], &sum);
    vec_add(&w->joints[1], &sum, &sum);
    h->actor_point = {sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f};
    if (f >= kStreamFrom && w->stream.phase <= kEffectPhaseFadeLast) fx_salvo_update(h, &w->stream);
    if (f >= kStreamStop) fx_phase_floor(&w->stream.phase, kEffectPhaseFadeLast);
    if (w->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

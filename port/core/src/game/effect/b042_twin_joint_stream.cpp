// b042: sparks and glows gather into a point between two of the attacker's
// joints, then motes stream from it to the target and splash there.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

// Runs two overlapping lifetimes, a gathering sphere and a stream, from one source point that is
// worked out afresh each tick. A command of zero or more clears and starts both parts, and a
// negative one advances a frame. Each part waits for its first frame, runs until its stop frame
// pushes it into its fade, and is ticked no more once its phase passes the fade. The end of the
// stream ends the effect.
constexpr int32_t kOwnerJoints[] = {64, 65};
constexpr float kSourceRaise = 2.0f;
constexpr int32_t kGatherFrom = 30;
constexpr int32_t kGatherStop = 60;
constexpr int32_t kStreamFrom = 85;
constexpr int32_t kStreamStop = 220;
constexpr FxEnding kEnding = {.cap = 280, .rule = FxCap::at_least, .hit_answer = kFxHit};

const FxSalvoLook kStream = {
    .textures = {40, 41, 1},
    .mode = 1,
    .speed = 626,
    .sway = 12.0f, .swell = 12.0f, .width = 3.0f,
    .rgba = {0x70, 0x30, 0x80, 0x20},
    .spray_speed = 384,
    .reach = 45.0f, .rise = 32.0f, .size = 16.0f, .shrink = 16.0f,
    .spray_rgba = {0x70, 0x30, 0x80, 0x10},
    .glint_speed = 512,
    .glint_drift = 10.0f, .glint_size = 4.0f,
    .glint_rgba = {0x70, 0x30, 0x80, 0x20},
};

// The cell is the last one of its sheet: 96 + 32 reaches the width of 128 and 32 + 32 the height
// of 64.
const FxGatherLook kGather = {
    .first = {.speed = 256, .accel = 50, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {0x80, 0x80, 0x80, 0x80}},
    .second = {.speed = 256, .accel = 40, .spin = 0, .radius = 18.0f, .size_wobble = 4.0f, .size_base = 10.0f,
               .colour = {0x70, 0x30, 0x80, 0x10}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 96, .cell_v = 32, .cell_w = 32, .cell_h = 32,
};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart stream;
    FxGatherPart sphere;
    Vec joints[2];  // the last positions read of owner points 0 and 1
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b042_work_size = 5904;

void b042_prolog() {}

void b042_epilog() { fx_release_lights(1); }

int32_t b042_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->sphere, 0, sizeof w->sphere);
        // Until a joint is first found it counts as the origin.
        std::memset(w->joints, 0, sizeof w->joints);
        fx_salvo_create(&w->stream, kStream);
        fx_gather_start(&w->sphere, kGather);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // A point not found this tick stays where it was last read.
    fx_frame_owner_point(0, &w->joints[0]);
    fx_frame_owner_point(1, &w->joints[1]);
    const Vec& a = w->joints[0];
    const Vec& b = w->joints[1];
    // Set before both parts are ticked, because they are handed this header. Joints at heights 10
    // and 14 give 12 + 2 = 14.
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + kSourceRaise, (a.z + b.z) * 0.5f};
    if (f >= kGatherFrom && w->sphere.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->sphere);
    if (f >= kStreamFrom && w->stream.phase <= kEffectPhaseFadeLast) fx_salvo_update(h, &w->stream);
    // Comes after the part's own tick, so the fade starts on the following one. It repeats every
    // frame from here on and must never lower a phase that has already ended.
    if (f >= kGatherStop) fx_phase_floor(&w->sphere.phase, kEffectPhaseFadeLast);
    if (f >= kStreamStop) fx_phase_floor(&w->stream.phase, kEffectPhaseFadeLast);
    if (w->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

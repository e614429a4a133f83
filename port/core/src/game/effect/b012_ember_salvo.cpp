// b012: sparks gather at the attacker, then 64 orange shots stream to the
// target and throw up a spray of embers and glints there while the attack hits.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

constexpr int32_t kOwnerJoints[] = {80};
constexpr int32_t kGatherStop = 22;
constexpr int32_t kSalvoFrom = 45;
constexpr int32_t kSalvoStop = 115;
constexpr FxEnding kEnding = {.cap = 176, .rule = FxCap::above, .hit_answer = kFxHit};

// The two layers differ in spin, 512 against 16, and the second has larger sprites at a lower
// alpha.
const FxGatherLook kGather = {
    .first = {.speed = 384, .accel = 40, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {0x80, 0x80, 0x80, 0x40}},
    .second = {.speed = 336, .accel = 40, .spin = 16, .radius = 16.0f, .size_wobble = 4.0f, .size_base = 8.0f,
               .colour = {0x80, 0x50, 0x20, 0x10}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 96, .cell_v = 0, .cell_w = 32, .cell_h = 32,
};

struct Work {
    EffectWorkHeader header;
    FxSalvoPart salvo;
    FxGatherPart gather;
};
static_assert(sizeof(Work) <= 0x8000);

// Takes both ends of each shot from the header as it stands at the start; nothing in this function
// updates them later.
void salvo_setup(const EffectWorkHeader* h, FxSalvoPart* s) {
    const int32_t textures[3] = {40, 41, 1};
    uint32_t handles[3];
    // The result is not looked at, so the effect starts even when a texture could not be taken.
    fx_textures_take(handles, textures, 3);
    s->tex_shot = handles[0], s->tex_spray = handles[1], s->tex_spare = handles[2];
    s->count = 0, s->phase = 0, s->spray_on = 0;
    FxSalvoShots<kFxSalvoDirectShots>& shots = s->shots;
    shots.mode = 1;
    shots.count = kFxSalvoDirectShots;
    for (int32_t k = 0; k < kFxSalvoDirectShots; ++k) {
        shots.from[k] = h->actor_point, shots.to[k] = h->target_point;
        // Each shot starts 256 further below zero than the one before, shot 10 at -2560, which
        // turns the set into a stream instead of a single burst.
        shots.life[k] = -256 * k;
    }
    shots.speed = 626;
    shots.sway = 10.0f, shots.swell = 10.0f, shots.width = 2.0f;
    shots.rgba = {0xFF, 0x40, 0x20, 0x20};
    FxSalvoSpray& p = s->spray;
    fx_salvo_spray_stagger(&p);
    p.speed = 384;
    p.reach = 45.0f, p.rise = 32.0f, p.size = 12.0f, p.shrink = 12.0f;
    p.rgba = {0x80, 0x40, 0x20, 0x10};
    p.glint_speed = 512;
    p.glint_drift = 10.0f, p.glint_size = 4.0f;
    p.glint_rgba = {0x80, 0x40, 0x20, 0x20};
}

}  // namespace

extern const uint32_t b012_work_size = 5904;

void b012_prolog() {}

void b012_epilog() { fx_release_lights(1); }

// The salvo is prepared at the start but not updated before frame 45, well after the gathering is
// told to fade at 22.
int32_t b012_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Both parts are cleared before their setup, so fields that the setup does not write begin
        // at zero.
        std::memset(&w->salvo, 0, sizeof w->salvo);
        std::memset(&w->gather, 0, sizeof w->gather);
        fx_frame_start(h);
        salvo_setup(h, &w->salvo);
        fx_gather_start(&w->gather, kGather);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    // Taken before fx_frame_tick_begin, so the thresholds use the count from before that call.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (f >= kSalvoFrom && w->salvo.phase <= kEffectPhaseFadeLast) fx_salvo_update(h, &w->salvo);
    // The salvo's stop is tested inside the gathering's. This loses nothing while 115 is above 22,
    // but a salvo stop set below kGatherStop would wait for it.
    if (f >= kGatherStop) {
        fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
        if (f >= kSalvoStop) fx_phase_floor(&w->salvo.phase, kEffectPhaseFadeLast);
    }
    // The salvo's phase alone marks the end here; the gathering is not asked, and the cap of 176
    // in kEnding goes to the closing call.
    if (w->salvo.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

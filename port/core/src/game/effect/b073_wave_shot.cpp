// b073: points gather into the attacker, then rings of distorted air run along
// the line to the target, rising and widening, and burst there while flecks
// scatter from the target.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_wave_shot.h"

namespace {

constexpr int32_t kOwnerJoints[] = {60};
constexpr int32_t kSphereStop = 20;
constexpr int32_t kWavesFrom = 37;
constexpr int32_t kHitFrom = 64;
constexpr int32_t kWavesStop = 80;
constexpr FxEnding kEnding = {.cap = 250, .rule = FxCap::above, .hit_answer = kFxHit};

const FxGatherLook kSphere = {
    .first = {.speed = 512, .accel = 80, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {0x80, 0x80, 0x80, 0x80}},
    .second = {.speed = 512, .accel = 80, .spin = 0, .radius = 18.0f, .size_wobble = 4.0f, .size_base = 10.0f,
               .colour = {0x40, 0x60, 0x80, 0x08}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32,
};

struct Work {
    EffectWorkHeader header;
    FxWaveShotPart wave;
    FxGatherPart sphere;
};
static_assert(sizeof(Work) <= 0x8000);

void wave_create(FxWaveShotPart* w) {
    const int32_t texture = 45;
    fx_textures_take(&w->fleck_tex, &texture, 1);
    w->tick = 0, w->phase = 0;
    for (int32_t k = 0; k < kFxWaves; ++k) w->wave_life[k] = -1024 * k;
    w->wave_step = 601;
    w->wave_lift = 16.0f, w->wave_size_jitter = 4.0f;
    w->ring_a_base = 2.0f, w->ring_b_base = 2.8f, w->ring_a_growth = 8.0f, w->ring_b_growth = 11.2f;
    w->ring_spread = 3.0f, w->wave_burst_radius = 64.0f;
    w->ring_a_color = {0x80, 0x80, 0x80, 0x40};
    w->ring_b_color = {0x80, 0x90, 0xA0, 0x80};
    w->outline_color = {0x20, 0x70, 0x80, 0x30};
    for (int32_t k = 0; k < kFxFlecks; ++k) w->fleck_life[k] = -64 * k;
    w->fleck_step = 903, w->fleck_accel = 0, w->fleck_spin = 512;
    w->fleck_radius = 64.0f;
    w->fleck_size_base = 1.0f, w->fleck_size_growth = 1.0f, w->fleck_size_jitter = 0.8f;
    w->fleck_color = {0x80, 0x80, 0x80, 0x80};
    w->fleck_atlas_size[0] = 128.0f, w->fleck_atlas_size[1] = 64.0f;
    const int16_t rect[4] = {32, 32, 32, 32};
    std::memcpy(w->fleck_atlas_rect, rect, sizeof rect);
}

}  // namespace

extern const uint32_t b073_work_size = 7204;

void b073_prolog() {}

void b073_epilog() { fx_release_lights(2); }

int32_t b073_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->wave, 0, sizeof w->wave);
        std::memset(&w->sphere, 0, sizeof w->sphere);
        wave_create(&w->wave);
        fx_gather_start(&w->sphere, kSphere);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->sphere.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->sphere);
    if (f >= kWavesFrom && w->wave.phase <= kEffectPhaseFadeLast) fx_wave_shot_update(h, &w->wave);
    if (f >= kSphereStop) fx_phase_floor(&w->sphere.phase, kEffectPhaseFadeLast);
    if (f >= kHitFrom) {
        fx_phase_floor(&w->wave.phase, kFxWaveHit);
        if (f >= kWavesStop) fx_phase_floor(&w->wave.phase, kEffectPhaseFadeLast);
    }
    if (w->wave.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

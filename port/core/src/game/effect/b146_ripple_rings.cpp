// b146: sprites gather into the attacker, then purple-rimmed rings of bent
// air run along the line to the target on a wave, widening, and burst there
// while sparks fly from the target for as long as it hits.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_wave_shot.h"

namespace {

constexpr int32_t kOwnerJoints[] = {39};
constexpr int32_t kGatherFrom = 15;
constexpr int32_t kGatherStop = 30;
constexpr int32_t kRipplesFrom = 45;
constexpr int32_t kHitFrom = 72;
constexpr int32_t kRipplesStop = 120;
constexpr FxEnding kEnding = {.cap = 250, .rule = FxCap::above, .hit_answer = kFxHit};
// Taken for the ripple in this order; only the last, the sparks', is drawn.
constexpr int32_t kRippleTextures[] = {46, 41, 1, 22, 45};
constexpr int32_t kRippleTextureCount = 5;

const FxGatherLook kGather = {
    .first = {.speed = 512, .accel = 80, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {0x80, 0x80, 0x80, 0x40}},
    .second = {.speed = 512, .accel = 80, .spin = 0, .radius = 18.0f, .size_wobble = 4.0f, .size_base = 10.0f,
               .colour = {0x30, 0x40, 0x40, 0x08}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32,
};

struct Work {
    EffectWorkHeader header;
    uint32_t unused_tex[kRippleTextureCount - 1];
    FxWaveShotPart ripple;
    FxGatherPart gather;
};
static_assert(sizeof(Work) <= 0x8000);

void ripple_create(Work* work) {
    uint32_t handles[kRippleTextureCount];
    fx_textures_take(handles, kRippleTextures, kRippleTextureCount);
    std::memcpy(work->unused_tex, handles, sizeof work->unused_tex);
    FxWaveShotPart* w = &work->ripple;
    w->fleck_tex = handles[kRippleTextureCount - 1];
    w->tick = 0, w->phase = 0;
    for (int32_t k = 0; k < kFxWaves; ++k) w->wave_life[k] = -1024 * k;
    w->wave_step = 601;
    w->wave_lift = 16.0f, w->wave_size_jitter = 4.0f;
    w->ring_a_base = 2.0f, w->ring_b_base = 2.8f, w->ring_a_growth = 8.0f, w->ring_b_growth = 11.2f;
    w->ring_spread = 3.0f, w->wave_burst_radius = 64.0f;
    w->ring_a_color = {0x80, 0x40, 0x80, 0x80};
    w->ring_b_color = {0xDF, 0x90, 0xFF, 0x80};
    w->outline_color = {0x80, 0x20, 0x80, 0x30};
    for (int32_t k = 0; k < kFxFlecks; ++k) w->fleck_life[k] = -64 * k;
    w->fleck_step = 903, w->fleck_accel = 0, w->fleck_spin = 512;
    w->fleck_radius = 64.0f;
    w->fleck_size_base = 1.0f, w->fleck_size_growth = 1.0f, w->fleck_size_jitter = 0.8f;
    w->fleck_color = {0x80, 0x40, 0x80, 0x80};
    w->fleck_atlas_size[0] = 128.0f, w->fleck_atlas_size[1] = 64.0f;
    const int16_t rect[4] = {96, 32, 32, 32};
    std::memcpy(w->fleck_atlas_rect, rect, sizeof rect);
}

}  // namespace

extern const uint32_t b146_work_size = 7204;

void b146_prolog() {}

void b146_epilog() { fx_release_lights(2); }

int32_t b146_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->ripple, 0, sizeof w->ripple);
        std::memset(&w->gather, 0, sizeof w->gather);
        ripple_create(w);
        fx_gather_start(&w->gather, kGather);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kGatherFrom && w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (f >= kRipplesFrom && w->ripple.phase <= kEffectPhaseFadeLast) fx_wave_shot_update(h, &w->ripple);
    if (f >= kGatherStop) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
    if (f >= kHitFrom) fx_phase_floor(&w->ripple.phase, kFxWaveHit);
    if (f >= kRipplesStop) fx_phase_floor(&w->ripple.phase, kEffectPhaseFadeLast);
    if (w->ripple.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

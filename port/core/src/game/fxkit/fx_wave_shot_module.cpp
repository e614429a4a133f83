/*
 * Runs one effect through a single entry that starts it when command is zero or more and otherwise
 * advances it by one frame. The start fills two parts, the gathering and the waves, from fixed
 * numbers and the module's own values. Each later call picks the parts to update from the frame
 * number, then moves their phases on once the module's hit and stop frames have come. The effect
 * counts as over when the waves' part has ended; the gathering's phase is not asked.
 */
#include "port/core/src/game/fxkit/fx_wave_shot_module.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_wave_shot.h"

namespace {

constexpr FxEnding kEnding = {.cap = 250, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxWaveShotPart wave;
    FxGatherPart gather;
};
static_assert(sizeof(Work) <= 0x8000);

void wave_start(FxWaveShotPart* w, const FxWaveShotModule& m) {
    // The fleck texture is the last one taken; the others are not kept.
    for (int32_t i = 0; i < m.texture_count; ++i) fx_textures_take(&w->fleck_tex, &m.textures[i], 1);
    w->tick = 0, w->phase = 0;
    // The lives start staggered, 1024 apart: wave 0 begins at 0, wave 3 at -3072. The flecks below
    // do the same 64 apart.
    for (int32_t k = 0; k < kFxWaves; ++k) w->wave_life[k] = -1024 * k;
    w->wave_step = 601;
    w->wave_lift = 16.0f, w->wave_size_jitter = 4.0f;
    w->ring_a_base = 2.0f, w->ring_b_base = 2.8f, w->ring_a_growth = 8.0f, w->ring_b_growth = 11.2f;
    w->ring_spread = 3.0f, w->wave_burst_radius = 64.0f;
    w->ring_a_color = m.ring_a_color;
    w->ring_b_color = m.ring_b_color;
    w->outline_color = m.outline_color;
    for (int32_t k = 0; k < kFxFlecks; ++k) w->fleck_life[k] = -64 * k;
    w->fleck_step = 903, w->fleck_accel = 0, w->fleck_spin = 512;
    w->fleck_radius = 64.0f;
    w->fleck_size_base = 1.0f, w->fleck_size_growth = 1.0f, w->fleck_size_jitter = 0.8f;
    w->fleck_color = m.fleck_color;
    w->fleck_atlas_size[0] = 128.0f, w->fleck_atlas_size[1] = 64.0f;
    std::memcpy(w->fleck_atlas_rect, m.fleck_atlas_rect, sizeof w->fleck_atlas_rect);
}

FxGatherLook gather_look(const FxWaveShotModule& m) {
    return {
        .first = {.speed = 512, .accel = 80, .spin = 512, .radius = 24.0f, .size_wobble = 0.5f, .size_base = 1.0f,
                  .colour = m.gather_first_colour},
        .second = {.speed = 512, .accel = 80, .spin = 0, .radius = 18.0f, .size_wobble = 4.0f, .size_base = 10.0f,
                   .colour = m.gather_second_colour},
        .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32,
    };
}

}  // namespace

int32_t fx_wave_shot_module_main(void* work, int32_t command, const FxWaveShotModule& m) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Both parts are cleared before their start functions run, so a field those leave alone is
        // 0. With a texture_count of 0, fleck_tex keeps that 0 as well.
        std::memset(&w->wave, 0, sizeof w->wave);
        std::memset(&w->gather, 0, sizeof w->gather);
        wave_start(&w->wave, m);
        fx_gather_start(&w->gather, gather_look(m));
        fx_frame_start(h);
        fx_frame_bind(&m.joint, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= m.gather_from && w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (f >= m.waves_from && w->wave.phase <= kEffectPhaseFadeLast) fx_wave_shot_update(h, &w->wave);
    // The phases are moved after the updates above, so a change made here is first acted on in the
    // next tick.
    if (f >= m.gather_stop) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
    if (f >= m.hit_from) fx_phase_floor(&w->wave.phase, kFxWaveHit);
    if (f >= m.waves_stop) fx_phase_floor(&w->wave.phase, kEffectPhaseFadeLast);
    if (w->wave.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

// b037: a blue light swells at the attacker with a rim of sprites, then a
// translucent tube that bends the screen behind it shoots to the target, rings
// flow along it and sprite bursts fountain past the target while it hits.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_tube.h"

namespace {

constexpr int32_t kOwnerJoints[] = {73};
constexpr int32_t kActorUntil = 109;
constexpr int32_t kTubeFrom = 30;
constexpr int32_t kGrowFrom = 70;
constexpr int32_t kRetractFrom = 110;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxBeamTubePart tube;
};
static_assert(sizeof(Work) <= 0x8000);

void tube_create(EffectWorkHeader* h, FxBeamTubePart* t) {
    const int32_t textures[2] = {49, 44};
    uint32_t handles[2];
    fx_textures_take(handles, textures, 2);
    t->tube_tex = handles[0], t->sprite_tex = handles[1];
    t->tick = 0, t->phase = kFxTubeCharge, t->self_schedule = -1;
    t->retract = 0;
    t->near_cull = 30.0f, t->copy_depth = 0.0f, t->bucket_bias = 10.0f;
    t->reach = 0, t->reach_step = 1317;
    t->tube_radius = 4.0f, t->tube_wobble = 0.5f;
    t->twist_rate = 4200;
    t->scroll_rate[0] = 1, t->scroll_rate[1] = 16;
    t->tube_tex_size[0] = t->tube_tex_size[1] = 128;
    t->tube_cell[0] = 20, t->tube_cell[1] = 8;
    t->tube_color_near = t->tube_color_far = {0x60, 0x70, 0x80, 0x30};
    t->ring_bias = 15.0f;
    for (int32_t i = 0; i < kFxTubeRings; ++i) t->ring_life[i] = -512 * i;
    t->ring_step = 1317;
    t->ring_radius_jitter = 1.5f, t->ring_radius = 3.0f, t->ring_size_jitter = 1.5f, t->ring_size = 4.0f;
    t->ring_color = {0x60, 0x70, 0x80, 0x10};
    for (int32_t i = 0; i < kFxTubeSplash; ++i) t->splash_life[i] = -1024 * i, t->splash_done[i] = 0;
    t->splash_step = 768;
    t->splash_radius_jitter = 16.0f, t->splash_radius = 24.0f, t->splash_size_jitter = 4.0f, t->splash_size = 10.0f;
    t->splash_rise = 48.0f, t->splash_lift = 32.0f;
    t->splash_color = {0x60, 0x70, 0x80, 0x40};
    t->rim_bias = 20.0f;
    for (int32_t i = 0; i < kFxTubeRims; ++i) t->rim_life[i] = -(i * 0x4000 / kFxTubeRims);
    t->rim_step = 1024;
    t->rim_radius_jitter = 2.0f, t->rim_radius = 8.0f, t->rim_size_jitter = 2.0f, t->rim_size = 6.0f;
    t->rim_color = {0x60, 0x70, 0x80, 0x20};
    t->light_level = 0, t->light_slot = kFxLightSlot, t->light_flags = 4;
    t->light_color[0] = 0x00, t->light_color[1] = 0x40, t->light_color[2] = 0xFF;
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

}  // namespace

extern const uint32_t b037_work_size = 1500;

void b037_prolog() {}

void b037_epilog() { fx_release_lights(1); }

int32_t b037_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->tube, 0, sizeof w->tube);
        tube_create(h, &w->tube);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    if (f <= kActorUntil) fx_frame_owner_point(0, &h->actor_point);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    FxBeamTubePart& t = w->tube;
    if (f >= kTubeFrom && t.phase <= kEffectPhaseFadeLast) fx_beam_tube_update(h, &t);
    if (f >= kGrowFrom) {
        fx_phase_floor(&t.phase, kFxTubeGrowing);
        if (f >= kRetractFrom) fx_phase_floor(&t.phase, kEffectPhaseFadeLast);
    }
    if (t.phase == kEffectPhaseFadeLast) fx_beam_tube_retract_step(&t);
    if (t.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

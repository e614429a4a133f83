// b142: a blue light flares at the attacker, then a glassy tube that bends the
// screen behind it opens toward the target; rings of sprites travel along it,
// discs of sprites spray at both ends and fountains burst at the target while
// every tick hits. Then the tube withdraws into the target.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_tube.h"

namespace {

constexpr int32_t kOwnerJoints[] = {9, 10, 12};
constexpr int32_t kTubeFrom = 10;
constexpr int32_t kOpenFrom = 25;
constexpr int32_t kFadeFrom = 120;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    uint32_t spare_tex;  // taken with the others, never drawn
    FxBeamTubePart tube;
};
static_assert(sizeof(Work) <= 0x8000);

void tube_create(EffectWorkHeader* h, Work* w) {
    const int32_t textures[3] = {49, 37, 44};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    FxBeamTubePart* t = &w->tube;
    t->tube_tex = handles[0], w->spare_tex = handles[1], t->sprite_tex = handles[2];
    t->tick = 0, t->phase = kFxTubeCharge, t->self_schedule = -1;
    t->retract = 0;
    t->near_cull = 30.0f, t->copy_depth = 0.0f, t->bucket_bias = 2.0f;
    t->reach = 0, t->reach_step = 1573;
    t->tube_radius = 1.7f, t->tube_wobble = 0.3f;
    t->twist_rate = 4200;
    t->scroll_rate[0] = 1, t->scroll_rate[1] = 16;
    t->tube_tex_size[0] = t->tube_tex_size[1] = 128;
    t->tube_cell[0] = 20, t->tube_cell[1] = 8;
    t->tube_color_near = t->tube_color_far = {0x70, 0x75, 0x80, 0x80};
    t->ring_bias = 10.0f;
    for (int32_t i = 0; i < kFxTubeRings; ++i) t->ring_life[i] = -512 * i;
    t->ring_step = 1573;
    t->ring_radius_jitter = 1.0f, t->ring_radius = 1.0f, t->ring_size_jitter = 1.5f, t->ring_size = 2.5f;
    t->ring_color = {0x65, 0x75, 0x80, 0x10};
    for (int32_t i = 0; i < kFxTubeSplash; ++i) t->splash_life[i] = -1024 * i, t->splash_done[i] = 0;
    t->splash_step = 768;
    t->splash_radius_jitter = 16.0f, t->splash_radius = 16.0f, t->splash_size_jitter = 5.0f, t->splash_size = 6.0f;
    t->splash_rise = 32.0f, t->splash_lift = 24.0f;
    t->splash_color = {0x65, 0x75, 0x80, 0x40};
    t->rim_bias = 2.0f;
    for (int32_t i = 0; i < kFxTubeRims; ++i) t->rim_life[i] = -(1024 * i / 3);
    t->rim_step = 1024;
    t->rim_radius_jitter = 2.0f, t->rim_radius = 2.0f, t->rim_size_jitter = 1.0f, t->rim_size = 4.0f;
    t->rim_color = {0x65, 0x75, 0x80, 0x10};
    t->light_level = 0, t->light_slot = kFxLightSlot, t->light_flags = 4;
    t->light_color[0] = 0x00, t->light_color[1] = 0x40, t->light_color[2] = 0xFF;
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

// The tube starts between the attacker's points 0 and 1; point 2 is read and
// not used. A point that is not found counts as the last start.
void actor_midpoint(EffectWorkHeader* h) {
    Vec points[3] = {h->actor_point, h->actor_point, h->actor_point};
    for (int32_t p = 0; p < 3; ++p) fx_frame_owner_point(p, &points[p]);
    h->actor_point = {(points[0].x + points[1].x) * 0.5f, (points[0].y + points[1].y) * 0.5f,
                      (points[0].z + points[1].z) * 0.5f};
}

}  // namespace

extern const uint32_t b142_work_size = 1500;

void b142_prolog() {}

void b142_epilog() { fx_release_lights(1); }

int32_t b142_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->tube, 0, sizeof w->tube);
        tube_create(h, w);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    actor_midpoint(h);
    FxBeamTubePart& t = w->tube;
    if (f >= kTubeFrom && t.phase <= kEffectPhaseFadeLast) fx_beam_tube_update(h, &t);
    if (f >= kOpenFrom) fx_phase_floor(&t.phase, kFxTubeGrowing);
    if (f >= kFadeFrom) fx_phase_floor(&t.phase, kEffectPhaseFadeLast);
    if (t.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    if (t.phase == kEffectPhaseFadeLast) fx_beam_tube_retract_step(&t);
    return fx_frame_tick_end(h, kEnding);
}

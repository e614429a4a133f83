/*
 * Drives a beam tube from a table of values: a start command fills the part and binds the joints,
 * and a negative command runs a tick. Each tick places the tube's start, updates the part, and
 * then raises its phases by frame number. Those raises come after the update and take effect in
 * its next run, next to the part's own schedule, which counts its updates instead of frames.
 */
#include "port/core/src/game/fxkit/fx_beam_tube_module.h"

#include <cstring>

namespace {

constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxBeamTubePart tube;
};
// Work is laid over the memory handed to the main, so fields added to either part must stay within
// 0x8000 bytes.
static_assert(sizeof(Work) <= 0x8000);

void tube_create(EffectWorkHeader* h, FxBeamTubePart* t, const FxBeamTubeModule& m) {
    uint32_t handles[3];
    fx_textures_take(handles, m.textures, m.texture_count);
    const FxBeamTubeLook& k = m.look;
    // The sprites use the last handle: index 1 with two textures, index 2 with three. The array
    // holds three, so the count must be from 1 to 3.
    t->tube_tex = handles[0], t->sprite_tex = handles[m.texture_count - 1];
    // A negative value switches on the part's own schedule.
    t->tick = 0, t->phase = kFxTubeCharge, t->self_schedule = -1;
    t->retract = 0;
    t->near_cull = 30.0f, t->copy_depth = 0.0f, t->bucket_bias = k.bucket_bias;
    t->reach = 0, t->reach_step = k.reach_step;
    t->tube_radius = k.tube_radius, t->tube_wobble = k.tube_wobble;
    t->twist_rate = 4200;
    t->scroll_rate[0] = 1, t->scroll_rate[1] = 16;
    t->tube_tex_size[0] = t->tube_tex_size[1] = 128;
    t->tube_cell[0] = 20, t->tube_cell[1] = 8;
    t->tube_color_near = t->tube_color_far = k.tube_color;
    t->ring_bias = k.ring_bias;
    // The 32 offsets of 512 add up to 0x4000, one whole life, so the rings stay evenly spaced when
    // their lives wrap.
    for (int32_t i = 0; i < kFxTubeRings; ++i) t->ring_life[i] = -512 * i;
    t->ring_step = k.ring_step;
    t->ring_radius_jitter = k.ring_radius_jitter, t->ring_radius = k.ring_radius;
    t->ring_size_jitter = k.ring_size_jitter, t->ring_size = k.ring_size;
    t->ring_color = k.ring_color;
    for (int32_t i = 0; i < kFxTubeSplash; ++i) t->splash_life[i] = -1024 * i, t->splash_done[i] = 0;
    t->splash_step = 768;
    t->splash_radius_jitter = k.splash_radius_jitter, t->splash_radius = k.splash_radius;
    t->splash_size_jitter = k.splash_size_jitter, t->splash_size = k.splash_size;
    t->splash_rise = k.splash_rise, t->splash_lift = k.splash_lift;
    t->splash_color = k.splash_color;
    t->rim_bias = k.rim_bias;
    // Multiplying before dividing keeps the rounding from adding up: the last rim starts at
    // -16042, where 47 steps of 341 would give only -16027.
    for (int32_t i = 0; i < kFxTubeRims; ++i) t->rim_life[i] = -(i * 0x4000 / kFxTubeRims);
    t->rim_step = 1024;
    t->rim_radius_jitter = k.rim_radius_jitter, t->rim_radius = k.rim_radius;
    t->rim_size_jitter = k.rim_size_jitter, t->rim_size = k.rim_size;
    t->rim_color = k.rim_color;
    t->light_level = 0, t->light_slot = kFxLightSlot, t->light_flags = 4;
    t->light_color[0] = 0x00, t->light_color[1] = 0x40, t->light_color[2] = 0xFF;
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

// The frame's first steps with the tube's start placed as the module says. A
// point that is not found keeps the start it had.
void place_source(EffectWorkHeader* h, const FxBeamTubeModule& m) {
    if (m.source == FxBeamTubeSource::owner_point) {
        fx_frame_tick_camera(h);
        // Past the last such frame the start keeps the place it had, while the target is still
        // followed.
        if (h->frame <= m.actor_until) fx_frame_owner_point(0, &h->actor_point);
        fx_frame_target_point(h);
        fx_frame_aim(h);
        return;
    }
    fx_frame_tick_begin(h);
    // Filled with the previous start so that a point not found still has a usable value: with the
    // old start at x 10 and only point 0 found at 20, the middle is 15.
    Vec points[3] = {h->actor_point, h->actor_point, h->actor_point};
    for (int32_t p = 0; p < 3; ++p) fx_frame_owner_point(p, &points[p]);
    h->actor_point = {(points[0].x + points[1].x) * 0.5f, (points[0].y + points[1].y) * 0.5f,
                      (points[0].z + points[1].z) * 0.5f};
}

}  // namespace

int32_t fx_beam_tube_main(void* work, int32_t command, const FxBeamTubeModule& m) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Needed before the fill, which leaves some fields alone, such as the source, the light's
        // position and its fourth colour byte.
        std::memset(&w->tube, 0, sizeof w->tube);
        tube_create(h, &w->tube, m);
        fx_frame_start(h);
        fx_frame_bind(m.owner_joints, m.joint_count);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    place_source(h, m);
    FxBeamTubePart& t = w->tube;
    // The upper bound stops the part once its phase is ended.
    if (f >= m.tube_from && t.phase <= kEffectPhaseFadeLast) fx_beam_tube_update(h, &t);
    if (f >= m.grow_from) fx_phase_floor(&t.phase, kFxTubeGrowing);
    if (f >= m.retract_from) fx_phase_floor(&t.phase, kEffectPhaseFadeLast);
    // Adds to the part's own creep: when the module starts the retreat, the first step gives 0x500
    // and each further tick 0x510, so the tail arrives with the 13th step.
    if (t.phase == kEffectPhaseFadeLast) fx_beam_tube_retract_step(&t);
    if (t.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

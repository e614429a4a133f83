/*
 * Runs a bolt-storm effect from a module's table of constants, with the header and both parts kept
 * in one work block between calls. The command chooses between setting the parts up and running
 * one frame. A frame places and aims the actor, updates the converging streaks and the storm, and
 * then moves their phases on by the frame number. The storm's phase alone decides here when the
 * fade advances and when the effect is marked ended; the streaks have no say in either.
 */
#include "port/core/src/game/fxkit/fx_storm_module.h"

#include <cstring>

namespace {

// From a fade of 0, eleven steps of 0x600 reach 0x4200, then 21 steps of 0x300 pass 0x8000 and are
// cut to it: 32 frames in all.
constexpr int32_t kFadeFast = 0x600, kFadeSlow = 0x300, kFadeHalf = 0x4000, kFadeEnd = 0x8000;

int32_t start(FxStormWork* w, const FxStormModule& m) {
    std::memset(&w->storm, 0, sizeof w->storm);
    std::memset(&w->converge, 0, sizeof w->converge);
    fx_frame_start(&w->header);
    // A missing texture leaves its prims out; the effect runs on.
    fx_storm_init(&w->header, &w->storm, m.storm);
    fx_converge_init(&w->converge, m.converge);
    fx_frame_bind(m.joints, m.joint_count);
    return kFxGoOn;
}

// Both lookups run even when `in_time` is false; the flag holds back just the write.
void place_actor_midpoint(EffectWorkHeader* h, bool in_time) {
    Vec p0 = h->actor_point, p1 = h->actor_point;
    const int found0 = fx_frame_owner_point(0, &p0);
    const int found1 = fx_frame_owner_point(1, &p1);
    // A point not found keeps the actor where it was.
    if (in_time && found0 && found1)
        h->actor_point = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
}

void copy_rgb(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 3); }

}  // namespace

// The two records use the same words for different things: flare fills the storm's halo and halo
// its flare, ring fills its disc and disc its ring. Fields not set here keep FxStormLook's
// defaults, such as a `bolt_spacing` of 512.
FxStormLook fx_arc_barrage_look(const FxArcBarrageLook& l) {
    FxStormLook s = {};
    s.bolt_joined = false;
    s.bolt_stagger = l.bolt_stagger;
    s.bolt_width = l.bolt_core_width;
    s.bolt_core_rgba = l.bolt_core_color, s.bolt_edge_rgba = l.bolt_edge_color;
    s.halo_core_rgba = l.flare_color;
    copy_rgb(s.halo_edge_rgb, l.flare_rim_color);
    s.halo_edge_alpha = l.flare_rim_alpha;
    s.halo_pulse = l.flare_flicker_scale, s.halo_step = l.flare_growth_step;
    s.disc_inner_size = l.ring_radius_growth;
    copy_rgb(s.disc_edge_rgb, l.ring_outer_color);
    copy_rgb(s.disc_inner_rgb, l.ring_inner_color);
    s.disc_step = l.ring_step;
    s.spark_step = l.spark_step;
    for (int i = 0; i < 2; ++i) s.spark_base_width[i] = l.spark_near_width[i], s.spark_tip_width[i] = l.spark_far_width[i];
    copy_rgb(s.spark_core_rgb, l.spark_near_color);
    copy_rgb(s.spark_tip_rgb, l.spark_far_color);
    s.spark_alpha = l.spark_alpha;
    s.flare_core_rgba = l.halo_color;
    copy_rgb(s.flare_edge_rgb, l.halo_rim_color);
    s.flare_edge_alpha = l.halo_rim_alpha;
    s.star_base_max = l.glow_width_base[0], s.star_tip_max = l.glow_width_base[1];
    s.star_length = l.glow_radius;
    copy_rgb(s.star_core_rgb, l.glow_near_color);
    copy_rgb(s.star_tip_rgb, l.glow_far_color);
    s.star_alpha = l.glow_alpha;
    copy_rgb(s.ring_outer_rgb, l.disc_outer_color);
    copy_rgb(s.ring_inner_rgb, l.disc_inner_color);
    copy_rgb(s.light_rgb, l.light_color);
    return s;
}

int32_t fx_storm_module_main(void* work, int32_t command, const FxStormModule& m) {
    auto* w = static_cast<FxStormWork*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    // Read once, so all the frame tests below compare the same number.
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    if (m.actor == FxStormActor::midpoint_before_aim) place_actor_midpoint(h, f < m.actor_until);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    // With `actor_until` at 10 this still reads the point on frame 10, while the midpoint taken
    // before the aim is last placed on frame 9.
    if (m.actor == FxStormActor::point_after_aim && f <= m.actor_until) fx_frame_owner_point(0, &h->actor_point);
    if (m.actor == FxStormActor::midpoint_after_aim) place_actor_midpoint(h, f <= m.actor_until);
    // The updates come before the phase changes below, so a phase raised on this frame is first
    // seen by its part on the next one.
    if (f >= m.converge_from && w->converge.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->converge);
    if (f >= m.storm_from && w->storm.phase <= kEffectPhaseFadeLast) fx_storm_update(h, &w->storm);
    if (f >= m.converge_stop) fx_phase_floor(&w->converge.phase, kEffectPhaseFadeLast);
    // A stage is applied again on each frame from its own onwards, in table order, not just on the
    // frame it names.
    for (int32_t i = 0; i < m.stage_count; ++i)
        if (f >= m.stages[i].frame) fx_phase_floor(&w->storm.phase, m.stages[i].phase);
    int32_t& fade = w->storm.fade;
    if (w->storm.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (w->storm.phase == kEffectPhaseFadeLast) {
        // The step is chosen by the value before adding, so the one that crosses 0x4000 is still
        // fast: 0x3C00 becomes 0x4200.
        fade += fade < kFadeHalf ? kFadeFast : kFadeSlow;
        if (fade > kFadeEnd) fade = kFadeEnd;
    }
    return fx_frame_tick_end(h, m.ending);
}

/*
 * Serves as the shared main of the warp-beam modules: a command of zero or above fills the work
 * area, a negative one plays one tick. From the tenth frame on, a tick draws the silhouette, reads
 * the launch points, draws the beams through one shared head and body, and only then lets the
 * schedule raise the phase. A phase raised by the schedule therefore first shows in the next
 * tick's drawing. The joint table set at the start supplies the points read later.
 */
#include "port/core/src/game/fxkit/fx_warp_beam_module.h"

#include <cstring>

namespace {

constexpr int32_t kFirstFrame = 10;
constexpr int32_t kChargeFrom = 30;
constexpr int32_t kChargedFrom = 50;
constexpr int32_t kWarpFadeFrom = 140;
constexpr int32_t kWarpTexture = 23;
constexpr float kNearFanRadius = 40.0f, kFarFanRadius = 60.0f;
constexpr FxBeamLook kLook = {
    .far_glow = true, .far_glow_offset = 20.0f, .core_offset = 0.0f, .far_fan = true, .fan_gate = FxFanGate::each_own};

struct BeamPart {
    FxBeamHead head;
    Vec launch[kFxWarpMaxBeams];  // the owner's points 1 on, read every tick from the first
    FxBeamBody body;
};

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
    FxSilhouettePart warp;
};
static_assert(sizeof(Work) <= 0x8000);

int32_t warp_create(FxSilhouettePart* a, const FxWarpBeamModule& m) {
    fx_textures_take(&a->model_tex, &kWarpTexture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_depth[i] = i < m.warp_front_echoes ? -20.0f : 20.0f;
    a->half_size[0] = m.warp_half_size[0], a->half_size[1] = m.warp_half_size[1];
    a->fade_step = 512;
    a->echo_grow[0] = m.warp_grow[0], a->echo_grow[1] = m.warp_grow[1];
    // The levels are spaced evenly and end at 0x3800 for the last echo, so the echoes follow one
    // another instead of moving as one.
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 0x3800 * (i + 1) / kFxEchoes;
    a->wobble_x = a->wobble_y = 0.05f, a->wobble_angle = 0;
    std::memcpy(a->echo_color, m.warp_colour, 3);
    a->alpha = 0, a->alpha_max = 128, a->fade = 0;
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

// Both parts are zeroed before their own start fills them, because warp_create sets only some of
// the fields. A failure in either ends the effect at once, and the beam is not started when the
// silhouette's texture is missing.
int32_t start(Work* w, const FxWarpBeamModule& m) {
    fx_frame_start(&w->header);
    fx_frame_bind(m.joints, 1 + m.beam_count);
    std::memset(&w->warp, 0, sizeof w->warp);
    if (warp_create(&w->warp, m) != kFxGoOn) return kFxFinished;
    std::memset(&w->beam, 0, sizeof w->beam);
    if (!fx_beam_start(&w->beam.head, &w->beam.body, kNearFanRadius, kFarFanRadius, m.beam)) return kFxFinished;
    w->header.root_scale = {1.0f, 1.0f, 1.0f};
    return kFxGoOn;
}

// Each beam's ends follow its launch point and the target's first point until
// the beams start to collapse; from then on all of them keep the ends the last
// one had. A beam before the last one loses its far glow once the heads have
// arrived, and only the last carries the far spray.
void beam_update(EffectWorkHeader* h, BeamPart* p, const FxWarpBeamModule& m) {
    // All beams draw from the same head and body, so the ends are rewritten just before each draw.
    // The step stays outside the loop: inside it, two beams would run the ramps twice per tick.
    for (int32_t i = 0; i < m.beam_count; ++i) {
        const bool last = i == m.beam_count - 1;
        FxBeamLook look = kLook;
        look.far_glow = last || p->head.phase < 5;
        look.far_fan = last;
        look.fan_gate = m.spray_gate;
        if (p->head.phase <= kEffectPhaseFadeFirst) {
            p->body.from = p->launch[i];
            p->body.to = h->target_point0;
        }
        fx_beam_draw(h, &p->head, &p->body, look);
    }
    fx_beam_step(h, &p->head, &p->body);
}

void schedule(EffectWorkHeader* h, int32_t* beam, const FxWarpBeamSchedule& s) {
    const int32_t f = h->frame;
    if (f < kChargeFrom) return;
    fx_phase_floor(beam, 1);
    // Tested for equality so that only phase 1 moves to 2; a beam already at 3 or later is not
    // pulled back.
    if (f >= kChargedFrom && *beam == 1) *beam = 2;
    if (f >= s.shoots) fx_phase_floor(beam, 4);
    if (f >= s.fade_first) fx_phase_floor(beam, kEffectPhaseFadeFirst);
    if (f >= s.fade_middle && *beam == kEffectPhaseFadeFirst) *beam = kEffectPhaseFadeMiddle;
    if (f >= s.fade_last) fx_phase_floor(beam, kEffectPhaseFadeLast);
    // Needs both the frame and the last fade, so the hit is not cleared here while the beam is in
    // an earlier phase.
    if (f >= s.hit_cleared && *beam >= kEffectPhaseFadeLast) h->hit = 0;
}

}  // namespace

int32_t fx_warp_beam_main(void* work, int32_t command, const FxWarpBeamModule& m) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    if (m.rereads_warp_point) fx_frame_owner_point(0, &h->actor_point);
    if (h->frame >= kFirstFrame) {
        if (w->warp.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->warp, h->actor_point);
        // Point 0 belongs to the light and the warp, so beam i reads point 1 + i. The beam count
        // may not exceed kFxWarpMaxBeams, which sizes both the joints and the launch points.
        for (int32_t i = 0; i < m.beam_count; ++i) fx_frame_owner_point(1 + i, &w->beam.launch[i]);
        beam_update(h, &w->beam, m);
        if (h->frame >= kWarpFadeFrom) fx_phase_floor(&w->warp.phase, kEffectPhaseFadeLast);
        schedule(h, &w->beam.head.phase, m.schedule);
    }
    if (w->beam.head.phase >= kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    const FxEnding ending = {.cap = m.schedule.cap, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, ending);
}

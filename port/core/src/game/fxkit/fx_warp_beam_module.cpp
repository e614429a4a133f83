#include "port/core/src/game/fxkit/fx_warp_beam_module.h"

#include <cstring>

namespace {

constexpr int32_t kFirstFrame = 10;
constexpr int32_t kChargeFrom = 30;
constexpr int32_t kChargedFrom = 50;
constexpr int32_t kWarpFadeFrom = 140;
constexpr int32_t kWarpTexture = 23;
constexpr float kNearFanRadius = 40.0f, kFarFanRadius = 60.0f;
constexpr FxBeamLook kLook = {.far_glow = true, .far_glow_offset = 20.0f, .core_offset = 0.0f, .far_fan = true};

const FxBeamValues kBeam = {
    .textures = {18, 37, 2},
    .glow_radii = {5, 10, 10, 20},
    .glow_centre = {255, 192, 160, 255},
    .glow_rim = {255, 64, 0, 128},
    .core_radius = 4.0f,
    .core_size = {64, 64},
    .core_cell = {16, 16},
    .core_colour = {128, 64, 16, 255},
    .ribbon_half_width = 2.0f,
    .ribbon_spine = {128, 96, 64, 128},
    .ribbon_edge = {128, 48, 0, 128},
    .ray_root = {1.0f, 1.5f},
    .ray_tip = {2.0f, 3.0f},
    .ray_root_rgb = {128, 112, 96},
    .ray_tip_rgb = {128, 64, 0},
    .flash_radius = 64.0f,
    .flash_width = 10.0f,
    .flash_outer_rgb = {128, 64, 64},
    .flash_inner_rgb = {255, 96, 0},
    .light_rgb = {255, 64, 0},
};

struct BeamPart {
    FxBeamHead head;
    Vec launch;  // the owner's second point, read every tick from the first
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
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_depth[i] = i < 4 ? -20.0f : 20.0f;
    a->half_size[0] = m.warp_half_size[0], a->half_size[1] = m.warp_half_size[1];
    a->fade_step = 512;
    a->echo_grow[0] = a->echo_grow[1] = m.warp_grow;
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 0x3800 * (i + 1) / kFxEchoes;
    a->wobble_x = a->wobble_y = 0.05f, a->wobble_angle = 0;
    std::memcpy(a->echo_color, m.warp_colour, 3);
    a->alpha = 0, a->alpha_max = 128, a->fade = 0;
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

int32_t start(Work* w, const FxWarpBeamModule& m) {
    fx_frame_start(&w->header);
    fx_frame_bind(m.joints, 2);
    std::memset(&w->warp, 0, sizeof w->warp);
    if (warp_create(&w->warp, m) != kFxGoOn) return kFxFinished;
    std::memset(&w->beam, 0, sizeof w->beam);
    if (!fx_beam_start(&w->beam.head, &w->beam.body, kNearFanRadius, kFarFanRadius, kBeam)) return kFxFinished;
    w->header.root_scale = {1.0f, 1.0f, 1.0f};
    return kFxGoOn;
}

// The beam's ends follow the launch point and the target's first point until
// the beam starts to collapse.
void beam_update(EffectWorkHeader* h, BeamPart* p) {
    if (p->head.phase <= kEffectPhaseFadeFirst) {
        p->body.from = p->launch;
        p->body.to = h->target_point0;
    }
    fx_beam_draw(h, &p->head, &p->body, kLook);
    fx_beam_step(h, &p->head, &p->body);
}

void schedule(EffectWorkHeader* h, int32_t* beam, const FxWarpBeamSchedule& s) {
    const int32_t f = h->frame;
    if (f < kChargeFrom) return;
    fx_phase_floor(beam, 1);
    if (f >= kChargedFrom && *beam == 1) *beam = 2;
    if (f >= s.shoots) fx_phase_floor(beam, 4);
    if (f >= s.fade_first) fx_phase_floor(beam, kEffectPhaseFadeFirst);
    if (f >= s.fade_middle && *beam == kEffectPhaseFadeFirst) *beam = kEffectPhaseFadeMiddle;
    if (f >= s.fade_last) fx_phase_floor(beam, kEffectPhaseFadeLast);
    if (f >= s.hit_cleared && *beam >= kEffectPhaseFadeLast) h->hit = 0;
}

}  // namespace

int32_t fx_warp_beam_main(void* work, int32_t command, const FxWarpBeamModule& m) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    fx_frame_owner_point(0, &h->actor_point);
    if (h->frame >= kFirstFrame) {
        if (w->warp.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->warp, h->actor_point);
        fx_frame_owner_point(1, &w->beam.launch);
        beam_update(h, &w->beam);
        if (h->frame >= kWarpFadeFrom) fx_phase_floor(&w->warp.phase, kEffectPhaseFadeLast);
        schedule(h, &w->beam.head.phase, m.schedule);
    }
    if (w->beam.head.phase >= kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    const FxEnding ending = {.cap = m.schedule.cap, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, ending);
}

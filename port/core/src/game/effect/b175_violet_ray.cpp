// b175: purple streaks rush in onto the attacker's hand, a disc, a burst of
// rays and a shock ring grow there, then a textured tube with a bright core
// line shoots to where the target stood with rings running along it, a larger
// disc and burst open where it lands, and the beam slides into the target as
// it fades; a violet light follows the charge and then the beam's head.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_ray.h"

namespace {

constexpr int32_t kOwnerJoints[] = {89};
// The frames after which each step of the schedule runs; each holds only once
// the one before it does.
constexpr int32_t kStreaksAfter = 19;
constexpr int32_t kRayAfter = 34;
constexpr int32_t kStreaksStopAfter = 49;
constexpr int32_t kRayGrowsAfter = 59;
constexpr int32_t kRayFades = 88;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
constexpr FxConvergeLook kStreaks = {160, 512, 80, 32.0f, 0.8f, 1024, {96, 64, 128, 255}, {96, 64, 128, 255}};

struct Work {
    EffectWorkHeader header;
    FxRayPart ray;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

void ray_create(FxRayPart* r) {
    const int32_t textures[3] = {49, 37, 2};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    r->tube_tex = handles[0], r->spark_tex = handles[1], r->aux_tex = handles[2];
    r->tick = 0, r->phase = kFxRayDisc, r->schedule = 0;
    r->arrival_scale = 2.5f;
    r->fade = 0;
    r->tube_len = 0, r->tube_len_step = 2048;
    r->tube_radius_base = r->tube_radius = 3.0f;
    r->tube_scroll[0] = 1, r->tube_scroll[1] = 16;
    r->tube_tex_size[0] = r->tube_tex_size[1] = 128;
    r->tube_cell[0] = 16, r->tube_cell[1] = 32;
    r->tube_near_color = r->tube_far_color = {96, 48, 128, 128};
    r->core_len = 0, r->core_len_step = 2048;
    r->core_width_base = r->core_width = 2.0f;
    r->core_glow_factor = 6.0f;
    r->core_color = {117, 112, 128, 128}, r->core_edge_color = {96, 32, 128, 128};
    for (float& radius : r->disc_radius) radius = 0.0f;
    r->disc_full[0] = 5.0f, r->disc_full[1] = 16.0f;
    r->disc_color = {224, 208, 255, 255};
    r->disc_alpha_base = 255;
    r->disc_rim_color[0] = 128, r->disc_rim_color[1] = 32, r->disc_rim_color[2] = 255;
    r->disc_rim_alpha = r->disc_rim_alpha_base = 128;
    r->disc_flicker_angle = 0x800, r->disc_flicker_scale = 1.05f;
    r->disc_growth = 0, r->disc_growth_step = 512;
    for (int32_t i = 0; i < kFxRayRings; ++i) r->ring_life[i] = -4096 * i, r->ring_radius[i] = 6.0f;
    r->ring_step = 1280;
    r->ring_width_base[0] = r->ring_width[0] = 1.0f;
    r->ring_width_base[1] = r->ring_width[1] = 3.0f;
    r->ring_mid_color = {117, 112, 128, 128}, r->ring_mid_alpha_base = 128;
    r->ring_edge_color = {96, 32, 128, 128}, r->ring_edge_alpha_base = 128;
    r->ring_flicker_angle = 0;
    r->burst_growth[0] = r->burst_growth[1] = 0;
    r->burst_growth_step = 4096, r->burst_spin = 512;
    r->burst_radius_full = 40.0f;
    r->burst_width_base[0] = 1.0f, r->burst_width_base[1] = 4.0f;
    r->burst_radius[0] = 40.0f, r->burst_radius[1] = 40.0f * r->arrival_scale;
    const float widths[4] = {1.0f, 1.0f * r->arrival_scale, 4.0f, 4.0f * r->arrival_scale};
    std::memcpy(r->burst_width, widths, sizeof widths);
    const uint8_t colours[12] = {120, 120, 112, 112, 128, 128, 128, 128, 64, 64, 255, 255};
    std::memcpy(r->burst_colors, colours, sizeof colours);
    r->burst_alpha = r->burst_alpha_base = 255;
    r->shock_radius_full = 64.0f, r->shock_band_full = 3.0f;
    for (int32_t k = 0; k < kFxRayShocks; ++k) {
        r->shock_outer_r[k] = 112, r->shock_outer_g[k] = 96, r->shock_outer_b[k] = 128;
        r->shock_inner_r[k] = 128, r->shock_inner_g[k] = 16, r->shock_inner_b[k] = 255;
        r->shock_alpha[k] = 128;
        r->shock_progress[k] = 0;
    }
    r->shock_flicker_angle = 1365;
    r->shock_step = 1024;
    r->light_level = 0, r->light_slot = kFxLightSlot, r->light_flags = 4;
    r->light_color[0] = 128, r->light_color[1] = 64, r->light_color[2] = 255;
}

}  // namespace

extern const uint32_t b175_work_size = 1284;

void b175_prolog() {}

void b175_epilog() { fx_release_lights(1); }

int32_t b175_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->ray, 0, sizeof w->ray);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        ray_create(&w->ray);
        // A missing texture draws nothing where it is used; the effect runs on.
        fx_converge_init(&w->streaks, kStreaks);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f > kStreaksAfter) {
        if (w->streaks.phase < kEffectPhaseEnded) fx_converge_update(h, &w->streaks);
        if (f > kRayAfter) {
            if (w->ray.phase < kEffectPhaseEnded) fx_ray_update(h, &w->ray);
            if (f > kStreaksStopAfter) {
                fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
                if (f > kRayGrowsAfter) {
                    fx_phase_floor(&w->ray.phase, kFxRayGrowing);
                    if (f >= kRayFades) fx_phase_floor(&w->ray.phase, kEffectPhaseFadeLast);
                }
            }
        }
    }
    if (w->ray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    else if (w->ray.phase == kEffectPhaseFadeLast) fx_ray_fade_step(&w->ray);
    return fx_frame_tick_end(h, kEnding);
}

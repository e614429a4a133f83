// b048: an aura of echoes of the attacker's image glows round it while
// streaks gather into it, a shock disc and a glow sphere open there, streaks
// rain onto the target and burst round it, and a light travels to the target.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charge_burst.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

namespace {

constexpr int32_t kOwnerJoints[] = {1, 56, 63};
constexpr int32_t kAuraFrom = 10;
constexpr int32_t kBurstFrom = 20;
constexpr int32_t kAuraStop = 130;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxChargeBurstPart burst;
    FxSilhouettePart aura;
    Vec joints[2];  // the last positions read of owner points 1 and 2
};
static_assert(sizeof(Work) <= 0x8000);

int32_t aura_create(FxSilhouettePart* a) {
    const int32_t texture = 23;
    fx_textures_take(&a->model_tex, &texture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    const float depths[kFxEchoes] = {-10.0f, -10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    std::memcpy(a->echo_depth, depths, sizeof depths);
    a->half_size[0] = 50.0f, a->half_size[1] = 100.0f;
    a->fade_step = 512;
    a->echo_grow[0] = a->echo_grow[1] = 10.0f;
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 14336 * (i + 1) / 10;
    a->wobble_x = a->wobble_y = 0.05f, a->wobble_angle = 0;
    a->echo_color[0] = 128, a->echo_color[1] = 128, a->echo_color[2] = 255;
    a->alpha = 0, a->alpha_max = 128, a->fade = 0;
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

template <int32_t N>
void strands(FxStrandBundlePart<N>* s, int32_t step, int32_t gap, float radius, float width, uint8_t alpha) {
    for (int32_t i = 0; i < N; ++i) s->progress[i] = -(0x4000 * i / N), s->laps[i] = 0;
    s->speed = step, s->spacing = gap, s->radius = radius, s->width = width;
    s->rgb[0] = s->rgb[1] = s->rgb[2] = 128;
    s->alpha_max = alpha;
}

int32_t burst_create(EffectWorkHeader* h, FxChargeBurstPart* p) {
    const int32_t textures[4] = {1, 37, 36, 23};
    uint32_t handles[4];
    const int all = fx_textures_take(handles, textures, 4);
    p->extra_tex = handles[0], p->sphere_tex = handles[1], p->streak_tex = handles[2], p->extra_tex2 = handles[3];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->tick = 0, p->phase = 0, p->end_fade = 0, p->fade_step = 1024;
    strands(&p->burst, 1152, 768, 60.0f, 0.6f, 96);
    strands(&p->gather, 1152, 848, 40.0f, 0.3f, 96);
    const FxRgba core = {223, 239, 255, 128}, rim = {0, 32, 255, 128};
    p->halo.size[0] = 10.0f, p->halo.size[1] = 20.0f;
    p->halo.halo_factor = 3.0f, p->halo.flicker_angle = 2048, p->halo.flicker_scale = 1.05f;
    p->halo.ramp[0] = p->halo.ramp[1] = 0, p->halo.ramp_speed = 1024;
    p->halo.core_rgba = core, p->halo.edge_rgba = rim;
    for (int32_t k = 0; k < kFxClusterDiscs; ++k) p->pop.size[k] = 16.0f, p->pop.progress[k] = -1024 * k, p->pop.laps[k] = 0;
    p->pop.halo_factor = 2.0f, p->pop.flicker_angle = 2048, p->pop.flicker_scale = 1.05f;
    p->pop.speed = 1536;
    p->pop.core_rgba = core, p->pop.edge_rgba = rim;
    for (int32_t i = 0; i < kFxRainStreaks; ++i) p->rain.progress[i] = -1024 * i, p->rain.laps[i] = 0;
    p->rain.speed = 1408, p->rain.spacing = 1152, p->rain.radius = 32.0f, p->rain.width = 4.0f;
    p->rain.rgb[0] = p->rain.rgb[1] = p->rain.rgb[2] = 128, p->rain.alpha_max = 96;
    p->sphere = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = 1.0f, .tip_width = 4.0f,
                 .length = 48.0f, .core_rgb = {112, 120, 128}, .tip_rgb = {16, 64, 255}, .alpha = 255, .unused0 = 0};
    p->shock = {.inner_size = 80.0f, .band_size = 8.0f, .outer_rgb = {96, 112, 128}, .inner_rgb = {16, 64, 128},
                .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    p->light_level = 0, p->light_travel = 0, p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_color[0] = 32, p->light_color[1] = 64, p->light_color[2] = 255;
    return all ? kFxGoOn : kFxFinished;
}

}  // namespace

extern const uint32_t b048_work_size = 780;

void b048_prolog() {}

void b048_epilog() { fx_release_lights(1); }

int32_t b048_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxChargeBurstPart& p = w->burst;
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        std::memset(&w->aura, 0, sizeof w->aura);
        std::memset(w->joints, 0, sizeof w->joints);
        int32_t created = aura_create(&w->aura);
        if (created != kFxGoOn) return created;
        created = burst_create(h, &p);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    fx_frame_owner_point(0, &h->actor_point);
    if (f >= kAuraFrom && w->aura.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->aura, h->actor_point);
    // A point not found this tick stays where it was last read.
    fx_frame_owner_point(1, &w->joints[0]);
    fx_frame_owner_point(2, &w->joints[1]);
    const Vec& a = w->joints[0];
    const Vec& b = w->joints[1];
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    p.gather_center = h->actor_point;
    if (f >= kBurstFrom && p.phase <= kEffectPhaseFadeLast) fx_charge_burst_update(h, &p);
    if (f >= kAuraStop) fx_phase_floor(&w->aura.phase, kEffectPhaseFadeLast);
    const struct {
        int32_t frame, phase;
    } schedule[] = {{0, 1},
                    {1, kFxBurstCharging},
                    {58, kFxBurstGlowing},
                    {65, kFxBurstRaining},
                    {82, kFxBurstHitting},
                    {130, kEffectPhaseFadeMiddle},
                    {150, kEffectPhaseFadeLast}};
    for (const auto& step : schedule)
        if (f >= step.frame) fx_phase_floor(&p.phase, step.phase);
    if (f >= 180 && fx_phase_floor(&p.phase, kEffectPhaseEnded)) h->hit = 0;
    if (p.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

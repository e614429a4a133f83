// b028: grey sparks rise from the attacker's two points, an orb forms above
// them, flies slowly to where the target stood and bursts there with spikes,
// ripples of the screen and a point light.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

constexpr int32_t kOwnerJoints[] = {80, 50};
constexpr int32_t kUpdatesFrom = 10;
constexpr int32_t kActorUntil = 55;
constexpr float kOrbRaise = 12.0f;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr FxOrbSchedule kSchedule = {.form = 40, .grow = 41, .fly = 64, .stop_sparks = 65, .fade = 180, .end = 220};

const FxOrbShotLook kOrb = {
    .build = FxOrbBuild::shot,
    .textures = {45, 40, 1, 45, 36, 18},
    .glow_radius = 4.0f,
    .glow_step = 0x400,
    .glow_center_color = {0xFF, 0xA0, 0xA0, 0x80},
    .glow_rim_color = {0xFF, 0x30, 0x00, 0x80},
    .spike_root_color = {0x80, 0x70, 0x60},
    .spike_tip_color = {0xFF, 0x40, 0x00},
    .head_step = 0x100,
    .lens_draw_radius = 16.0f,
    .lens_sample_radius = 14.0f,
    .lens_size_step = 0x400,
    .lens_color = {0x80, 0x40, 0x10},
    .tendrils = 80,
    .tendril_points = 9,
    .tendril_step = 0x600,
    .tendril_reach = 60.0f,
    .tendril_width = 0.5f,
    .tendril_color = {0xFF, 0x60, 0x40},
    .ripple_colors = {0xD0, 0xFF, 0x60, 0xE0, 0x20, 0xE0, 0x00, 0xFF},
    .src = {.step = 903, .travel = 16.0f, .big_factor = 1.0f, .size = {2.0f, 2.0f, 2.0f},
            .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
            .atlas = {4, 128.0f, 64.0f, {0, 96, 96, 0}, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
    .head = {.step = 647, .travel = 8.0f, .big_factor = 6.0f, .size = {4.0f, 8.0f, 2.0f},
             .colour = {0xFF, 0x60, 0x20, 0x80}, .flicker = 0.0f,
             .atlas = {1, 1.0f, 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
};

struct Work {
    EffectWorkHeader header;
    FxOrbShotPart orb;
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b028_work_size = 16820;

void b028_prolog() {}

void b028_epilog() { fx_release_lights(1); }

int32_t b028_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->orb, 0, sizeof w->orb);
        const int32_t created = fx_orb_create(&w->orb, kOrb);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_orb_read_sources(&w->orb);
    if (f <= kActorUntil) {
        // A point not found this tick counts where the source read left it.
        Vec p0 = w->orb.source_points[0], p1 = w->orb.source_points[1];
        fx_frame_owner_point(0, &p0);
        fx_frame_owner_point(1, &p1);
        h->actor_point = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f + kOrbRaise, (p0.z + p1.z) * 0.5f};
    }
    if (f >= kUpdatesFrom) {
        if (w->orb.phase <= kEffectPhaseFadeLast) fx_orb_update(h, &w->orb);
        fx_orb_schedule(h, &w->orb, kSchedule, f);
    }
    if (w->orb.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

/*
 * Runs a travelling bolt, a splash and a gathering ring from one work record. Each tick settles
 * the owner's point, updates the parts and only then applies the timed switches, so a phase set on
 * one tick is first seen by the part updates on the next. The bolt hands its travelling point to
 * the splash through the shared header.
 */
#include "port/core/src/game/fxkit/fx_bolt_splash_module.h"

#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"

namespace {

constexpr int32_t kCap = 180;
constexpr int32_t kTravelling = 1;

// The gathering ring's grey sparks and amber glows.
constexpr FxGatherLook kRingLookD = {
    .first = {1280, 20, 512, 24.0f, 1.0f, 1.0f, {128, 128, 128, 255}},
    .second = {1024, 10, 0, 20.0f, 4.0f, 8.0f, {128, 96, 64, 32}},
    .atlas_w = 128.0f,
    .atlas_h = 64.0f,
    .cell_u = 32,
    .cell_v = 16,
    .cell_w = 16,
    .cell_h = 16,
};

struct Layout {
    EffectWorkHeader header;
    FxTravelBoltPart bolt;
    FxFountainSplashPart splash;
    FxGatherPart ring;
};
static_assert(sizeof(Layout) <= 4928);

int32_t start(Layout* l, const FxBoltSplashModule& m) {
    fx_header_start_joints(&l->header, m.joints, m.joint_count);
    // The first part that fails to start ends the effect at once, and the parts after it are not
    // started.
    if (!fx_travel_bolt_start(&l->header, &l->bolt, m.bolt)) return kFxFinished;
    if (!fx_fountain_splash_start(&l->splash, m.splash)) return kFxFinished;
    return fx_gather_start(&l->ring, kRingLookD) ? kFxGoOn : kFxFinished;
}

void switches(Layout* l, const FxBoltSplashTimes& t) {
    const int32_t frame = l->header.frame;
    if (frame >= t.ring_fade) fx_phase_floor(&l->ring.phase, kEffectPhaseFadeLast);
    if (frame >= t.bursting) fx_phase_floor(&l->bolt.phase, kFxBoltBursting);
    if (frame >= t.running) fx_phase_floor(&l->bolt.phase, kFxBoltRunning);
    if (frame >= t.travel) fx_phase_floor(&l->bolt.travel_flag, kTravelling);
    if (frame >= t.fade_first) fx_phase_floor(&l->bolt.phase, kEffectPhaseFadeFirst);
    if (frame >= t.fade_middle) fx_phase_floor(&l->bolt.phase, kEffectPhaseFadeMiddle);
    if (frame >= t.fade_last) fx_phase_floor(&l->bolt.phase, kEffectPhaseFadeLast);
    if (frame >= t.splash_fade) fx_phase_floor(&l->splash.phase, kEffectPhaseFadeLast);
    // Runs after the parts have updated, so a hit flag they raised on this tick is cleared before
    // the tick ends.
    if (frame >= t.hit_off) l->header.hit = 0;
}

int32_t tick(Layout* l, const FxBoltSplashModule& m) {
    EffectWorkHeader* h = &l->header;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    if (m.mid_point) {
        // Starts as a copy of point 0, so the midpoint stays there if the second lookup writes
        // nothing. Otherwise x values of 2 and 6 give 4.
        Vec other = h->actor_point;
        fx_frame_owner_point(1, &other);
        h->actor_point = {(h->actor_point.x + other.x) * 0.5f, (h->actor_point.y + other.y) * 0.5f,
                          (h->actor_point.z + other.z) * 0.5f};
    }
    if (h->frame == 0) {
        // The bolt aims at the targets' feet.
        fx_header_target_points(h, l->bolt.target);
        for (Vec& t : l->bolt.target) t.y = 0.0f;
    }
    fx_frame_aim(h);
    // The test includes the last fade phase, so the ring goes on ticking through its fade and
    // stops once its phase passes it.
    if (l->ring.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &l->ring);
    // Must come before the splash update, which would otherwise get the point from the tick
    // before.
    fx_travel_bolt_update(h, &l->bolt);
    // The splash reads the travelling point from here.
    h->target_point0 = l->bolt.travel_point;
    if (h->frame >= m.times.splash_first) fx_fountain_splash_update(h, &l->splash);
    switches(l, m.times);
    return fx_frame_tick_end(h, {kCap, FxCap::above, kFxHit});
}

}  // namespace

int32_t fx_bolt_splash_main(void* work, int32_t command, const FxBoltSplashModule& m) {
    auto* l = static_cast<Layout*>(work);
    // Zero counts as a start command; only negative commands run a tick.
    return command >= 0 ? start(l, m) : tick(l, m);
}

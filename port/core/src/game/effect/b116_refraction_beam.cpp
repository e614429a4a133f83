// b116: b114's beam, slimmer and slower, charging from the mean of three of
// the attacker's points.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_refraction_beam.h"

namespace {

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
};
static_assert(offsetof(Work, beam) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kOwnerJoints[] = {10, 8, 11};
constexpr int32_t kOwnerPoints = 3;
constexpr int32_t kUpdateFrom = 10;
constexpr int32_t kGrowFrom = 87;
constexpr int32_t kCloseFrom = 185;
constexpr int32_t kFadeStep = 0x500;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};
constexpr BeamStart kStart = {
    .step = 1573,
    .tube_radius = 2.5f,
    .sparkle_radius = 1.0f,
    .sparkle_size = 3.0f,
    .burst_radius = 16.0f,
    .burst_size_wave = 5.0f,
    .burst_size = 6.0f,
    .burst_rise = 32.0f,
    .burst_back = 24.0f,
    .ring_depth_bias = 10.0f,
    .ring_radius = 6.0f,
    .ring_size_wave = 1.0f,
    .ring_size = 4.0f,
};

// The mean of the three points; a point that is not found counts as where the
// actor's point 0 is, so a lost point does not drag the beam to the origin.
void actor_mean(EffectWorkHeader* h) {
    Vec sum = {0.0f, 0.0f, 0.0f};
    for (int32_t n = 0; n < kOwnerPoints; ++n) {
        Vec at = h->actor_point;
        fx_frame_owner_point(n, &at);
        sum = {sum.x + at.x, sum.y + at.y, sum.z + at.z};
    }
    h->actor_point = {sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f};
}

}  // namespace

extern const uint32_t b116_work_size = 1500;

void b116_prolog() {}

void b116_epilog() { fx_release_lights(1); }

int32_t b116_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    BeamPart* beam = &w->beam;
    if (command >= 0) {
        beam_part_start(beam, kStart);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, kOwnerPoints);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    actor_mean(h);
    const int32_t f = h->frame;
    if (f >= kUpdateFrom && beam->phase <= kBeamClosing) beam_part_update(h, beam, kBeamPlain);
    if (f >= kGrowFrom) {
        fx_phase_floor(&beam->phase, kBeamGrowing);
        if (f >= kCloseFrom) fx_phase_floor(&beam->phase, kBeamClosing);
    }
    if (beam->phase == kBeamEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (beam->phase == kBeamClosing) {
        beam_fade_step(beam, kFadeStep);
    }
    return fx_frame_tick_end(h, kEnding);
}

#pragma once
// A flat ring record turned into any plane: it waits out its delay, then lives
// down its life while its two radii grow, it drifts and turns, and it fades
// over its last ticks. The ground burst's textured ripples and the untextured
// tilted rings are this one ring. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

inline constexpr uint8_t kFxOpeningRingNoFade = 0x40;
inline constexpr uint8_t kFxOpeningRingFadeTicks = 8;
inline constexpr int32_t kFxOpeningRingMaxSegments = 9;  // a quarter turn's

// Ages `r` one tick; true when it is drawn on this tick. `angles` are the
// record's Euler angles, which its `spin` turns.
template <typename Ring>
bool fx_opening_ring_age(Ring& r, Vec& angles) {
    if (r.life == 0) return false;
    if (r.delay > 0) {
        --r.delay;
        return false;
    }
    --r.life;
    r.radius_a += r.growth_a;
    r.radius_b += r.growth_b;
    r.position = {r.position.x + r.velocity.x, r.position.y + r.velocity.y, r.position.z + r.velocity.z};
    angles = {angles.x + r.spin.x, angles.y + r.spin.y, angles.z + r.spin.z};
    return true;
}

// `alpha` as drawn: over the last kFxOpeningRingFadeTicks ticks of life it falls with the life,
// unless the record's flags hold kFxOpeningRingNoFade.
template <typename Ring>
uint8_t fx_opening_ring_alpha(uint8_t alpha, const Ring& r) {
    if ((r.flags & kFxOpeningRingNoFade) || r.life >= kFxOpeningRingFadeTicks) return alpha;
    return static_cast<uint8_t>(r.life * (alpha >> 3));
}

// The ring's quads in its own plane y = 0: `segments` a quarter turn (at most
// kFxOpeningRingMaxSegments), quad j running from angle j to j + 1 with corners inner, inner, outer,
// outer. `quad(j, corners)` gets each.
template <typename Ring, typename Quad>
void fx_opening_ring_quads(const Ring& r, Quad quad) {
    if (r.segments <= 0) return;
    const int32_t n = r.segments < kFxOpeningRingMaxSegments ? r.segments : kFxOpeningRingMaxSegments;
    const float step = 90.0f / static_cast<float>(n);
    float c0 = 1.0f, s0 = 0.0f;
    for (int32_t j = 0; j < 4 * n; ++j) {
        const float t1 = fx_radians(static_cast<float>(j + 1) * step);
        const float c1 = fx_dcos(t1), s1 = fx_dsin(t1);
        const Vec corners[4] = {{r.radius_a * c0, 0.0f, r.radius_a * s0},
                                {r.radius_a * c1, 0.0f, r.radius_a * s1},
                                {r.radius_b * c1, 0.0f, r.radius_b * s1},
                                {r.radius_b * c0, 0.0f, r.radius_b * s0}};
        quad(j, corners);
        c0 = c1, s0 = s1;
    }
}

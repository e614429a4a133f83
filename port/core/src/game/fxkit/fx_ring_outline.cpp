/*
 * Derives the radii, centre and alphas of two-ring shapes and lays their points out as x and y
 * offsets. The tick's twist gives an angle for the outline and a scale for the disc radii, so it
 * is worked out first. No state is kept here: a travelling shape's start point belongs to the
 * caller and is rewritten through a pointer.
 */
#include "port/core/src/game/fxkit/fx_ring_outline.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr float kGrowUnit = 1.0f / 16384.0f;
constexpr int32_t kSegmentTurn = 0x1000;
constexpr int32_t kHalfGrown = 0x2000;

// True before a pass has begun and once it has overrun: 0 and 0x4001 restart, 1 and 0x4000 do not.
bool restarts(int32_t progress) { return progress < 1 || progress > kFxLifeFull; }

}  // namespace

FxOutlineTwist fx_outline_twist(int32_t tick, int32_t twist_angle, float odd_scale) {
    if ((tick & 1) != 0) return {twist_angle, odd_scale};
    return {0, 1.0f};
}

void fx_ring_outline_fill(int32_t angle, const float radius[kFxOutlineRings], FxRingOutline* out) {
    for (int32_t k = 0; k < kFxOutlineRings; ++k) {
        for (int32_t i = 0; i < kFxOutlinePoints; ++i) {
            const int64_t a = static_cast<int64_t>(angle) + static_cast<int64_t>(i) * kSegmentTurn;
            out->x[k][i] = fx_sin16(a) * radius[k];
            out->y[k][i] = fx_cos16(a) * radius[k];
        }
    }
}

FxRimDiscRadii fx_rim_disc_radii(int32_t grow, float size, float ratio, float scale) {
    FxRimDiscRadii r;
    // With grow 0x2000, size 40, ratio 0.5 and scale 1.2 the base is 20, ring 0 gets 24, outer 12
    // and ring 1 14.4: ring 1 carries the scale twice.
    const float base = static_cast<float>(grow) * size * kGrowUnit;
    r.radius[0] = base * scale;
    r.outer = r.radius[0] * ratio;
    r.radius[1] = r.outer * scale;
    return r;
}

void fx_travel_disc_radii(const float ring_radius[kFxOutlineRings], int32_t grow, float scale,
                          float radius[kFxOutlineRings]) {
    const int32_t g = grow <= 0 ? 0 : (grow > kFxLifeFull ? kFxLifeFull : grow);
    for (int32_t k = 0; k < kFxOutlineRings; ++k) {
        radius[k] = ring_radius[k] * static_cast<float>(g) * kGrowUnit * scale;
    }
}

Vec fx_travel_disc_center(Vec* start, const Vec& anchor, const Vec& target, int32_t move) {
    // Has to precede the span, which is measured from the start just taken.
    if (restarts(move)) *start = anchor;
    Vec span;
    vec_sub(&target, start, &span);
    const float f = static_cast<float>(move);
    span = {span.x * f * kGrowUnit, span.y * f * kGrowUnit, span.z * f * kGrowUnit};
    Vec center;
    vec_add(start, &span, &center);
    return center;
}

FxWaveBand fx_wave_band(int32_t grow, float size, float width, const uint8_t full_alpha[kFxOutlineRings]) {
    FxWaveBand band;
    const int32_t g = grow > 0 ? grow : 0;
    band.radius[0] = static_cast<float>(g) * size * kGrowUnit;
    band.radius[1] = band.radius[0] - width;
    for (int32_t k = 0; k < kFxOutlineRings; ++k) {
        if (grow < kHalfGrown) {
            band.alpha[k] = full_alpha[k];
        } else {
            // Past full growth the fall would turn negative and wrap to a bright
            // byte; the band stays invisible instead.
            const int32_t left = g < kFxLifeFull ? kFxLifeFull - g : 0;
            // At grow 0x3000 a full alpha of 128 gives 128 * 0x1000 / 0x2000 = 64.
            band.alpha[k] = static_cast<uint8_t>(full_alpha[k] * left / kHalfGrown);
        }
    }
    return band;
}

void fx_wave_band_restart(Vec* start, const Vec& anchor, int32_t grow) {
    if (restarts(grow)) *start = anchor;
}

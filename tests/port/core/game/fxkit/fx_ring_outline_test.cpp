// Ring outlines of the part-based special attacks: the shimmer of odd ticks,
// a closed outline facing up on even ticks, and the radii, centre and alphas
// of the rim disc, the travelling disc and the expanding band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_ring_outline.h"

namespace {

TEST(FxRingOutline, OddTicksTurnAndScaleEvenTicksDoNot) {
    struct Case {
        int32_t tick;
        int32_t angle;
        float scale;
    };
    // Tick -3 is there for its sign: in C++ -3 % 2 is -1, so an oddness check against 1 would miss
    // it.
    for (const Case& c : {Case{0, 0, 1.0f}, Case{1, 0x800, 1.25f}, Case{2, 0, 1.0f}, Case{-3, 0x800, 1.25f}}) {
        const FxOutlineTwist t = fx_outline_twist(c.tick, 0x800, 1.25f);
        EXPECT_EQ(t.angle, c.angle) << c.tick;
        EXPECT_EQ(t.scale, c.scale) << c.tick;
    }
}

TEST(FxRingOutline, OutlineIsClosedAndStartsStraightUp) {
    // A negative radius goes through the same formulas as a positive one: ring 1 starts at y = -5,
    // straight down, and its point 4 lies at x = -5.
    const float radius[kFxOutlineRings] = {3.0f, -5.0f};
    FxRingOutline o;
    fx_ring_outline_fill(0, radius, &o);
    for (int32_t k = 0; k < kFxOutlineRings; ++k) {
        EXPECT_FLOAT_EQ(o.x[k][0], 0.0f);
        EXPECT_FLOAT_EQ(o.y[k][0], radius[k]);
        EXPECT_FLOAT_EQ(o.x[k][4], radius[k]);  // a quarter turn clockwise
        EXPECT_NEAR(o.y[k][4], 0.0f, 1e-6f);
        // Compared exactly, since a last point even slightly off the first would leave the outline
        // open.
        EXPECT_EQ(o.x[k][16], o.x[k][0]);
        EXPECT_EQ(o.y[k][16], o.y[k][0]);
    }
    // A twist turns every point by its angle: point 0 lands on point 4's place.
    FxRingOutline turned;
    fx_ring_outline_fill(0x4000, radius, &turned);
    EXPECT_FLOAT_EQ(turned.x[0][0], o.x[0][4]);
    // Angles near the 32-bit edge wrap instead of overflowing.
    fx_ring_outline_fill(INT32_MAX, radius, &turned);
    // Point 16 lies a whole turn past the twist, so its angle, INT32_MAX + 0x10000, no longer fits
    // in int32_t, where signed overflow would be undefined.
    EXPECT_TRUE(std::isfinite(turned.x[1][16]));
}

TEST(FxRingOutline, ZeroGrowPutsEveryPointOnTheCentre) {
    const float ring_radius[kFxOutlineRings] = {4.0f, 8.0f};
    float radius[kFxOutlineRings];
    fx_travel_disc_radii(ring_radius, 0, 1.0f, radius);
    const FxRimDiscRadii rim = fx_rim_disc_radii(0, 8.0f, 2.0f, 1.0f);
    const uint8_t full[kFxOutlineRings] = {0x80, 0x40};
    // The width must be 0 here: the inner radius is the outer less the width, so a width of 2
    // would give -2. The grow of -5 counts as 0.
    const FxWaveBand band = fx_wave_band(-5, 8.0f, 0.0f, full);
    const float* const all[] = {radius, rim.radius, band.radius};
    for (const float* r : all) {
        FxRingOutline o;
        fx_ring_outline_fill(0x1234, r, &o);
        for (int32_t i = 0; i < kFxOutlinePoints; ++i) {
            EXPECT_EQ(o.x[0][i], 0.0f);
            EXPECT_EQ(o.y[1][i], 0.0f);
        }
    }
}

TEST(FxRingOutline, RimDiscScalesItsOuterRingTwice) {
    // At 0x2000 of 0x4000 the radius 10 is half grown to 5, and the scale 2 makes it 10. The outer
    // ring is 3 times that, 30, and takes the scale again to reach 60.
    const FxRimDiscRadii r = fx_rim_disc_radii(0x2000, 10.0f, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(r.radius[0], 10.0f);  // half grown 10, scaled once
    EXPECT_FLOAT_EQ(r.outer, 30.0f);      // before the second scaling
    EXPECT_FLOAT_EQ(r.radius[1], 60.0f);
}

TEST(FxRingOutline, TravelDiscClampsItsGrow) {
    const float ring_radius[kFxOutlineRings] = {4.0f, 8.0f};
    struct Case {
        int32_t grow;
        float scale;
        float r0, r1;
    };
    // Full growth is 0x4000. At 0x2000 with scale 1.5 the first radius is 4 x 0.5 x 1.5 = 3; a
    // grow of -1 counts as 0 and 0x9000 as 0x4000.
    for (const Case& c : {Case{-1, 1.0f, 0.0f, 0.0f}, Case{0x2000, 1.5f, 3.0f, 6.0f}, Case{0x4000, 1.0f, 4.0f, 8.0f},
                          Case{0x9000, 1.0f, 4.0f, 8.0f}}) {
        float radius[kFxOutlineRings];
        fx_travel_disc_radii(ring_radius, c.grow, c.scale, radius);
        EXPECT_FLOAT_EQ(radius[0], c.r0) << c.grow;
        EXPECT_FLOAT_EQ(radius[1], c.r1) << c.grow;
    }
}

TEST(FxRingOutline, TravelDiscRestartsFromItsAnchorOutsideItsMove) {
    const Vec anchor = {1.0f, 2.0f, 3.0f};
    const Vec target = {9.0f, 2.0f, -5.0f};
    struct Case {
        int32_t move;
        Vec start_before;
        Vec center;
        bool restarted;
    };
    // The midpoint of anchor and target. From here a move of 0x2000 gives x = 5 + (9 - 5) / 2 = 7,
    // where a start at the anchor would give 5.
    const Vec elsewhere = {5.0f, 2.0f, -1.0f};
    const float past = 8.0f * 0x4001 / 16384.0f;  // one step past the target
    for (const Case& c : {Case{0, elsewhere, anchor, true}, Case{0x4001, elsewhere, {1.0f + past, 2.0f, 3.0f - past}, true},
                          Case{0x4000, elsewhere, target, false}, Case{0x2000, elsewhere, {7.0f, 2.0f, -3.0f}, false}}) {
        Vec start = c.start_before;
        const Vec center = fx_travel_disc_center(&start, anchor, target, c.move);
        EXPECT_FLOAT_EQ(center.x, c.center.x) << c.move;
        EXPECT_FLOAT_EQ(center.y, c.center.y) << c.move;
        EXPECT_FLOAT_EQ(center.z, c.center.z) << c.move;
        // At move 0x4000 the centre is the target from either start, so only this check shows that
        // the start was kept.
        EXPECT_EQ(start.x, c.restarted ? anchor.x : elsewhere.x) << c.move;
    }
}

// Up to 0x2000 the alpha stays full; from there it is full x (0x4000 - grow) / 8192, so 0x80 at
// 0x3000 becomes 128 x 4096 / 8192 = 64.
TEST(FxRingOutline, WaveBandAlphaFallsFromHalfGrownToNothing) {
    const uint8_t full[kFxOutlineRings] = {0x80, 0x41};
    struct Case {
        int32_t grow;
        uint8_t a0, a1;
    };
    // 0x41 x 0x1000 / 8192 = 32.5 truncates to 32; past full growth the band stays invisible.
    for (const Case& c : {Case{0, 0x80, 0x41}, Case{0x1FFF, 0x80, 0x41}, Case{0x2000, 0x80, 0x41},
                          Case{0x3000, 0x40, 32}, Case{0x4000, 0, 0}, Case{0x5000, 0, 0}}) {
        const FxWaveBand band = fx_wave_band(c.grow, 16.0f, 2.0f, full);
        EXPECT_EQ(band.alpha[0], c.a0) << c.grow;
        EXPECT_EQ(band.alpha[1], c.a1) << c.grow;
    }
}

TEST(FxRingOutline, WaveBandGrowsUnclampedAndMirrorsItsInnerRing) {
    const uint8_t full[kFxOutlineRings] = {0x80, 0x80};
    const FxWaveBand big = fx_wave_band(0x8000, 16.0f, 2.0f, full);
    EXPECT_FLOAT_EQ(big.radius[0], 32.0f);
    EXPECT_FLOAT_EQ(big.radius[1], 30.0f);
    // A quarter grown, the outer radius is 4, less than the width of 10, so the inner one is 4 -
    // 10 = -6 and is not cut off at 0.
    const FxWaveBand thin = fx_wave_band(0x1000, 16.0f, 10.0f, full);
    EXPECT_FLOAT_EQ(thin.radius[1], -6.0f);
    FxRingOutline o;
    fx_ring_outline_fill(0, thin.radius, &o);
    EXPECT_FLOAT_EQ(o.y[1][0], -6.0f);  // ring 1 is a ring of 6 turned half way round

    Vec start = {7.0f, 7.0f, 7.0f};
    const Vec anchor = {1.0f, 1.0f, 1.0f};
    // A grow of 0x1000 leaves the start alone and a grow of 0 moves it to the anchor, so a band
    // under way keeps its place.
    fx_wave_band_restart(&start, anchor, 0x1000);
    EXPECT_EQ(start.x, 7.0f);
    fx_wave_band_restart(&start, anchor, 0);
    EXPECT_EQ(start.x, 1.0f);
}

}  // namespace

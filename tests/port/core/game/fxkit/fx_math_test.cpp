// The effect library's square root and the aim of a line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "port/core/src/game/fxkit/fx_math.h"

namespace {

TEST(EffectMath, SquareRoot) {
    EXPECT_EQ(fx_sqrtf(25.0f), 5.0f);
    EXPECT_EQ(fx_sqrtf(0.0f), 0.0f);
    EXPECT_EQ(fx_sqrtf(-4.0f), -4.0f);
    EXPECT_TRUE(std::isnan(fx_sqrtf(std::numeric_limits<float>::quiet_NaN())));
    for (float x : {2.0f, 3.0f, 0.001f, 1e6f, 12345.678f}) {
        const float want = std::sqrt(x);
        EXPECT_LE(std::fabs(fx_sqrtf(x) - want), std::nextafter(want, INFINITY) - want) << x;
    }
}

TEST(EffectMath, TheArcTangentSettlesAZeroXByTheSignOfY) {
    struct Case {
        float y, x, want;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.5707964f}, {2.0f, 0.0f, 1.5707964f}, {-1.0f, 0.0f, -1.5707964f},
        {1.0f, 1.0f, 0.78539819f}, {0.0f, -1.0f, 3.1415927f}, {-3.0f, -4.0f, -2.4980915f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(fx_atan2(c.y, c.x), c.want) << c.y << " " << c.x;
}

TEST(EffectMath, TheAimOfALine) {
    struct Case {
        Vec from, to;
        int32_t pitch, heading;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}, 0x4000, 0},       // level, along +Z
        {{0, 0, 0}, {3, 4, 0}, 6711, 0x4000},    // atan2(3, 4); along +X
        {{1, 2, 3}, {1, 2, 3}, 0x4000, 0x4000},  // to itself
        {{0, 0, 0}, {0, 7, 0}, 0, 0x4000},       // straight up
        {{0, 0, 0}, {0, -7, 0}, 0x8000, 0x4000}, // straight down
        {{0, 0, 0}, {-2, 0, 0}, 0x4000, -0x4000},
        {{0, 0, 0}, {0, 0, -2}, 0x4000, 0x8000},
    };
    for (const Case& c : cases) {
        int32_t pitch = -1, heading = -1;
        fx_beam_aim(&c.from, &c.to, &pitch, &heading);
        EXPECT_EQ(pitch, c.pitch) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(heading, c.heading) << c.to.x << " " << c.to.y << " " << c.to.z;
    }
}

// Aims on which the float atan2 lands one unit away from the double one taken
// back to float; the angles below are the double one's, worked out apart.
TEST(EffectMath, TheAimTakesItsAnglesThroughTheDoubleArcTangent) {
    struct Case {
        Vec to;
        int32_t pitch, heading;
    };
    const Case cases[] = {
        {{38.0f, 0.0f, 70.75f}, 0x4000, 5141},    // float: 5140
        {{45.5f, 0.0f, 68.75f}, 0x4000, 6097},    // float: 6098
        {{64.25f, 0.0f, 29.25f}, 0x4000, 11928},  // float: 11927
        {{70.75f, 0.0f, 29.25f}, 0x4000, 12294},  // float: 12295
        {{0.0f, 70.75f, 38.0f}, 5141, 0},         // the same pair as a pitch, 38 = fx_sqrtf(38 x 38)
        {{0.0f, 40.75f, 72.5f}, 11043, 0},        // float: 11042
    };
    ASSERT_EQ(fx_sqrtf(38.0f * 38.0f), 38.0f);
    ASSERT_EQ(fx_sqrtf(72.5f * 72.5f), 72.5f);
    const Vec from = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        int32_t pitch = -1, heading = -1;
        fx_beam_aim(&from, &c.to, &pitch, &heading);
        EXPECT_EQ(pitch, c.pitch) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(heading, c.heading) << c.to.x << " " << c.to.y << " " << c.to.z;
    }
}

}  // namespace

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

}  // namespace

// The fountain's geometry: an arm not yet launched sits on the centre at its
// start size and full opacity with its sparks waiting there; an arm at the end
// of its flight is invisible at its smallest size; spark 0 of every arm flies
// straight up from its release point.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/fxkit/fx_fountain_spray.h"

namespace {

FxFountainArms arms() {
    FxFountainArms f;
    std::memset(&f, 0, sizeof f);
    f.arm_spread = 45.0f, f.arm_rise = 32.0f, f.tip_size_start = 16.0f, f.tip_size_loss = 12.0f;
    f.tip_color = {0x40, 0x80, 0x30, 0x10};
    f.spark_travel = 10.0f, f.spark_size_start = 4.0f;
    f.spark_color = {0x40, 0x80, 0x30, 0x20};
    return f;
}

TEST(FountainArms, WaitingArmEndedArmAndRisingSpark) {
    const Vec centre = {10.0f, 20.0f, 30.0f};
    FxFountainArms f = arms();
    for (auto& sparks : f.spark_progress)
        for (int32_t& d : sparks) d = -1;
    f.arm_progress[1] = -500;   // waiting
    f.arm_progress[2] = 0x4000;  // at the end of its flight
    f.arm_progress[3] = 0x2000;
    f.spark_progress[3][0] = 0x4000 / 2;
    static FxFountainArmsOut out;
    fx_fountain_arms_geometry(centre, &f, &out);

    EXPECT_FLOAT_EQ(out.tip_pos[1].x, centre.x);
    EXPECT_FLOAT_EQ(out.tip_pos[1].y, centre.y);
    EXPECT_FLOAT_EQ(out.tip_size[1], 16.0f);
    EXPECT_EQ(out.tip_alpha[1], 0x10);
    EXPECT_EQ(f.spark_origin[1][5], -500) << "a waiting spark follows its arm";
    EXPECT_FLOAT_EQ(out.spark_size[1][5], 4.0f);

    EXPECT_EQ(out.tip_alpha[2], 0);
    EXPECT_FLOAT_EQ(out.tip_size[2], 4.0f);

    // Spark 0 released halfway through arm 3's flight keeps the release point of the
    // arm's progress when it left, and half its travel straight up.
    f.spark_origin[3][0] = 0x2000;
    fx_fountain_arms_geometry(centre, &f, &out);
    EXPECT_FLOAT_EQ(out.spark_pos[3][0].x, out.tip_pos[3].x);
    EXPECT_FLOAT_EQ(out.spark_pos[3][0].z, out.tip_pos[3].z);
    EXPECT_NEAR(out.spark_pos[3][0].y - out.tip_pos[3].y, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(out.spark_size[3][0], 9.0f);
}

}  // namespace

// The camera shake: offsets alternating in sign and shrinking every second
// step, the saved eye and interest put back on the last step, a delay, a shake
// of one step, and an idle record that never moves the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxShake : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        fx_camera_shake_save(&shake);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The eye line of each tick ("" when the camera is not set).
    std::vector<std::string> run(int ticks) {
        std::vector<std::string> out;
        for (int t = 0; t < ticks; ++t) {
            state->lines.clear();
            fx_camera_shake_step(&shake);
            out.push_back(state->lines.empty() ? "" : state->lines[0]);
            if (!state->lines.empty()) EXPECT_EQ(state->lines.size(), 2u);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxCameraShake shake{};
};

TEST_F(FxShake, OffsetsAlternateShrinkAndTheCameraGoesBack) {
    struct Case {
        uint8_t count, delay;
        float amplitude, decay;
        std::vector<std::string> eyes;
    };
    const Case cases[] = {
        {4, 0, 4.0f, 0.5f, {"eye -1 0 3 10", "eye -1 0 7 10", "eye -1 0 4 10", "eye -1 0 5 10", ""}},
        {3, 0, 2.0f, 0.0f, {"eye -1 0 3 10", "eye -1 0 7 10", "eye -1 0 5 10", ""}},
        {1, 0, 14.0f, 0.6f, {"eye -1 0 5 10", ""}},
        {2, 2, 1.0f, 0.5f, {"", "", "eye -1 0 4.5 10", "eye -1 0 5 10", ""}},
    };
    for (const Case& c : cases) {
        fx_camera_shake_arm(&shake, c.count, c.delay, c.amplitude, c.decay);
        EXPECT_EQ(run(static_cast<int>(c.eyes.size())), c.eyes) << int{c.count};
    }
}

TEST_F(FxShake, TheInterestMovesWithTheEyeAndAnIdleShakeDoesNothing) {
    EXPECT_EQ(run(3), (std::vector<std::string>{"", "", ""}));
    fx_camera_shake_arm(&shake, 12, 0, 14.0f, 0.5f);
    state->lines.clear();
    fx_camera_shake_step(&shake);
    ASSERT_EQ(state->lines.size(), 2u);
    EXPECT_EQ(state->lines[1], "interest -1 0 -3 0");
}

}  // namespace

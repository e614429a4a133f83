// The camera shake: down and up by an amplitude that decays every second step,
// the saved camera put back on the last step, nothing while it waits.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

// Runs the shake against a host whose camera getters return a fixed eye at height 10 and interest
// at height 5, and whose setters log the heights written. The logs sit at file scope because the
// callbacks capture nothing, so SetUp clears them between tests. Each test saves the camera, arms
// the shake and then updates it.
std::vector<float> g_eye_y, g_interest_y;

FxHost make_host() {
    FxHost h{};
    h.camera_slot_eye = [](int32_t slot, Vec* out) {
        if (slot != kFxCameraInUse) return 0;
        *out = {1.0f, 10.0f, 3.0f};
        return 1;
    };
    h.camera_slot_interest = [](int32_t slot, Vec* out) {
        if (slot != kFxCameraInUse) return 0;
        *out = {0.0f, 5.0f, 0.0f};
        return 1;
    };
    h.camera_set_eye = [](int32_t slot, const Vec* p) {
        EXPECT_EQ(slot, kFxCameraInUse);
        g_eye_y.push_back(p->y);
        return 1;
    };
    h.camera_set_interest = [](int32_t, const Vec* p) {
        g_interest_y.push_back(p->y);
        return 1;
    };
    return h;
}

class FxCameraShakeTest : public testing::Test {
protected:
    void SetUp() override {
        g_eye_y.clear(), g_interest_y.clear();
        before = fx_host_installed();
        host = make_host();
        fx_host_install(&host);
    }
    void TearDown() override { fx_host_install(before); }
    const FxHost* before = nullptr;
    // The host is installed by address, so it lives in the fixture, and TearDown puts the previous
    // one back before the fixture is destroyed.
    FxHost host;
};

TEST_F(FxCameraShakeTest, OffsetsDecayEverySecondStepAndTheLastStepRestores) {
    FxCameraShake s{};
    fx_camera_shake_save(&s);
    fx_camera_shake_arm(&s, 12, 0, 14.0f, 0.7f);
    for (int i = 0; i < 14; ++i) fx_camera_shake_update(&s);
    // Fourteen updates give twelve writes: once the life of 12 is spent, updates leave the camera
    // alone.
    ASSERT_EQ(g_eye_y.size(), 12u);
    // The decay already applies to the first swing: 14 * 0.7 = 9.8, then 6.86 for the second pair.
    const float a1 = 14.0f * 0.7f, a2 = a1 * 0.7f;
    const std::vector<float> want = {10.0f - a1, 10.0f + a1, 10.0f - a2, 10.0f + a2};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(g_eye_y[i], want[i]) << i;
    EXPECT_EQ(g_eye_y.back(), 10.0f);
    EXPECT_EQ(g_interest_y.back(), 5.0f);
    EXPECT_FLOAT_EQ(g_interest_y[0], 5.0f - a1);
}

TEST_F(FxCameraShakeTest, WithoutDecayOnlyTheSignFlipsAndADelayWaits) {
    FxCameraShake s{};
    fx_camera_shake_save(&s);
    fx_camera_shake_arm(&s, 4, 2, 3.0f, 0.0f);
    for (int i = 0; i < 6; ++i) fx_camera_shake_update(&s);
    // The first two updates only use up the delay. The fourth live step writes the saved 10 where
    // another upward swing would have given 13. A decay of 0 keeps the amplitude at 3 rather than
    // wiping it out.
    EXPECT_EQ(g_eye_y, (std::vector<float>{7.0f, 13.0f, 7.0f, 10.0f}));
    EXPECT_EQ(s.life, 0);
}

}  // namespace

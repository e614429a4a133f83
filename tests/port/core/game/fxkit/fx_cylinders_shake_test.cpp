// The cylinders grow for their rise and shrink with their remaining life, draw
// four quads a quarter segment and queue them even behind the camera; the
// camera shake swings from the saved camera with a shrinking amplitude and
// puts it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_cylinders.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxCylinders : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        c = FxCylinder{};
        c.life = c.life0 = 6;
        c.rise = 3;
        c.segments = 1;
        c.radius = 1.0f;
        c.u_span = 1.0f;
        c.height_rate = 2.0f;
        c.top = c.bottom = {255, 255, 255, 255};
        c.position = {0.0f, 0.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The quads of one tick.
    std::vector<FxQuadTexColours> tick() {
        state->prims.clear();
        fx_cylinder_pool_tick(&c, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& p : state->prims) {
            FxQuadTexColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxCylinder c;
};

TEST_F(FxCylinders, TheWallGrowsForItsRiseThenShrinksToNothing) {
    const float heights[] = {2.0f, 4.0f, 6.0f, 4.0f, 2.0f, 0.0f};
    for (float h : heights) {
        const auto q = tick();
        ASSERT_EQ(q.size(), 4u);
        EXPECT_NEAR(q[0].v[2].y - q[0].v[1].y, h, 1e-5f);
        EXPECT_NEAR(q[0].v[3].x, 1.0f, 1e-6f);  // the first quad starts at (radius, 0, 0)
    }
    EXPECT_TRUE(tick().empty());
    // Rising for its whole life: on its last tick the wall is flat, not undefined.
    SetUp();
    c.life = c.life0 = c.rise = 2;
    tick();
    const auto last = tick();
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[0].v[2].y, last[0].v[1].y);
}

TEST_F(FxCylinders, SegmentsAreCappedAndEveryQuadIsQueuedEvenBehindTheCamera) {
    const struct {
        uint8_t segments;
        size_t quads;
    } cases[] = {{0, 0}, {4, 16}, {9, 36}, {12, 36}};
    for (const auto& k : cases) {
        SetUp();
        c.segments = k.segments;
        c.position = {0.0f, 0.0f, 100.0f};  // behind the camera
        EXPECT_EQ(tick().size(), k.quads) << int{k.segments};
    }
}

TEST_F(FxCylinders, ItFadesOverItsLastEightTicksUnlessSwitchedOff) {
    c.life = c.life0 = 8;
    c.bottom.a = 128;
    auto q = tick();  // life 7
    EXPECT_EQ(q[0].v[0].colour.a, (128 >> 3) * 7);
    EXPECT_EQ(q[0].v[2].colour.a, (255 >> 3) * 7);
    c.flags = kFxCylinderNoFade;
    q = tick();
    EXPECT_EQ(q[0].v[0].colour.a, 128);
}

struct Shake : testing::Test {
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    std::vector<std::string> update() {
        state->lines.clear();
        fx_camera_shake_step(&s);
        return state->lines;
    }
    test_support::TimelineHostState* state = nullptr;
    FxCameraShake s{};
};

TEST_F(Shake, SwingsFromTheSavedCameraAndPutsItBack) {
    fx_camera_shake_save(&s);
    fx_camera_shake_arm(&s, 4, 1, 10.0f, 0.5f);
    EXPECT_TRUE(update().empty()) << "the delay";
    const std::vector<std::vector<std::string>> swings = {
        {"eye -1 0 0 10", "interest -1 0 -1 0"},
        {"eye -1 0 10 10", "interest -1 0 9 0"},
        {"eye -1 0 2.5 10", "interest -1 0 1.5 0"},
        {"eye -1 0 5 10", "interest -1 0 4 0"},
    };
    for (const auto& lines : swings) EXPECT_EQ(update(), lines);
    EXPECT_TRUE(update().empty()) << "idle again";
    // A decay of 0 keeps the amplitude.
    fx_camera_shake_arm(&s, 4, 0, 3.0f, 0.0f);
    EXPECT_EQ(update()[0], "eye -1 0 2 10");
    EXPECT_EQ(update()[0], "eye -1 0 8 10");
    EXPECT_EQ(update()[0], "eye -1 0 2 10");
}

}  // namespace

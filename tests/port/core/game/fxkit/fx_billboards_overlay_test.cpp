// The billboards: eased travel, gravity, quarter turns, fades and buckets; the
// screen overlay: the view it covers and its fade.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_billboards.h"
#include "port/core/src/game/fxkit/fx_screen_overlay.h"
#include "tests/support/fx_timeline_host.h"

namespace {

// Ticks a pool holding one armed billboard, and separately a lone screen overlay, against the fake
// timeline host, and checks the quads they queue. The billboard fixture zeroes the pool, arm fills
// slot 0, and tick clears the recorded prims before advancing the whole pool, so the quads it
// returns come from that tick alone. Both fixtures install the host before each test and remove it
// afterwards.
class FxBillboardsTest : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        std::memset(pool, 0, sizeof pool);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    FxBillboard& arm(uint8_t life, uint8_t flags, Vec velocity) {
        FxBillboard& b = pool[0];
        // Easing scales by life over life0, so both start equal to make the travel begin near full
        // speed.
        b.life = b.life0 = life;
        b.flags = flags;
        b.colour = {0x10, 0x20, 0x10, 0x80};
        b.size = 2.0f;
        b.position = {0.0f, 0.0f, -100.0f};
        b.velocity = velocity;
        return b;
    }
    std::vector<GfxQuadTex> tick() {
        state->prims.clear();
        fx_billboards_tick(pool);
        std::vector<GfxQuadTex> out;
        for (const auto& q : state->prims) {
            GfxQuadTex prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxBillboard pool[kFxBillboards];
};

TEST_F(FxBillboardsTest, EasedTravelSlowsToAStopAndGravityPullsHarderEachTick) {
    FxBillboard& b = arm(20, kFxBillboardEased, {10.0f, 0.0f, 0.0f});
    std::vector<float> steps;
    float x = 0.0f;
    for (int t = 0; t < 20; ++t) {
        tick();
        steps.push_back(b.position.x - x);
        x = b.position.x;
    }
    // The step is the velocity times (1 - cos(pi * life / life0)) / 2, with life already lowered:
    // 19/20 gives 9.938, 10/20 gives 5 and 0 gives no movement. The stored velocity stays 10
    // throughout.
    EXPECT_NEAR(steps[0], 9.938f, 1e-3f);
    EXPECT_NEAR(steps[9], 5.0f, 1e-4f);
    EXPECT_NEAR(steps[19], 0.0f, 1e-4f);
    EXPECT_EQ(b.velocity.x, 10.0f);

    // This arms slot 0 again, so g and b name the same billboard.
    FxBillboard& g = arm(5, kFxBillboardGravity, {0.0f, 0.0f, 0.0f});
    tick();
    // Gravity takes 0.5 from the velocity before the move, so the steps are -0.5 and then -1.
    EXPECT_FLOAT_EQ(g.position.y, -0.5f);
    tick();
    EXPECT_FLOAT_EQ(g.position.y, -1.5f);
}

TEST_F(FxBillboardsTest, QuarterTurnsMoveThePositionsAndLeaveThePicture) {
    arm(5, 0, {0.0f, 0.0f, 0.0f});
    const GfxQuadTex plain = tick().at(0);
    // Two quarter turns give corner i the place of the corner opposite, (i + 2) & 3, while its
    // texture coordinates stay with i.
    arm(5, 2 << kFxBillboardTurnShift, {0.0f, 0.0f, 0.0f});
    const GfxQuadTex turned = tick().at(0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(turned.corners[i].x, plain.corners[(i + 2) & 3].x) << i;
        EXPECT_EQ(turned.corners[i].y, plain.corners[(i + 2) & 3].y) << i;
        EXPECT_EQ(turned.corners[i].s, plain.corners[i].s) << i;
    }
    // The glowing kind repeats its texture twice each way.
    EXPECT_EQ(plain.corners[2].s, 2.0f);
    arm(5, kFxBillboardPlain, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(tick().at(0).corners[2].s, 1.0f);
}

TEST_F(FxBillboardsTest, FadesBucketsAndSquaresBehindTheCamera) {
    struct Case {
        uint8_t life, flags;
        uint8_t alpha;
    };
    // Alpha is 8 per life left after the tick, capped at the colour's own 0x80: life 16 draws at
    // 15 * 8, life 17 still at 16 * 8 = 0x80. A last tick queues its quad with alpha 0.
    const Case cases[] = {{16, 0, 15 * 8}, {17, 0, 0x80}, {16, kFxBillboardNoFade, 0x80}, {1, 0, 0}};
    for (const Case& c : cases) {
        arm(c.life, c.flags, {0.0f, 0.0f, 0.0f});
        const auto quads = tick();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].colour >> 24, c.alpha) << int(c.life) << " " << int(c.flags);
        EXPECT_EQ(state->prims[0].bucket, 400);
    }
    arm(5, kFxBillboardFront, {0.0f, 0.0f, 0.0f});
    tick();
    EXPECT_EQ(state->prims.at(0).bucket, 1);

    FxBillboard& behind = arm(5, 0, {0.0f, 0.0f, 0.0f});
    // The camera looks along negative z, so nothing is queued here, yet the life still counts
    // down.
    behind.position.z = 100.0f;
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(behind.life, 4);
}

class FxScreenOverlayTest : public testing::Test {
protected:
    void SetUp() override { state = &test_support::timeline_host_install(); }
    void TearDown() override { test_support::timeline_host_remove(); }
    test_support::TimelineHostState* state = nullptr;
};

TEST_F(FxScreenOverlayTest, CoversTheViewBeyondItsMarginAndFades) {
    FxScreenOverlay o{};
    o.life = 17;
    o.flags = kFxOverlayFades;
    o.margin = 16.0f;
    o.colour = {0x80, 0x80, 0x80, 0x80};
    fx_screen_overlay_tick(&o);  // life 16: whole
    ASSERT_EQ(state->prims.size(), 1u);
    EXPECT_EQ(state->prims[0].bucket, 1);
    FxQuadTexColours q;
    std::memcpy(&q, state->prims[0].bytes, sizeof q);
    // The margin of 16 is added on each side of a 640 by 480 view: 320 + 16 across and 240 + 16
    // down.
    EXPECT_FLOAT_EQ(q.v[0].x, -336.0f);
    EXPECT_FLOAT_EQ(q.v[0].y, -256.0f);
    EXPECT_FLOAT_EQ(q.v[2].x, 336.0f);
    EXPECT_FLOAT_EQ(q.v[2].z, 633.0f);
    EXPECT_EQ(q.v[2].u, 1.0f);
    EXPECT_EQ(q.v[0].colour.a, 0x80);
    state->prims.clear();
    fx_screen_overlay_tick(&o);  // life 15
    std::memcpy(&q, state->prims.at(0).bytes, sizeof q);
    // The fade matches the billboards', 8 per life left, so it first shows below life 16.
    EXPECT_EQ(q.v[3].colour.a, 15 * 8);
}

}  // namespace

// The lightning bolts grow to their end, fade their axis at both ends and are
// never drawn when the spline refuses them; the motes fade in and out from
// their own alpha and may tile their picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_bolts.h"
#include "port/core/src/game/fxkit/fx_flares.h"
#include "tests/support/fx_timeline_host.h"
#include "tests/support/game_rand_pin.h"

namespace {

// Ticks one bolt and then one mote as pools of a single element, and reads the results back from
// the prims the timeline host records. The bolt tests share a fixture whose tick() empties the
// record, advances the bolt once and copies the queued bytes out as quads, so a result holds one
// tick's drawing only. The mote test installs and removes the host itself.
class FxBolts : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        reset();
    }
    void reset() {
        // Value-initialising first leaves steps at 0 and drops flags set by an earlier case. With
        // only two points the bolt has no inner point, so its single span stays straight despite
        // the jitter.
        b = FxBolt{};
        b.life = b.total = 12;
        b.flags = kFxBoltGrowing;
        b.points = 2;
        b.jitter = 1.0f;
        b.half_width = 1.0f;
        b.core_colour = {255, 255, 255, 200};
        b.start = {0.0f, 0.0f, -100.0f};
        b.end = {12.0f, 0.0f, -100.0f};
    }
    void TearDown() override {
        test_support::timeline_host_remove();
    }

    std::vector<FxQuadColours> tick() {
        state->prims.clear();
        fx_bolt_pool_tick(&b, 1);
        std::vector<FxQuadColours> out;
        for (const auto& p : state->prims) {
            FxQuadColours q;
            std::memcpy(&q, p.bytes, sizeof q);
            out.push_back(q);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxBolt b;
    // The kinks draw from a sequence of the test's own.
    test_support::GameRandPin own_rand{1};
};

TEST_F(FxBolts, AGrowingBoltReachesItsEndOnItsLastTick) {
    for (int k = 1; k <= 12; ++k) {
        const auto q = tick();
        ASSERT_EQ(q.size(), 4u) << "one straight span, four blades";
        EXPECT_NEAR(q[0].v[0].x, 0.0f, 1e-5f);
        // The end lies 12 units away and the life is 12 ticks, so the tip gains one unit a tick: x
        // is 1 after the first and 12 after the last.
        EXPECT_NEAR(q[0].v[1].x, static_cast<float>(k), 1e-4f) << k;
        EXPECT_EQ(q[0].v[1].colour.a, 200);
    }
    // The twelfth tick brings life to 0 yet still draws; only the tick after it queues nothing.
    EXPECT_EQ(b.life, 0);
    EXPECT_TRUE(tick().empty());
}

TEST_F(FxBolts, FadingEndsClearBothAxisVerticesOfASingleSpan) {
    b.flags |= kFxBoltFadeEnds;
    const auto q = tick();
    ASSERT_EQ(q.size(), 4u);
    for (const auto& blade : q) {
        EXPECT_EQ(blade.v[0].colour.a, 0);
        EXPECT_EQ(blade.v[1].colour.a, 0);
    }
}

TEST_F(FxBolts, ABoltTheSplineRefusesAgesUndrawn) {
    const struct {
        uint8_t points, steps;
        // At four blades a span, 36 quads are nine spans and 20 are the five straight spans
        // between six points with steps at 0. The rows with 0 quads are the refused ones.
        size_t quads;
    } cases[] = {{6, 2, 36}, {2, 1, 0}, {6, 7, 0}, {9, 2, 0}, {1, 0, 0}, {6, 0, 20}};
    for (const auto& c : cases) {
        reset();
        b.points = c.points;
        b.steps = c.steps;
        EXPECT_EQ(tick().size(), c.quads) << int{c.points} << " " << int{c.steps};
        // Life drops from 12 to 11 in every row, so a refused bolt still runs out.
        EXPECT_EQ(b.life, 11);
    }
}

TEST(FxMotes, AMoteFadesFromItsOwnAlphaAndMayTileItsPicture) {
    test_support::TimelineHostState& state = test_support::timeline_host_install();
    FxMote m{};
    m.life = m.total = 16;
    m.colour = {255, 255, 255, 64};
    m.radius = 1.0f;
    m.position = {0.0f, 0.0f, -50.0f};
    m.flags = kFxMoteMirror;
    std::vector<uint8_t> alphas;
    while (m.life > 0) {
        state.prims.clear();
        fx_mote_pool_tick(&m, 1);
        ASSERT_EQ(state.prims.size(), 1u);
        GfxQuadTex q;
        std::memcpy(&q, state.prims[0].bytes, sizeof q);
        alphas.push_back(static_cast<uint8_t>(q.colour >> 24));
        // A texture coordinate of 2 at this corner repeats the picture instead of stretching it
        // once across.
        EXPECT_EQ(q.corners[2].s, 2.0f);
    }
    // The step is 64 / 8 = 8. Alpha climbs to 64 on the eighth tick, then follows the life left: 7
    // * 8 = 56 down to 0 on the last tick, which still queues its prim.
    const std::vector<uint8_t> expected = {8, 16, 24, 32, 40, 48, 56, 64, 56, 48, 40, 32, 24, 16, 8, 0};
    EXPECT_EQ(alphas, expected);
    m.life = m.total = 2;
    m.flags = kFxMoteNoFade;
    state.prims.clear();
    fx_mote_pool_tick(&m, 1);
    GfxQuadTex q;
    std::memcpy(&q, state.prims.at(0).bytes, sizeof q);
    EXPECT_EQ(q.colour >> 24, 64u);
    test_support::timeline_host_remove();
}

}  // namespace

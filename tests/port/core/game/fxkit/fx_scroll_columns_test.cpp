// The scrolling columns: they rise by `rise` a tick of age until their hold,
// then sink to nothing with their life, keep their radius, and run their
// texture round themselves from bottom (v 0) to top (v 1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "port/core/src/game/fxkit/fx_columns.h"
#include "tests/support/fx_timeline_host.h"

namespace {

class FxScrollColumns : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        column = FxColumnScroll{};
        column.life = column.life0 = 24;
        column.segments = 1;
        column.hold = 17;
        column.radius = 3.0f;
        column.u_scroll = -0.02f;
        column.u_span = 1.0f;
        column.rise = 12.0f;
        column.top = {0x80, 0x80, 0x80, 0x30};
        column.bottom = {0x80, 0x80, 0x80, 0x60};
        column.position = {0.0f, -20.0f, -100.0f};
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    std::vector<FxQuadTexColours> tick() {
        state->prims.clear();
        fx_scroll_columns_tick(&column, 1);
        std::vector<FxQuadTexColours> out;
        for (const auto& q : state->prims) {
            FxQuadTexColours prim;
            std::memcpy(&prim, q.bytes, sizeof prim);
            out.push_back(prim);
        }
        return out;
    }

    test_support::TimelineHostState* state = nullptr;
    FxColumnScroll column;
};

TEST_F(FxScrollColumns, RisesUntilItsHoldThenSinksKeepingItsRadius) {
    std::vector<float> heights;
    for (int t = 0; t < 24; ++t) {
        const auto quads = tick();
        ASSERT_EQ(quads.size(), 4u) << t;
        // The camera looks down -z: the height is the top's y over the bottom's.
        heights.push_back(quads[0].v[3].y - quads[0].v[0].y);
        EXPECT_NEAR(std::fabs(quads[0].v[0].x), 3.0f, 1e-4f) << t;  // the radius stays
    }
    EXPECT_NEAR(heights[0], 12.0f, 1e-3f);  // age 1
    EXPECT_NEAR(heights[15], 16 * 12.0f, 1e-3f);
    // Age 17 on: hold x rise over the ticks past the hold, times the life left.
    EXPECT_NEAR(heights[16], 17 * 12.0f / 7 * 7, 1e-3f);
    EXPECT_NEAR(heights[22], 17 * 12.0f / 7 * 1, 1e-3f);
    EXPECT_NEAR(heights[23], 0.0f, 1e-4f);
}

TEST_F(FxScrollColumns, TheTextureScrollsWithAgeAndRunsBottomToTop) {
    tick();
    const auto quads = tick();  // age 2
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].v[0].u, -0.04f);
    EXPECT_FLOAT_EQ(quads[1].v[0].u, -0.04f + 0.25f);
    EXPECT_EQ(quads[0].v[0].v, 0.0f);
    EXPECT_EQ(quads[0].v[2].v, 1.0f);
    EXPECT_EQ(quads[0].v[0].colour.a, 0x60);
    EXPECT_EQ(quads[0].v[3].colour.a, 0x30);
    EXPECT_EQ(quads[0].head.tag & 0x40000000u, 0u);
    column.flags = kFxColumnOnTop;
    EXPECT_NE(tick().at(0).head.tag & 0x40000000u, 0u);
}

}  // namespace

// The strip segment: a full width to each side of the screen line, halo
// quads out to the halo factor, the farther depth kept; two ends on one
// screen point take the quarter-turn angle.
#include <gtest/gtest.h>

#include "port/core/src/game/fxkit/fx_body_arcs.h"

namespace {

void expect_corner(const Vec& v, float x, float y, int corner) {
    EXPECT_NEAR(v.x, x, 1e-4f) << "corner " << corner;
    EXPECT_NEAR(v.y, y, 1e-4f) << "corner " << corner;
    EXPECT_FLOAT_EQ(v.z, -100.0f) << "corner " << corner;
}

TEST(FxStripSegment, CornersLieAFullWidthEitherSideAndTheHaloBeyond) {
    Vec out[12];
    float depth[2] = {5.0f, 7.0f};
    // An upright screen line: the across vector is along -x.
    fx_strip_segment(out, {0.0f, 0.0f, -100.0f}, {0.0f, 10.0f, -100.0f}, depth, 2.0f, 3.0f, 2.0f);
    const float expected[12][2] = {{-2, 0}, {2, 0},  {3, 10}, {-3, 10}, {-4, 0}, {0, 0},
                                   {0, 10}, {-6, 10}, {4, 0}, {0, 0},   {0, 10}, {6, 10}};
    for (int i = 0; i < 12; ++i) expect_corner(out[i], expected[i][0], expected[i][1], i);
    EXPECT_FLOAT_EQ(depth[0], 7.0f);
}

TEST(FxStripSegment, EndsOnOneScreenPointTakeTheQuarterTurn) {
    Vec out[12];
    float depth[2] = {9.0f, 4.0f};
    fx_strip_segment(out, {1.0f, 1.0f, -100.0f}, {1.0f, 1.0f, -100.0f}, depth, 1.0f, 1.0f, 2.0f);
    expect_corner(out[0], 1.0f, 0.0f, 0);
    expect_corner(out[1], 1.0f, 2.0f, 1);
    EXPECT_FLOAT_EQ(depth[0], 9.0f);
}

}  // namespace

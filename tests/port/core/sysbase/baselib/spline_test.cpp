// Spline points of the curved kinds (Bézier, B-spline, cardinal) at the middle of
// a segment and at the end, on points along x.
#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/wobj.h"

namespace {

TEST(SblSpline, CurvedKindsAtTheMiddleAndTheEnd) {
    struct Case {
        const char* name;
        uint8_t type;
        float tension;
        std::vector<float> x;  // the control points' x
        float middle, end;
    };
    const Case cases[] = {
        {"Bezier", 1, 0.0f, {0, 1, 3, 4}, 2.0f, 4.0f},
        {"B-spline", 2, 0.0f, {0, 6, 12, 18}, 9.0f, 12.0f},
        {"cardinal, tension 0", 3, 0.0f, {0, 2, 6, 100}, 4.0f, 6.0f},
        {"cardinal, tension 0.5", 3, 0.5f, {0, 2, 6, 100}, -1.75f, 6.0f},
    };
    for (const Case& c : cases) {
        std::vector<SblVec> points;
        for (float x : c.x) points.push_back({x, 0.0f, 0.0f});
        float seg[2] = {0.0f, 1.0f};
        const SBL_Spline spline{c.type, 2, c.tension, points.data(), 1.0f, seg, nullptr};
        Vec middle{}, end{};
        SBL_SplineGetPoint(&middle, &spline, 0.5f);
        SBL_SplineGetPoint(&end, &spline, 1.0f);
        EXPECT_FLOAT_EQ(middle.x, c.middle) << c.name;
        EXPECT_EQ(middle.y, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(end.x, c.end) << c.name;
    }
}

}  // namespace

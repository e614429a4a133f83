// Spline points of the curved kinds (Bézier, B-spline, cardinal) at the middle of
// a segment and at the end, on points along x; arc length; world objects on paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/wobj.h"
#include "tests/support/core_sbl_descs.h"
#include "tests/support/sbl_heap.h"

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

TEST(SblSpline, ALinearSegmentWhoseEndsCoincideGivesThatPointExactly) {
    // Weighting the ends by (1 - f) and f would drift by a float step here.
    SblVec points[2] = {{3.3f, 123.456f, 0.1f}, {3.3f, 123.456f, 0.1f}};
    float seg[2] = {0.0f, 1.0f};
    const SBL_Spline spline{0, 2, 0.0f, points, 1.0f, seg, nullptr};
    for (const float s : {0.1f, 0.35f, 0.7f}) {
        Vec p{};
        SBL_SplineGetPoint(&p, &spline, s);
        EXPECT_EQ(p.x, 3.3f) << s;
        EXPECT_EQ(p.y, 123.456f) << s;
        EXPECT_EQ(p.z, 0.1f) << s;
    }
}

TEST(SblSpline, CurvedArcLengthFollowsTheSpeedPolynomial) {
    // The Bezier 3t^3 along x: speed 9t^2 (squared 81t^4), length 3; a length
    // fraction x is reached at t = cbrt(x).
    SblVec points[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 0, 0}};
    float seg[2] = {0, 1};
    floatx5 poly = {{81, 0, 0, 0, 0}};
    const SBL_Spline spline{1, 2, 0.0f, points, 3.0f, seg, &poly};
    EXPECT_NEAR(SBL_SplineArcLengthParam(&spline, 0.125f), 0.5f, 1e-4f);
    EXPECT_NEAR(SBL_SplineArcLengthParam(&spline, 0.729f), 0.9f, 1e-4f);
    Vec p{};
    SBL_SplineGetPointAtLength(&spline, 0.125f, &p);
    EXPECT_NEAR(p.x, 0.375f, 1e-3f);
}

// Segment lengths come from the archive: a linear curve whose lengths repeat
// (0 / 0), run backwards or are no numbers, and a length that is no number,
// still give a parameter on the curve, and so a point.
TEST(SblSpline, DamagedSegmentLengthsStillGiveAPointOnTheCurve) {
    SblVec points[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float seg[3];
        float x;
    };
    const Case cases[] = {
        {"lengths that repeat", {0.0f, 0.5f, 0.5f}, 0.75f},
        {"lengths that run backwards", {0.0f, 0.9f, 0.89f}, 0.95f},
        {"a length that is no number", {0.0f, nan, 1.0f}, 0.5f},
        {"a position that is no number", {0.0f, 0.5f, 1.0f}, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float seg[3] = {c.seg[0], c.seg[1], c.seg[2]};
        const SBL_Spline spline{0, 3, 0.0f, points, 1.0f, seg, nullptr};
        const float s = SBL_SplineArcLengthParam(&spline, c.x);
        EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << s;
        Vec p{nan, nan, nan};
        SBL_SplineGetPointAtLength(&spline, c.x, &p);
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 20.0f) << p.x;
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(SblWorldObject, APathPositionIsCarriedIntoWorldSpaceOnce) {
    sbl_test_reset_memory();
    SblVec points[2] = {{0, 0, 0}, {4, 0, 0}};
    float seg[2] = {0, 1};
    SBL_Spline spline{0, 2, 0.0f, points, 4.0f, seg, nullptr};
    SBL_Joint path_desc = sbl_test_joint_desc(JOBJ_PATH_SPLINE, {0, 2, 0});
    path_desc.u.spline = &spline;
    SBL_JObj* path = SBL_JObjLoadJoint(&path_desc);
    SBL_WObj* w = SBL_WObjAlloc();
    w->aobj = SBL_AObjAlloc();
    w->aobj->target = path;
    SBL_ObjAddRef(path);
    struct Case {
        float in, written, x;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 2.0f}, Case{-0.2f, 0.0f, 0.0f}, Case{1.5f, 1.0f, 4.0f}}) {
        float v = c.in;
        sblWObj.apply_track(w, 4, &v);
        EXPECT_EQ(v, c.written);
        for (int read = 0; read < 2; ++read) {
            Vec p{};
            SBL_WObjGetPosition(w, &p);
            EXPECT_FLOAT_EQ(p.x, c.x) << c.in << " read " << read;
            EXPECT_FLOAT_EQ(p.y, 2.0f) << c.in << " read " << read;
        }
    }
    // A component written by a track starts from the carried position.
    float v = 0.5f;
    sblWObj.apply_track(w, 4, &v);
    const float z = 7.0f;
    sblWObj.apply_track(w, 7, const_cast<float*>(&z));
    Vec p{};
    SBL_WObjGetPosition(w, &p);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 7.0f);
    SBL_WObjUnref(w);
    SBL_JObjUnref(path);
    EXPECT_EQ(sblJObj.base.head.nb_exist, 0u);
}

}  // namespace

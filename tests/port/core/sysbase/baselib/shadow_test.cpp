/*
 * Checks shadows from the bounds of their casters to the finished texture. A shadow rect gathers
 * spheres and boxes into a window on the plane through the interest point, and that window sets
 * the projection of the shadow's camera. The camera is aimed from a light, the casters are drawn
 * with it, and the image is copied into a texture whose matrix projects it back onto the scene.
 * The tests take these steps one by one, with numbers that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/shadow.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

class SblShadowTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
};

// The order top, bottom, left, right is also that of the offsets passed to SBL_ShadowRectAddBox
// and of the frustum arguments.
struct Window {
    float top, bottom, left, right;
};

Window window(const SBL_ShadowRect& r) { return {r.top, r.bottom, r.left, r.right}; }

TEST_F(SblShadowTest, RectsCoverTheirSpheresAndBoxes) {
    // The eye is 10 units from the interest point and looks down -z, so the window lies on the
    // plane z = 0.
    const Vec eye{0, 0, 10}, interest{0, 0, 0}, up{0, 1, 0};
    struct Case {
        const char* name;
        int32_t perspective;
        Vec centre;
        float radius;
        Window expected;
    };
    // A line from the eye that touches a sphere of radius 1 at distance 10 has the slope 1 /
    // sqrt(99). Over 10 units it reaches about 1.005, slightly more than the radius.
    const float k = 10.0f / std::sqrt(99.0f);
    // The orthographic rows ignore depth: centre (3, -2) and radius 1 give -1, -3, 2 and 4. The
    // zeros in the last row are a marker for the looser test below, not expected edges.
    const Case cases[] = {
        {"perspective at the interest", 1, {0, 0, 0}, 1.0f, {k, -k, -k, k}},
        {"orthographic at the interest", 0, {0, 0, 0}, 1.0f, {1, -1, -1, 1}},
        {"orthographic off the axis", 0, {3, -2, 5}, 1.0f, {-1, -3, 2, 4}},
        {"perspective halfway, twice as large", 1, {1, 0, 5}, 0.5f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SBL_ShadowRect r;
        SBL_ShadowRectInit(&r, &eye, &interest, &up, c.perspective);
        // A new rect is empty and counts as invalid until something has been added.
        EXPECT_FALSE(SBL_ShadowRectIsValid(&r)) << c.name;
        SBL_ShadowRectAddSphere(&r, &c.centre, c.radius);
        ASSERT_TRUE(SBL_ShadowRectIsValid(&r)) << c.name;
        if (c.expected.top == 0 && c.expected.bottom == 0) {
            // Seen from twice as near, the sphere's centre and size double on the interest plane.
            EXPECT_GT(r.right, 2.0f) << c.name;
            // The centre at x = 1 and depth 5 lands at 1 * 10 / 5 = 2, so the edges must lie on
            // either side of 2.
            EXPECT_LT(r.left, 2.0f) << c.name;
            EXPECT_NEAR(r.top, -r.bottom, 1e-5f) << c.name;
            continue;
        }
        EXPECT_NEAR(r.top, c.expected.top, 1e-5f) << c.name;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-5f) << c.name;
        EXPECT_NEAR(r.left, c.expected.left, 1e-5f) << c.name;
        EXPECT_NEAR(r.right, c.expected.right, 1e-5f) << c.name;
    }

    // Spheres behind the eye or wider than the distance leave the rect empty.
    SBL_ShadowRect r;
    SBL_ShadowRectInit(&r, &eye, &interest, &up, 1);
    const Vec behind{0, 0, 20};
    SBL_ShadowRectAddSphere(&r, &behind, 1.0f);
    const Vec wide{0, 0, 0};
    // With radius 10 the eye is exactly on the sphere's surface, where no cone of tangents exists.
    SBL_ShadowRectAddSphere(&r, &wide, 10.0f);
    EXPECT_FALSE(SBL_ShadowRectIsValid(&r));
    // The edges still hold their starting values, so neither rejected sphere left a trace.
    EXPECT_EQ(r.top, -FLT_MAX);

    // Box offsets are added with their signs; a perspective box scales them by distance / depth.
    SBL_ShadowRectInit(&r, &eye, &interest, &up, 1);
    const Vec p{1, 1, 5};
    // At depth 5 the scale is 10 / 5 = 2: the top is (1 + 1) * 2 = 4 and the bottom (1 - 1) * 2 =
    // 0, and the same holds for right and left.
    SBL_ShadowRectAddBox(&r, &p, 1, -1, -1, 1);
    const Window w = window(r);
    EXPECT_NEAR(w.top, 4.0f, 1e-5f);
    EXPECT_NEAR(w.bottom, 0.0f, 1e-5f);
    EXPECT_NEAR(w.left, 0.0f, 1e-5f);
    EXPECT_NEAR(w.right, 4.0f, 1e-5f);

    // A missing point is reported under the one name both additions give it.
    SBL_EXPECT_PANIC(SBL_ShadowRectAddSphere(&r, nullptr, 1.0f), "assertion \"position\" failed");
    SBL_EXPECT_PANIC(SBL_ShadowRectAddBox(&r, nullptr, 1, -1, -1, 1), "assertion \"position\" failed");
}

TEST_F(SblShadowTest, SizeCastersAndActivation) {
    SBL_Shadow* s = SBL_ShadowAlloc();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture->flags, kShadowTextureFlags);
    EXPECT_EQ(s->scale_t, -0.5f);
    uint16_t w = 0, h = 0;
    // A new shadow reports a default width but has no image until a size is set.
    EXPECT_EQ(SBL_ShadowImage(s, &w, &h), nullptr);
    EXPECT_EQ(w, 256);
    SBL_ShadowSetSize(s, 512, 512);
    const uint8_t* image = SBL_ShadowImage(s, &w, &h);
    ASSERT_NE(image, nullptr);
    // Setting the same size again must keep the buffer, so that pointers to the image stay valid.
    SBL_ShadowSetSize(s, 512, 512);
    EXPECT_EQ(SBL_ShadowImage(s, nullptr, nullptr), image);
    EXPECT_EQ(s->camera->viewport[1], 512.0f);
    EXPECT_EQ(s->camera->scissor[3], 512);

    SBL_ShadowSetActive(s, 1);
    // A second activation must not link the texture again, which could make it its own successor
    // in the list.
    SBL_ShadowSetActive(s, 1);
    EXPECT_EQ(s->attached, 1);
    EXPECT_EQ(s->texture->next, nullptr);  // alone in the materials' shadow list
    SBL_ShadowSetActive(s, 0);
    EXPECT_EQ(s->attached, 0);
    // Active again, so that the removal below takes place while the texture is still in the list.
    SBL_ShadowSetActive(s, 1);

    SBL_JObj* j = SBL_JObjAlloc();
    SBL_ShadowAddCaster(s, j);
    // Adding a caster twice keeps one entry and takes one reference.
    SBL_ShadowAddCaster(s, j);
    EXPECT_EQ(SBL_ShadowCasterCount(s), 1);
    EXPECT_EQ(j->obj.ref_count, 1);
    SBL_ShadowRemove(s);
    // The count leaves out the test's own hold: at 0 the joint is still alive and is released by
    // the unref below.
    EXPECT_EQ(j->obj.ref_count, 0);
    SBL_JObjUnref(j);

    SBL_EXPECT_PANIC(SBL_ShadowSetSize(SBL_ShadowAlloc(), 0, 16), "width > 0");
}

TEST_F(SblShadowTest, AimAndFrustumFollowTheLightAndTheCamera) {
    SBL_Shadow* s = SBL_ShadowAlloc();
    SBL_LightDesc d{};
    SBL_WObjDesc position{};
    // The light's direction (0, 3, 4) has length 5. Scaled to a distance of 100 it is (0, 60, 80),
    // and added to the interest it puts the eye at (10, 60, 80).
    position.pos = {0, 3, 4};
    d.flags = 1 | 0x4;  // infinite
    d.position = &position;
    SBL_LObj* sun = SBL_LObjLoadDescList(&d);
    const Vec target{10, 0, 0};
    SBL_CObjSetInterest(s->camera, &target);
    SBL_ShadowAimFromLight(s, sun, 100.0f);
    Vec eye;
    SBL_CObjGetEyePosition(s->camera, &eye);
    EXPECT_FLOAT_EQ(eye.x, 10.0f);
    EXPECT_FLOAT_EQ(eye.y, 60.0f);
    EXPECT_FLOAT_EQ(eye.z, 80.0f);

    s->camera->projection_type = SBL_PROJ_FRUSTUM;
    SBL_CObjSetNear(s->camera, 10.0f);
    // The window is given on the interest plane, 100 away, while a frustum is set on the near
    // plane at 10. The edges shrink to a tenth: 50 becomes 5 and 20 becomes 2.
    SBL_ShadowSetFrustum(s, 50, -50, -20, 20);
    EXPECT_FLOAT_EQ(s->camera->projection[0], 5.0f);
    EXPECT_FLOAT_EQ(s->camera->projection[3], 2.0f);
    s->camera->projection_type = SBL_PROJ_ORTHO;
    // Parallel rays need no such scaling, so the orthographic window is taken as it is.
    SBL_ShadowSetFrustum(s, 50, -50, -20, 20);
    EXPECT_FLOAT_EQ(s->camera->projection[0], 50.0f);
    // A camera without a projection kind is refused, reported from this library's own file.
    s->camera->projection_type = 0;
    SBL_EXPECT_PANIC(SBL_ShadowSetFrustum(s, 50, -50, -20, 20),
                     "assertion \"0\" failedPANIC in \"port/core/src/sysbase/baselib/shadow.cpp\"");
    SBL_LObjRemoveAll(sun);
    SBL_ShadowRemove(s);
}

TEST_F(SblShadowTest, RenderingDrawsTheWhiteQuadAndCopiesTheImage) {
    SBL_Shadow* s = SBL_ShadowAlloc();
    SBL_ShadowSetSize(s, 64, 32);
    s->camera->projection_type = SBL_PROJ_ORTHO;
    SBL_CObjSetProjectionOrtho(s->camera, 8, -8, -8, 8);
    SBL_CObjSetNear(s->camera, 1.0f);
    const Vec eye{0, 0, 10}, interest{0, 0, 0};
    SBL_CObjSetEyePosition(s->camera, &eye);
    SBL_CObjSetInterest(s->camera, &interest);
    SblGxLog log;
    SBL_ShadowRender(s);  // no casters: nothing at all
    EXPECT_TRUE(log.lines().empty());

    SBL_JObj* j = SBL_JObjAlloc();
    // A caster without shapes is enough to make the render run, and adds no matrix load of its
    // own.
    SBL_ShadowAddCaster(s, j);
    SBL_ShadowSetCopyArea(s);
    const uint32_t matrix_loads = SBL_PerfMtxLoads();
    SBL_ShadowRender(s);
    EXPECT_EQ(SBL_PerfMtxLoads(), matrix_loads + 1);  // the background quad's; the caster has no shapes
    SBL_ShadowCopyTexture(s);
    const std::vector<std::string> wanted = {
        "GXSetTexCopySrc 0 0 64 32",
        "GXSetTexCopyDst 64 32 fmt 32 mip 0",
        "GXLoadPosMtxImm id 0  [1 0 0 0 | 0 1 0 0 | 0 0 1 0]",
        "GXSetCurrentMtx 0",
        "GXSetVtxDesc attr 9 type 1",
        "GXSetVtxAttrFmt fmt 0 attr 9 cnt 1 type 4 frac 0",
    };
    // The lines are looked up one at a time, so their presence is checked but not their order.
    for (const std::string& line : wanted) {
        EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), line), log.lines().end()) << line;
    }
    const std::vector<std::string> copies = log.starting_with("GXCopyTex dest ");
    ASSERT_EQ(copies.size(), 1u);
    // The copy also clears the frame buffer behind it, so the shadow image does not stay in what
    // is drawn next.
    EXPECT_NE(copies[0].find(" clear 1"), std::string::npos);
    // The projection maps the interest, at the window's centre, to the texture's centre.
    const float (*m)[4] = s->texture->mtx;
    // The interest is the origin, so only the matrix's last column contributes. The texture
    // coordinates are projective and have to be divided by q.
    const float q = m[2][0] * 0 + m[2][1] * 0 + m[2][2] * 0 + m[2][3];
    EXPECT_FLOAT_EQ((m[0][3]) / q, 0.5f);
    EXPECT_FLOAT_EQ((m[1][3]) / q, 0.5f);
    SBL_ShadowRemove(s);
}

}  // namespace

/*
 * Checks the math helpers against known values: table sine, reciprocal square root, vectors,
 * matrices, view transforms, planes, the random generator and float truncation. Results that must
 * match exactly are compared as bit patterns, and the rest within a tolerance. Most tests stand
 * alone, but the random generator keeps module-wide state behind a pointer that can be redirected,
 * so its test seeds before each draw it checks and restores the pointer at the end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "game/sbl/mtx.h"

namespace {

// Comparing bits tells 0.0 from -0.0 and lets a NaN be checked, neither of which a plain float
// comparison can do.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(SblMathTest, Sin16FollowsTheQuarterTable) {
    // A full turn is 0x10000 and table entries lie 16 units apart: angle 0x10 is entry 1, and
    // 0x2000 is entry 512, the sine of 45 degrees.
    const float* t = sbl_sin_table();
    EXPECT_EQ(bits(t[1]), 0x3ac90fd5u);
    EXPECT_EQ(bits(t[512]), 0x3f3504f3u);
    struct Case {
        int32_t angle;
        uint32_t expected_bits;
    };
    // 0x18 falls halfway between entries 1 and 2 and is interpolated. 0x6000 is mirrored back to
    // 0x2000, and negative angles flip the sign. Half a turn must give positive zero, since the
    // bits are compared.
    const Case cases[] = {
        {0, 0x00000000},       {0x4000, 0x3f800000}, {0x8000, 0x00000000},  {0xC000, 0xbf800000},
        {-0x4000, 0xbf800000}, {0x2000, 0x3f3504f3}, {0x10, 0x3ac90fd5},    {0x18, 0x3b16cbd8},
        {0x6000, 0x3f3504f3},  {-0x10, 0xbac90fd5},  {0x12345 - 0x10000, bits(sin16(0x2345))},
    };
    for (const Case& c : cases) EXPECT_EQ(bits(sin16(c.angle)), c.expected_bits) << std::hex << c.angle;
}

// For 25 the new exponent field is 2041 >> 1 = 1020, a factor of 2^-3. The table's 1.5999 times
// 0.125 gives the 0.19998 expected below.
TEST(SblMathTest, ReciprocalSquareRootEstimateAndRefinement) {
    // 25 = 1.5625 * 2^4: row 25, no slope step, exponent (3068 - 1027) >> 1.
    EXPECT_EQ(sbl_rsqrt_estimate(25.0), 0.19998931884765625);
    // The refined result is exactly the float nearest 0.2, where the estimate alone was still off
    // in the fifth decimal.
    EXPECT_EQ(bits(sbl_rsqrt(25.0f)), 0x3e4ccccdu);
    EXPECT_EQ(sbl_rsqrt_estimate(INFINITY), 0.0);
    EXPECT_TRUE(std::isinf(sbl_rsqrt_estimate(0.0)));
    // A NaN never equals itself, so the exact quiet NaN for negative input is checked through its
    // bits.
    EXPECT_EQ(std::bit_cast<uint64_t>(sbl_rsqrt_estimate(-1.0)), 0x7FF8000000000000ull);
    EXPECT_TRUE(std::isnan(sbl_rsqrt_estimate(NAN)));
    // The estimate is good to 1/4096 over both exponent parities and the whole mantissa.
    for (double x = 0.001; x < 5000.0; x *= 1.0137) {
        // Multiplying by the true root makes the error relative, so one tolerance serves tiny and
        // large inputs alike.
        const double r = sbl_rsqrt_estimate(x);
        EXPECT_NEAR(r * std::sqrt(x), 1.0, 1.0 / 4096) << x;
    }
}

TEST(SblMathTest, Magnitudes) {
    const Vec v = {3, 4, 0};
    EXPECT_EQ(bits(vec_mag(&v)), 0x40a00000u);
    const Vec zero = {0, 0, 0};
    // Length zero is well defined here, but normalising a zero vector below gives NaN in both
    // variants. Callers have to rule that input out themselves.
    EXPECT_EQ(vec_mag(&zero), 0.0f);
    EXPECT_EQ(vec_distance(&v, &v), 0.0f);
    Vec n;
    vec_normalize(&zero, &n);
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
    vec_normalize_exact(&zero, &n);
    EXPECT_TRUE(std::isnan(n.x));
    vec_normalize(&v, &n);
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.y, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(vec_length_exact(&v), 5.0f);
    const Vec o = {1, 1, 1};
    // The differences are 2, 3 and -1, so the squared distance is 14; no root is taken.
    EXPECT_FLOAT_EQ(point_distance_sq(&v, &o), 4 + 9 + 1);
    Vec c;
    const Vec x = {1, 0, 0}, y = {0, 1, 0};
    vec_cross(&x, &y, &c);
    EXPECT_EQ(c.z, 1.0f);
}

// From seed 1 the state becomes 2745024, and the draw is its upper half: 2745024 >> 16 = 41. The
// range and float forms are both scaled from that same 41.
TEST(SblMathTest, RandomGenerator) {
    uint32_t* own = SBL_RandStatePtr();
    EXPECT_EQ(own, &SBL_RandState);
    SBL_RandState = 1;
    EXPECT_EQ(SBL_Rand(), 41u);
    EXPECT_EQ(SBL_RandState, 2745024u);
    // A draw advances the state, so the seed is set again before the next one to keep 41 as the
    // raw value.
    SBL_RandState = 1;
    // 10 * 41 / 65536 truncates to 0; a limit of 32768 gives 20 in the same way.
    EXPECT_EQ(SBL_Randi(10), 0);
    SBL_RandState = 1;
    EXPECT_EQ(SBL_Randf(), 41.0f / 65536.0f);
    SBL_RandState = 1;
    EXPECT_EQ(SBL_Randi(32768), (32768 * 41) / 65536);

    uint32_t words[3] = {0, 1, 0};
    uint32_t* other = &words[1];
    // From here on draws advance the word in the array and leave SBL_RandState alone.
    SBL_RandSetStatePtr(other);
    SBL_Rand();
    EXPECT_EQ(*other, 2745024u);
    SBL_RandDetachState(&words[2], &words[3]);  // elsewhere: kept
    EXPECT_EQ(SBL_RandStatePtr(), other);
    // The range is half open: words[1] lies inside [1, 2) but was outside [2, 3). Detaching falls
    // back to the module's own state; without it the generator would go on pointing into this
    // array after the test returns.
    SBL_RandDetachState(&words[1], &words[2]);
    EXPECT_EQ(SBL_RandStatePtr(), &SBL_RandState);
}

TEST(SblMathTest, EulerAndSrt) {
    Mtx m;
    // A quarter turn about z, which carries the x axis onto the y axis.
    const Vec r = {0, 0, 1.5707964f};
    mtx_euler_rotation(m, &r);
    Vec p = {1, 0, 0}, out;
    mtx_rotate_vec(m, &p, &out);
    EXPECT_NEAR(out.x, 0, 1e-6f);
    EXPECT_NEAR(out.y, 1, 1e-6f);
    // Scale first, then rotation, then translation.
    const Vec s = {2, 2, 2}, t = {10, 0, 0};
    mtx_srt(m, &s, &r, &t);
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0). Translating
    // before rotating would end somewhere else.
    mtx_mult_vec(m, &p, &out);
    EXPECT_NEAR(out.x, 10, 1e-5f);
    EXPECT_NEAR(out.y, 2, 1e-5f);
    Vec points[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-1, -2, -3}};
    Vec many[5];
    mtx_mult_vec_array(m, points, many, 5);
    for (int i = 0; i < 5; ++i) {
        mtx_mult_vec(m, &points[i], &out);
        // The array form must agree with the single form to the last bit, not just closely.
        EXPECT_EQ(bits(many[i].x), bits(out.x));
        EXPECT_EQ(bits(many[i].z), bits(out.z));
    }
    // vec_to_euler turns the forward axis (0, 0, 1) onto the direction.
    const Vec d = {1, 1, 0};
    // The direction is not of unit length, yet the result below is, so its length does not leak
    // into the matrix.
    mtx_from_direction(&d, m);
    const Vec forward = {0, 0, 1};
    mtx_rotate_vec(m, &forward, &out);
    EXPECT_NEAR(out.x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(out.y, 0.70710677f, 1e-5f);
    EXPECT_NEAR(out.z, 0, 1e-5f);
}

TEST(SblMathTest, Atan2Safe) {
    EXPECT_EQ(atan2_safe(-1, 0), -1.5707964f);
    // With x at zero the result is a quarter turn signed by y, and y = 0 counts as positive.
    // std::atan2 would give 0 here.
    EXPECT_EQ(atan2_safe(0, 0), 1.5707964f);
    EXPECT_EQ(atan2_safe(1, 1), std::atan2(1.0f, 1.0f));
}

TEST(SblMathTest, ViewTransforms) {
    Mtx identity;
    MtxSetIdentity(identity);
    Vec out;
    float depth = 0;
    // The view looks down negative z, so depth is -z. The nearest accepted depth is 0.1 itself,
    // and 0.09 is rejected.
    const Vec front = {0, 0, -0.1f}, close = {0, 0, -0.09f};
    EXPECT_TRUE(point_view_transform(&front, identity, &out, &depth));
    EXPECT_EQ(depth, 0.1f);
    // The depth output is optional. point_view_depth, by contrast, applies no near limit.
    EXPECT_FALSE(point_view_transform(&close, identity, &out, nullptr));
    EXPECT_FLOAT_EQ(point_view_depth(identity, &close), 0.09f);

    // A prim of two vertices (count bits 1) with layout 0x99: two positions in a row.
    struct {
        uint32_t tag = 1u << 8;
        uint32_t link = 0;
        uint64_t program = 0x99;
        float body[6] = {};
    } prim;
    Mtx shift;
    MtxTranslation(shift, 1, 0, -10);
    const Vec positions[2] = {{0, 0, 0}, {0, 0, -2}};
    // The shift puts the vertices at (1, 0, -10) and (1, 0, -12). The depth is their mean, 11, and
    // the positions fill the body's six floats in order.
    EXPECT_TRUE(prim_view_transform(positions, shift, &prim, &depth));
    EXPECT_EQ(depth, 11.0f);
    EXPECT_EQ(prim.body[0], 1.0f);
    EXPECT_EQ(prim.body[5], -12.0f);
    // A colour word first (11) shifts the positions by one word.
    prim.program = 0x9B;
    // Count bits 0 mean one vertex, so the depth is 10 from the first position alone.
    prim.tag = 0;
    EXPECT_TRUE(prim_view_transform(positions, shift, &prim, &depth));
    EXPECT_EQ(prim.body[1], 1.0f);
    EXPECT_EQ(depth, 10.0f);
}

TEST(SblMathTest, PlanesAndSegments) {
    SblPlane plane;
    const Vec a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
    EXPECT_FLOAT_EQ(plane_from_points(&a, &b, &c, &plane), 1.0f);
    const Vec above = {3, 4, 5};
    // The absolute value is taken because the side the normal points to is not fixed by this test.
    EXPECT_FLOAT_EQ(std::fabs(plane_point_distance(&plane, &above)), 5.0f);
    Vec hit;
    const Vec p1 = {0, 0, 1}, p2 = {1, 1, 1};
    EXPECT_FALSE(plane_intersect_line(&plane, &p1, &p2, &hit));  // parallel
    const Vec p3 = {2, 2, 3};
    // The line is not limited to its two points: from (0, 0, 1) along (2, 2, 2), z = 0 is reached
    // half a step backwards, at (-1, -1, 0).
    ASSERT_TRUE(plane_intersect_line(&plane, &p1, &p3, &hit));
    EXPECT_NEAR(hit.z, 0, 1e-6f);
    EXPECT_NEAR(hit.x, -1, 1e-6f);

    struct Case {
        Vec a1, a2, b1, b2;
        bool crosses;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},   // meeting at their ends
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false},  // beyond a's end
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},   // parallel
    };
    for (const Case& k : cases) EXPECT_EQ(segment_intersect_2d(&k.a1, &k.a2, &k.b1, &k.b2, &hit), k.crosses);

    Vec centre;
    // A count of zero is refused, so the null point array is acceptable here; otherwise the mean
    // would divide by zero.
    EXPECT_FALSE(points_centroid(0, nullptr, &centre));
    const Vec pts[2] = {{0, 0, 0}, {2, 4, 6}};
    EXPECT_TRUE(points_centroid(2, pts, &centre));
    EXPECT_EQ(centre.y, 2.0f);
}

}  // namespace

namespace {

// Values from curves and archives can be anything a float holds.
TEST(SblTruncInt, TruncatesTowardZeroAndSaturatesLikeTheConsole) {
    struct Case {
        double in;
        int32_t out;
    };
    // Converting a float that does not fit an int32 is undefined in C++, so the helper settles
    // these cases itself: NaN gives 0, and values out of range stop at the nearest limit.
    const Case cases[] = {{382.5, 382},         {-1.7, -1},        {std::nan(""), 0},
                          {1e20, INT32_MAX},    {-1e20, INT32_MIN}, {2147483647.5, INT32_MAX},
                          {-2147483648.0, INT32_MIN}, {HUGE_VAL, INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(sbl_trunc_int(c.in), c.out) << c.in;
}

}  // namespace

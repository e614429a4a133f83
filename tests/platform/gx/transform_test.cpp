/*
 * Checks the matrix library, the matrix, projection and viewport loads, and the projection of a
 * point to the screen. The matrix tests compare results with hand-worked values, mostly within a
 * small tolerance because of trigonometry and rounding. The load tests use the fixture to capture
 * the emitted bytes and check the header, the length and the address as well as the floats.
 * Matrices are row-major with the translation in the fourth column, and the same Mtx is passed
 * from the library to the loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gx_fixture.h"

using namespace gx_test;

namespace {

void expect_matrix_near(const Mtx actual, const float (&expected)[3][4]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[r][c], expected[r][c], 1e-5f) << r << "," << c;
    }
}

TEST(MatrixTest, InverseRefusesASingularMatrixAndUndoesARegularOne) {
    // The zero row makes the determinant 0. The output is filled with a pattern first, to show
    // that a refused inversion leaves it untouched.
    Mtx singular = {{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}};
    Mtx out;
    std::memset(out, 0x5A, sizeof out);
    Mtx untouched;
    std::memcpy(untouched, out, sizeof out);
    EXPECT_EQ(MtxInvert34(singular, out), 0);
    EXPECT_EQ(std::memcmp(out, untouched, sizeof out), 0);
    EXPECT_EQ(MtxInvertTranspose34(singular, out), 0);

    // A NaN determinant does not compare equal to zero, so this is not refused: the call returns 1
    // and NaN spreads into the result.
    Mtx nan = {{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(MtxInvert34(nan, out), 1);
    EXPECT_TRUE(std::isnan(out[0][0]));

    Mtx m, inverse, product;
    MtxRotateAxisRad(m, 'y', 0.7f);
    MtxScaleApply(m, m, 2, 3, 4);
    MtxTranslateApply(m, m, 5, -6, 7);
    ASSERT_EQ(MtxInvert34(m, inverse), 1);
    MtxConcat34(m, inverse, product);
    expect_matrix_near(product, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});

    Mtx inverse_transpose, transposed_inverse;
    // The inverse transpose is meant for directions, so its fourth column is expected to be zero
    // instead of a translation.
    ASSERT_EQ(MtxInvertTranspose34(m, inverse_transpose), 1);
    MtxTranspose34(inverse, transposed_inverse);
    expect_matrix_near(inverse_transpose,
                       {{transposed_inverse[0][0], transposed_inverse[0][1], transposed_inverse[0][2], 0},
                        {transposed_inverse[1][0], transposed_inverse[1][1], transposed_inverse[1][2], 0},
                        {transposed_inverse[2][0], transposed_inverse[2][1], transposed_inverse[2][2], 0}});
}

TEST(MatrixTest, ConcatIntoAnInputGivesTheSameResult) {
    Mtx a, b, separate;
    MtxRotateAxisTrig(a, 'Z', 0.6f, 0.8f);
    a[0][3] = 1;
    MtxTranslation(b, 2, 3, 4);
    MtxConcat34(a, b, separate);
    // The output is also the left operand. Writing results straight into it would change entries
    // still to be read, so the exact comparison guards the use of a temporary.
    MtxConcat34(a, b, a);
    EXPECT_EQ(std::memcmp(a, separate, sizeof a), 0);
    // The order is a times b: b's translation is rotated by a, then a's own is added, giving 0.8 *
    // 2 - 0.6 * 3 + 1 = 0.8 in the first row.
    expect_matrix_near(separate, {{0.8f, -0.6f, 0, 0.8f * 2 - 0.6f * 3 + 1},
                                  {0.6f, 0.8f, 0, 0.6f * 2 + 0.8f * 3},
                                  {0, 0, 1, 4}});
}

TEST(MatrixTest, RotationsReflectionsAndCameras) {
    Mtx m;
    MtxScaling(m, 2, 2, 2);
    Mtx before;
    std::memcpy(before, m, sizeof m);
    // An unknown axis letter leaves the matrix as it was. The axis is accepted in either case, 'Z'
    // above and 'x' below; sine comes before cosine.
    MtxRotateAxisTrig(m, 'q', 1, 0);
    EXPECT_EQ(std::memcmp(m, before, sizeof m), 0);

    MtxRotateAxisTrig(m, 'x', 1, 0);
    expect_matrix_near(m, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}});

    const Vec axis = {0, 0, 5};  // normalised before use
    MtxRotateVectorRad(m, &axis, 1.5707964f);
    expect_matrix_near(m, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}});

    const Quaternion quarter_turn_z = {0, 0, 0.70710678f, 0.70710678f};
    MtxFromQuat(m, &quarter_turn_z);
    expect_matrix_near(m, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}});

    // The plane is y = 2, so y maps to 4 - y: a point at 1 lands at 3.
    const Vec point = {0, 2, 0}, normal = {0, 1, 0};
    MtxReflection(m, &point, &normal);
    expect_matrix_near(m, {{1, 0, 0, 0}, {0, -1, 0, 4}, {0, 0, 1, 0}});

    // The view looks down negative z, so a target 10 units ahead of the eye ends up at z = -10.
    const Vec eye = {0, 0, 10}, up = {0, 1, 0}, target = {0, 0, 0};
    MtxCameraLookAt(m, &eye, &up, &target);
    expect_matrix_near(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}});

    float columns[12];
    Mtx t;
    MtxTranslation(t, 7, 8, 9);
    // Twelve floats, four columns of three, which puts the translation at indices 9 to 11.
    MtxToColumnMajor43(t, columns);
    EXPECT_EQ(columns[9], 7);
    EXPECT_EQ(columns[10], 8);
    EXPECT_EQ(columns[0], 1);
}

TEST(MatrixTest, ProjectionsFollowTheirFormulas) {
    Mtx44 p;
    // Arguments run top, bottom, left, right, near, far. Depth maps to -1 at the near plane and 0
    // at the far one: at z = -1, 0.01 - 1.01 = -1 over w = 1; at z = -101, 1.01 - 1.01 = 0.
    Mtx44Frustum(p, 1, -1, -2, 2, 1, 101);
    EXPECT_FLOAT_EQ(p[0][0], 0.5f);
    EXPECT_FLOAT_EQ(p[1][1], 1.0f);
    EXPECT_FLOAT_EQ(p[2][2], -0.01f);
    EXPECT_FLOAT_EQ(p[2][3], -1.01f);
    EXPECT_FLOAT_EQ(p[3][2], -1.0f);
    Mtx44Ortho(p, 240, -240, -320, 320, 0, 10);
    EXPECT_FLOAT_EQ(p[0][0], 2.0f / 640);
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    EXPECT_FLOAT_EQ(p[3][3], 1.0f);
    Mtx m;
    // The cotangent of half of 90 degrees is 1, so the first entry is 1 / 2 * 0.5 = 0.25. The
    // offsets sit negated in the third column, since the divisor is -z; the orthographic form
    // below has no such divide and keeps them in the fourth column.
    MtxLightPerspective(m, 90, 2, 0.5f, -0.5f, 0.5f, 0.5f);
    expect_matrix_near(m, {{0.25f, 0, -0.5f, 0}, {0, -0.5f, -0.5f, 0}, {0, 0, -1, 0}});
    MtxLightOrtho(m, 1, -1, -1, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    expect_matrix_near(m, {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}});
    MtxLightFrustum(m, 1, -1, -1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    expect_matrix_near(m, {{0.5f, 0, -0.5f, 0}, {0, 0.5f, -0.5f, 0}, {0, 0, -1, 0}});
}

TEST_F(GxTest, MatrixLoadsWriteTheirWordsAtTheirAddresses) {
    Mtx m;
    MtxTranslation(m, 1, 2, 3);
    const Bytes pos = capture([&] { GXLoadPosMtxImm(m, 3); });
    ASSERT_EQ(pos.size(), 5u + 48);
    // The header holds the word count minus one, 12 - 1 = 0x0B, and the address 3 * 4 = 0x0C. Byte
    // 17 is 5 header bytes plus three floats, so m[0][3].
    EXPECT_EQ(Bytes(pos.begin(), pos.begin() + 5), (Bytes{0x10, 0x00, 0x0B, 0x00, 0x0C}));
    EXPECT_EQ(Bytes(pos.begin() + 17, pos.begin() + 21), be32(float_bits(1)));

    const Bytes nrm = capture([&] { GXLoadNrmMtxImm(m, 3); });
    EXPECT_EQ(nrm.size(), 5u + 36);
    // Normal matrices are sent as 3x3 and start at 0x400 with three words per row: 0x400 + 3 * 3 =
    // 0x409.
    EXPECT_EQ(Bytes(nrm.begin(), nrm.begin() + 5), (Bytes{0x10, 0x00, 0x08, 0x04, 0x09}));

    // After the index 7 comes the length minus one in the top four bits, 11, over the address 6 *
    // 4 = 0x18.
    EXPECT_EQ(capture([] { GXLoadPosMtxIndexed(7, 6); }), (Bytes{0x20, 0x00, 0x07, 0xB0, 0x18}));

    // Ids from 64 up address a separate area at 0x500, and type 1 sends two rows, 8 floats. Id 30
    // below stays in the common area at 30 * 4 = 0x78.
    const Bytes tex = capture([&] { GXLoadTexMtxImm(&m[0][0], 64, 1); });
    EXPECT_EQ(tex.size(), 5u + 32);
    EXPECT_EQ(Bytes(tex.begin(), tex.begin() + 5), (Bytes{0x10, 0x00, 0x07, 0x05, 0x00}));
    const Bytes tex30 = capture([&] { GXLoadTexMtxImm(&m[0][0], 30, 0); });
    EXPECT_EQ(Bytes(tex30.begin(), tex30.begin() + 5), (Bytes{0x10, 0x00, 0x0B, 0x00, 0x78}));

    const Bytes current = capture([] { GXSetCurrentMtx(9); });
    // The index has to reach two units, so the same word goes out as a CP register and as an XF
    // register.
    EXPECT_EQ(state().matrix_index_a & 0x3F, 9u);
    EXPECT_EQ(current, concat({cp(0x30, state().matrix_index_a), xf(0x1018, {state().matrix_index_a})}));
}

TEST_F(GxTest, ProjectionKeepsTypeAndTakesColumnsByType) {
    Mtx44 p;
    // Each entry equals its own index, so the expected floats name the entries taken. Type 1 takes
    // the fourth column (3 and 7); type 2 takes the third (2 and 6) and is sent on as 2.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) p[r][c] = float(r * 4 + c);
    }
    const Bytes perspective = capture([&] { GXSetProjection(p, 2); });
    EXPECT_EQ(state().projection_type, 2u);
    EXPECT_EQ(perspective, xf(0x1020, {float_bits(0), float_bits(2), float_bits(5), float_bits(6),
                                       float_bits(10), float_bits(11), 2}));
    const Bytes ortho = capture([&] { GXSetProjection(p, 1); });
    EXPECT_EQ(ortho, xf(0x1020, {float_bits(0), float_bits(3), float_bits(5), float_bits(7),
                                 float_bits(10), float_bits(11), 1}));
    // A first value of 0.5 counts as non-zero and gives type 1, where truncation to an integer
    // would give 0.
    const float vector[7] = {0.5f, 1, 2, 3, 4, 5, 6};
    const Bytes from_vector = capture([&] { GXSetProjectionFromVector(vector); });
    EXPECT_EQ(from_vector, xf(0x1020, {float_bits(1), float_bits(2), float_bits(3), float_bits(4),
                                       float_bits(5), float_bits(6), 1}));
}

TEST_F(GxTest, ViewportWritesTheTransformUnitsForm) {
    const Bytes viewport = capture([] { GXSetViewport(0, 0, 640, 480, 0, 1); });
    // Half sizes come first, with y negated, then the centre moved by 340: 320 + 340 = 660 and 240
    // + 340 = 580. Depth is scaled to 24 bits.
    EXPECT_EQ(viewport, xf(0x101A, {float_bits(320), float_bits(-240), float_bits(16777215),
                                    float_bits(660), float_bits(580), float_bits(16777215)}));
    // Field 0 moves the origin up by half a line, 20 - 0.5 = 19.5.
    GXSetViewportForField(10, 20, 100, 50, 0, 1, 0);
    float v[6];
    GXQueryViewport(v);
    EXPECT_EQ(v[1], 19.5f);
    EXPECT_EQ(v[0], 10.0f);
}

TEST(TransformTest, ProjectPointMapsThroughModelviewProjectionAndViewport) {
    Mtx identity;
    MtxSetIdentity(identity);
    const float ortho[7] = {1, 1, 0, 1, 0, -0.5f, 0.5f};
    const float viewport[6] = {0, 0, 640, 480, 0, 1};
    float sx, sy, sz;
    // A non-zero first projection value selects the orthographic path, without a divide. Depth is
    // -1 * -0.5 + 0.5 = 1, then 1 * (1 - 0) + 1 = 2 through the viewport's range.
    GXProjectPoint(0.5f, -0.5f, -1, identity, ortho, viewport, &sx, &sy, &sz);
    EXPECT_FLOAT_EQ(sx, 480);
    EXPECT_FLOAT_EQ(sy, 360);
    EXPECT_FLOAT_EQ(sz, 2);
    const float perspective[7] = {0, 1, 0, 1, 0, -1, -2};
    // Here x and y are divided by -z = 2, which halves the offset from the centre.
    GXProjectPoint(1, 1, -2, identity, perspective, viewport, &sx, &sy, &sz);
    EXPECT_FLOAT_EQ(sx, 320 + 320 * 0.5f);
    EXPECT_FLOAT_EQ(sy, 240 - 240 * 0.5f);
}

}  // namespace

// Matrix blending against values worked out here, and the stream patching and
// restores of a paired tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"

namespace {

// Builds small matrices and recorded streams by hand, runs them through classification, blending
// and stream patching, and compares the results with values computed in place.
// framegen_classify_motion fills a FramegenBlend and reports a jump; framegen_blend_matrix then
// works from that blend and the later matrix. The stream tests record two ticks that share their
// draw and differ in one matrix, so the ticks pair and that matrix is what moves. Their streams
// are static, so each is reset before it is recorded.
TEST(Blend, ValuesOutOfRangeOrNotANumberAreNotBlended) {
    float a[12], b[12], out[12];
    fgtest_matrix(a, 0, 0, 0, 1, 1, 1, 0, 0, 10);
    fgtest_matrix(b, 0, 0, 0.1, 1, 1, 1, 0, 0, 10);
    for (float bad : {1e30f, -2e31f, NAN}) {
        // One entry of the rotation part is spoiled at a time. 1e30 and -2e31 are finite, so a
        // check for NaN and infinity alone would let them through.
        b[5] = bad;
        FramegenBlend blend{};
        // Starts at 1 so that the check below shows the call clearing it: an unusable value is
        // refused without counting as a jump.
        int jumped = 1;
        EXPECT_EQ(framegen_classify_motion(&blend, FramegenKind::Position, a, b, 12, &jumped), 0) << bad;
        EXPECT_EQ(jumped, 0);
        EXPECT_EQ(blend.mode, BlendMode::None);
    }
    ASSERT_EQ(framegen_test_blend(a, a, 12, 0.5f, out), 1);
}

TEST(Blend, ProjectionsBlendLinearlyUnlessTheirTypeOrScaleJumps) {
    // The seventh entry is the projection type. Against these values 1.2 to 1.25 is a change of
    // about 4 percent and blends, while 1.2 to 0.6 halves the scale and is a jump.
    const float p0[7] = {1.2f, 0, 1.6f, 0, -1, -2, 0};
    struct Case {
        const char* name;
        float change[7];
        int blended, jumped;
    } cases[] = {
        {"a small zoom", {1.25f, 0, 1.65f, 0, -1, -2, 0}, 1, 0},
        {"another projection type", {1.2f, 0, 1.6f, 0, -1, -2, 1}, 0, 1},
        {"a zoom of half", {0.6f, 0, 1.6f, 0, -1, -2, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramegenBlend blend{};
        int jumped = 0;
        EXPECT_EQ(framegen_classify_motion(&blend, FramegenKind::Projection, p0, c.change, 7, &jumped), c.blended);
        EXPECT_EQ(jumped, c.jumped);
        if (c.blended) {
            float out[7];
            // p0 is not passed, so what is needed of the earlier projection has to come from the
            // blend. For the small zoom, entry 0 must be (1.2 + 1.25) / 2 = 1.225.
            framegen_blend_matrix(blend, c.change, 7, 0.5f, out, nullptr);
            EXPECT_NEAR(out[0], (p0[0] + c.change[0]) / 2, 1e-6);
            EXPECT_EQ(out[6], 0.0f);
        }
    }
}

// Two ticks of one object moving, paired; the later tick's stream patched at
// one half and then restored.
TEST(Blend, PatchingAtAHalfWritesTheMidpointAndAlphaOneGivesTheStreamBack) {
    static fgtest_stream a, b;
    float m0[12], m1[12];
    fgtest_matrix(m0, 0, 0, 0, 1, 1, 1, 0, 0, -50);
    fgtest_matrix(m1, 0, 0, 0.2, 1, 1, 1, 2, 0, -50);
    fgtest_stream_reset(&a);
    fgtest_stream_position_matrix(&a, 0, m0);
    fgtest_stream_draw(&a, 7, 3);
    fgtest_stream_reset(&b);
    fgtest_stream_position_matrix(&b, 0, m1);
    fgtest_stream_draw(&b, 7, 3);
    FramegenTick prev, cur;
    // The ticks hold copies, so b.bytes stays as recorded and can serve as the reference for the
    // last comparison.
    prev.stream.assign(a.bytes, a.bytes + a.count);
    cur.stream.assign(b.bytes, b.bytes + b.count);
    prev.recorded_length = prev.replay_length = a.count;
    cur.recorded_length = cur.replay_length = b.count;
    ASSERT_EQ(framegen_walk_stream(&prev, prev.stream.data(), a.count), 1);
    ASSERT_EQ(framegen_walk_stream(&cur, cur.stream.data(), b.count), 1);
    prev.complete = 1;
    framegen_build_runs(&prev);
    framegen_mark_not_interpolated(&prev);
    framegen_pair_ticks(&cur, &prev);
    ASSERT_EQ(cur.blend_list.size(), 1u);
    framegen_append_restores(&cur);
    // A matrix load is 5 command bytes and twelve 4-byte floats, 5 + 48 = 53. The matrix offset
    // points at the floats, hence the - 5 below to reach the start of the command.
    EXPECT_EQ(cur.replay_length, b.count + 53u) << "one restore of the blended slot";
    // Compared before any patching, while the slot still holds its recorded values; once the
    // matrix is blended in place the two would differ.
    EXPECT_EQ(std::memcmp(cur.stream.data() + b.count, cur.stream.data() + cur.matrices[0].offset - 5, 53), 0);

    bool blended = false;
    EXPECT_EQ(framegen_write_blended(&cur, true, 0.5f, &blended), 1u);
    EXPECT_TRUE(blended);
    // The patched values are big-endian floats. Byte 12 is the fourth one, the end of the first
    // row, and must lie half way from 0 to 2.
    const uint8_t* v = cur.stream.data() + cur.matrices[0].offset;
    EXPECT_NEAR(platform::load_be_f32(v + 12), 1.0f, 1e-5) << "translation x half way";
    float half[12];
    // Built from the halved angle and translation, not by averaging m0 and m1 entry by entry: the
    // mean of two rotation matrices is in general no rotation.
    fgtest_matrix(half, 0, 0, 0.1, 1, 1, 1, 1, 0, -50);
    EXPECT_NEAR(platform::load_be_f32(v), half[0], 1e-5) << "rotation half way";
    // This writes over the stream already patched at one half. The comparison covers b.count bytes
    // and so leaves out the appended restore.
    framegen_write_blended(&cur, true, 1.0f, &blended);
    EXPECT_FALSE(blended);
    EXPECT_EQ(std::memcmp(cur.stream.data(), b.bytes, b.count), 0);
}

TEST(Blend, ShadowMatricesBlendToTheMeanAndRestoreBytewise) {
    static fgtest_stream a, b;
    float s0[1][12], s1[1][12];
    fgtest_matrix(s0[0], 0, 0, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0);
    fgtest_matrix(s1[0], 0, 0, 0.2, 0.5, 0.5, 0.5, 0.6, 0.5, 0);
    for (auto [s, m] : {std::pair{&a, s0[0]}, std::pair{&b, s1[0]}}) {
        fgtest_stream_reset(s);
        fgtest_stream_post_matrix(s, 0, m);
        fgtest_stream_draw(s, 3, 3);
    }
    FramegenTestShadow r{};
    ASSERT_EQ(framegen_test_shadow(a.bytes, a.count, s0, 1, b.bytes, b.count, s1, 1, 0.5f, 0, &r), 1);
    EXPECT_EQ(r.paired, 1);
    EXPECT_EQ(r.moving, 1);
    // Here the expected value is the plain mean of each entry, rotation part included, unlike the
    // position matrix above. Entry 3 goes from 0.5 to 0.6 and must read 0.55.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(r.values[i], s0[0][i] + (s1[0][i] - s0[0][i]) * 0.5f, 1e-6) << i;
    EXPECT_EQ(r.restored, 1);

    // A 40 percent change of the map's scale is not interpolated.
    fgtest_matrix(s1[0], 0, 0, 0.1, 0.7, 0.7, 0.7, 0.5, 0.5, 0);
    // Only b is recorded again; a and s0 still hold the earlier tick.
    fgtest_stream_reset(&b);
    fgtest_stream_post_matrix(&b, 0, s1[0]);
    fgtest_stream_draw(&b, 3, 3);
    ASSERT_EQ(framegen_test_shadow(a.bytes, a.count, s0, 1, b.bytes, b.count, s1, 1, 0.5f, 0, &r), 1);
    // The ticks still pair, so the change from 0.5 to 0.7 stops the blending and not the matching.
    EXPECT_EQ(r.paired, 1);
    EXPECT_EQ(r.moving, 0);
}

}  // namespace

namespace {

// A model walking between two ticks, presented three times: each present lies
// between the two ticks and further along than the one before.
TEST(Blend, ThreePresentsOfAMovingModelMoveMonotonicallyBetweenTheTicks) {
    static fgtest_stream a, b;
    float m0[12], m1[12];
    fgtest_matrix(m0, 0, 0, 0.1, 1, 1, 1, -3, 0, -40);
    fgtest_matrix(m1, 0, 0, 0.15, 1, 1, 1, -1, 0.5, -40);
    fgtest_stream_reset(&a);
    fgtest_stream_position_matrix(&a, 0, m0);
    fgtest_stream_draw(&a, 9, 3);
    fgtest_stream_reset(&b);
    fgtest_stream_position_matrix(&b, 0, m1);
    fgtest_stream_draw(&b, 9, 3);
    // Starting from the earlier tick's x makes the first present move too. From -3 to -1 the three
    // alphas give about -2.33, -2 and -1.67.
    float previous_x = m0[3];
    for (float alpha : {1.0f / 3, 0.5f, 2.0f / 3}) {
        FramegenTestCamera r{};
        ASSERT_EQ(framegen_test_camera(a.bytes, a.count, b.bytes, b.count, true, alpha, 0, &r), 1);
        ASSERT_EQ(r.left_as_is, 0);
        EXPECT_GT(r.values[3], previous_x) << alpha;
        EXPECT_LT(r.values[3], m1[3]) << alpha;
        EXPECT_NEAR(r.values[3], m0[3] + (m1[3] - m0[3]) * alpha, 1e-5);
        previous_x = r.values[3];
    }
}

}  // namespace

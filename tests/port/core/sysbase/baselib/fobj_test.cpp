#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "game/sbl/aobj.h"
#include "tests/support/sbl_heap.h"

namespace {

// Key streams as the content tools write them: opcode bytes, numbers low byte first.
struct Stream {
    std::vector<uint8_t> bytes;
    Stream& op(uint8_t kind, uint32_t count) {
        const uint32_t c = count - 1;
        uint8_t b = static_cast<uint8_t>(kind | ((c & 7) << 4));
        uint32_t rest = c >> 3;
        if (rest != 0) b |= 0x80;
        bytes.push_back(b);
        while (rest != 0) {
            uint8_t more = rest & 0x7F;
            rest >>= 7;
            if (rest != 0) more |= 0x80;
            bytes.push_back(more);
        }
        return *this;
    }
    Stream& f32(float v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    Stream& raw(std::initializer_list<uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    Stream& wait(uint32_t w) {
        do {
            uint8_t b = w & 0x7F;
            w >>= 7;
            if (w != 0) b |= 0x80;
            bytes.push_back(b);
        } while (w != 0);
        return *this;
    }
};

using Delivered = std::vector<std::pair<uint32_t, float>>;
Delivered g_delivered;
void record(void*, uint32_t type, const float* value) { g_delivered.emplace_back(type, *value); }

class SblCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        g_delivered.clear();
    }
    // An animation of one curve of track kind 5 over the stream.
    SBL_AObj* animation(const Stream& s, float end_frame, uint32_t flags = 0, uint8_t value_format = 0,
                        uint8_t slope_format = 0) {
        stream_ = s.bytes;
        fdesc_ = {nullptr, static_cast<uint32_t>(stream_.size()), 0.0f, 5, value_format, slope_format, 0,
                  stream_.data()};
        adesc_ = {flags, end_frame, &fdesc_, nullptr};
        SBL_AObj* a = SBL_AObjLoadDesc(&adesc_);
        SBL_AObjReqAnim(a, 0.0f);
        return a;
    }
    // The values delivered by `steps` steps, one per step (NaN when none came).
    std::vector<float> run(SBL_AObj* a, int steps) {
        std::vector<float> out;
        for (int i = 0; i < steps; ++i) {
            g_delivered.clear();
            SBL_AObjInterpretAnim(a, nullptr, record);
            out.push_back(g_delivered.empty() ? NAN : g_delivered.back().second);
        }
        return out;
    }
    std::vector<uint8_t> stream_;
    SBL_FObjDesc fdesc_;
    SBL_AObjDesc adesc_;
};

TEST_F(SblCurveTest, ConstantKeysHoldUntilTheNextKey) {
    SBL_AObj* a = animation(Stream().op(1, 2).f32(0).wait(10).f32(5).wait(10), 100);
    const std::vector<float> v = run(a, 13);
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(v[frame], 0.0f) << frame;
    for (int frame = 10; frame < 13; ++frame) EXPECT_EQ(v[frame], 5.0f) << frame;
    EXPECT_EQ(g_delivered.back().first, 5u);
}

TEST_F(SblCurveTest, LinearAndHermiteSegments) {
    SBL_AObj* a = animation(Stream().op(2, 2).f32(0).wait(5).f32(10).wait(5), 100);
    EXPECT_EQ(run(a, 3)[2], 4.0f);
    // A spline key pair with zero tangents eases: the middle is the mean, the ends exact.
    SBL_AObj* h = animation(Stream().op(4, 2).f32(0).f32(0).wait(4).f32(8).f32(0).wait(4), 100);
    const std::vector<float> v = run(h, 5);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 4.0f);
    EXPECT_LT(v[1], 2.0f);
    EXPECT_EQ(v[4], 8.0f);
}

TEST_F(SblCurveTest, HermiteSegmentsFollowTheirTangents) {
    // From 0 with tangent 2 to 8 with tangent -4 over four frames.
    SBL_AObj* h = animation(Stream().op(4, 2).f32(0).f32(2).wait(4).f32(8).f32(-4).wait(4), 100);
    const std::vector<float> v = run(h, 5);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 3.125f);
    EXPECT_FLOAT_EQ(v[3], 9.375f);
    EXPECT_EQ(v[4], 8.0f);
}

TEST_F(SblCurveTest, KeyKindDeliversEachKeyOnce) {
    SBL_AObj* a = animation(Stream().op(6, 3).f32(1).wait(2).f32(2).wait(2).f32(3).wait(2), 100);
    const std::vector<float> v = run(a, 6);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(v[2], 2.0f);
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_EQ(v[4], 3.0f);
    EXPECT_TRUE(std::isnan(v[5]));
}

TEST_F(SblCurveTest, NumberFormatsAndLongCounts) {
    struct Case {
        uint8_t format;
        std::vector<uint8_t> value;
        float expected;
    };
    const Case cases[] = {
        {0x42, {0x0A, 0x00}, 2.5f},          // unsigned 16-bit / 4
        {0x21, {0xFE, 0xFF}, -1.0f},         // signed 16-bit / 2
        {0x60, {0x80}, -128.0f},             // signed 8-bit
        {0x83, {0xFF}, 31.875f},             // unsigned 8-bit / 8
        {0x01, {}, 0.0f},                    // no bytes read
    };
    for (const Case& c : cases) {
        Stream s;
        s.op(1, 2);
        for (int key = 0; key < 2; ++key) {
            s.bytes.insert(s.bytes.end(), c.value.begin(), c.value.end());
            s.wait(10);
        }
        SBL_AObj* a = animation(s, 100, 0, c.format);
        EXPECT_EQ(run(a, 1)[0], c.expected) << std::hex << int(c.format);
    }
    // Twenty constant keys under one opcode with a continuation byte.
    Stream s;
    s.op(1, 20);
    for (int i = 0; i < 20; ++i) s.f32(static_cast<float>(i)).wait(1);
    EXPECT_EQ(s.bytes[0], 0x80 | 0x30 | 1);
    SBL_AObj* a = animation(s, 100);
    EXPECT_EQ(run(a, 20)[19], 19.0f);
}

TEST_F(SblCurveTest, SlopeKeysThatReadNothingPlayAlikeHoweverLongTheirRun) {
    // Such keys leave both tangents 0 from the first on: a run of any length plays
    // as one key, between keys and at the end of the data alike.
    std::vector<float> played[2];
    for (const uint32_t run_length : {1u, 70000u}) {
        Stream s;
        s.op(2, 1).f32(0).wait(4).op(5, run_length).op(4, 1).f32(8).wait(4).op(2, 1).f32(2).wait(3);
        s.op(5, run_length);
        SBL_AObj* a = animation(s, 100, 0, 0, 0x01);
        played[run_length == 1 ? 0 : 1] = run(a, 14);
    }
    EXPECT_EQ(played[0], played[1]);
    EXPECT_EQ(played[0][0], 0.0f);
    EXPECT_EQ(played[0][4], 8.0f);
}

TEST_F(SblCurveTest, RequestsLoopsAndEnds) {
    // A frame request delivers that frame's value without advancing.
    SBL_AObj* a = animation(Stream().op(2, 2).f32(0).wait(20).f32(20).wait(20), 100);
    SBL_AObjReqAnim(a, 10);
    EXPECT_EQ(run(a, 1)[0], 10.0f);
    EXPECT_EQ(a->frame, 10.0f);

    // A looping animation at frame 29 with rate 2 goes on at frame 1, curves restarted.
    SBL_AObj* loop = animation(Stream().op(2, 2).f32(0).wait(30).f32(30).wait(30), 30, AOBJ_LOOP);
    SBL_AObjReqAnim(loop, 29);
    run(loop, 1);
    SBL_AObjSetRate(loop, 2);
    const float v = run(loop, 1)[0];
    EXPECT_EQ(loop->frame, 1.0f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(loop->flags & AOBJ_REACHED_END);
    run(loop, 1);
    EXPECT_FALSE(loop->flags & AOBJ_REACHED_END);

    // A non-looping animation stops at its end frame and stays stopped.
    SBL_AObj* once = animation(Stream().op(1, 1).f32(7).wait(5), 3);
    run(once, 4);
    EXPECT_TRUE(once->flags & AOBJ_STOPPED);
    EXPECT_TRUE(std::isnan(run(once, 1)[0]));
    uint32_t running = 0, stopped = 0;
    SBL_AObjClearCounters();
    SBL_AObjReqAnim(once, 0);
    run(once, 4);
    SBL_AObjGetCounters(&running, &stopped);
    EXPECT_EQ(running, 3u);
    EXPECT_EQ(stopped, 1u);
}

TEST_F(SblCurveTest, StreamsCutShortEndWithoutReadingPastThem) {
    // Each prefix of a valid stream must decode to its end without reading beyond it.
    const Stream full = Stream().op(4, 2).f32(1).f32(0).wait(300).f32(2).f32(1).wait(3);
    for (size_t cut = 0; cut <= full.bytes.size(); ++cut) {
        Stream s;
        s.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<long>(cut));
        // The cut bytes live in their own buffer, so a read past them is caught by sanitizers.
        SBL_AObj* a = animation(s, 1000);
        run(a, 5);
        for (SBL_FObj* f = a->fobj; f != nullptr; f = f->next) {
            EXPECT_LE(f->cursor, f->ad + f->length) << cut;
        }
    }
    // An unknown key kind stops the step and leaves the curve as it was.
    SBL_AObj* a = animation(Stream().op(9, 1).f32(1).wait(1), 10);
    EXPECT_TRUE(std::isnan(run(a, 2)[1]));
}


// The range a curve gives from time 0 to a time holds every value the player
// gives when the curve is started at any frame up to that time: between its keys,
// where a spline's tangents carry it beyond them, and past its last key, where a
// linear or spline segment goes on.
TEST_F(SblCurveTest, AValueRangeHoldsEveryValueTheCurveGivesFromAnyStart) {
    constexpr float kNone = NAN;
    const struct {
        const char* shape;
        Stream stream;
        float until, low, high;  // low NaN: no range
    } cases[] = {
        {"stepped keys", Stream().op(1, 2).f32(0).wait(5).f32(3).wait(5), 10, 0, 3},
        {"linear keys, before the last", Stream().op(2, 2).f32(0).wait(5).f32(2).wait(5), 3, 0, 1.2f},
        {"linear keys, going on past the last", Stream().op(2, 2).f32(0).wait(5).f32(2).wait(5), 10, 0, 4},
        {"linear keys whose last waits 0, holding it", Stream().op(2, 2).f32(0).wait(5).f32(2).wait(0), 10, 0, 2},
        {"linear keys whose last wait is shorter", Stream().op(2, 2).f32(0).wait(4).f32(1).wait(2), 4, 0, 2},
        {"keys of kind 6", Stream().op(6, 3).f32(1).wait(2).f32(3).wait(2).f32(2).wait(2), 20, 1, 3},
        {"a lone stepped key", Stream().op(1, 1).f32(4).wait(5), 10, kNone, kNone},
        {"a key of unknown kind", Stream().op(9, 1).f32(1).wait(1), 10, kNone, kNone},
        {"a key that is no number", Stream().op(1, 2).f32(0).wait(5).f32(NAN).wait(5), 10, kNone, kNone},
        {"a time before the start", Stream().op(1, 2).f32(0).wait(5).f32(3).wait(5), -1, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const SBL_FObjDesc desc = {nullptr, static_cast<uint32_t>(c.stream.bytes.size()), 0.0f, 5, 0, 0, 0,
                                   c.stream.bytes.data()};
        float low = -1.0f, high = -1.0f;
        const bool gives = SBL_FObjDescValueRange(&desc, c.until, &low, &high);
        EXPECT_EQ(gives, !std::isnan(c.low));
        if (!gives) continue;
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
        SBL_AObj* a = animation(c.stream, 100);
        for (float frame = 0.0f; frame <= c.until; frame += 0.125f) {
            SBL_AObjReqAnim(a, frame);
            const float v = run(a, 1)[0];
            EXPECT_GE(v, low) << frame;
            EXPECT_LE(v, high) << frame;
        }
    }
    // A spline from 0 (tangent 2) to 8 (tangent -4) over four frames rises above
    // 8 on its way, and then, past its last key, falls below 0: each start's value
    // is inside the range, and the range reaches both.
    const Stream spline = Stream().op(4, 2).f32(0).f32(2).wait(4).f32(8).f32(-4).wait(4);
    const float kUntil = 7.0f;
    const SBL_FObjDesc desc = {nullptr, static_cast<uint32_t>(spline.bytes.size()), 0.0f, 5, 0, 0, 0,
                               spline.bytes.data()};
    float low = 0.0f, high = 0.0f;
    ASSERT_TRUE(SBL_FObjDescValueRange(&desc, kUntil, &low, &high));
    float seen_low = INFINITY, seen_high = -INFINITY;
    SBL_AObj* a = animation(spline, 100);
    for (float frame = 0.0f; frame <= kUntil; frame += 0.125f) {
        SBL_AObjReqAnim(a, frame);
        const float v = run(a, 1)[0];
        ASSERT_FALSE(std::isnan(v)) << frame;
        EXPECT_GE(v, low) << frame;
        EXPECT_LE(v, high) << frame;
        seen_low = std::min(seen_low, v);
        seen_high = std::max(seen_high, v);
    }
    EXPECT_GT(seen_high, 9.375f);
    EXPECT_LT(seen_low, 0.0f);
    EXPECT_NEAR(high, seen_high, 0.01f);
    EXPECT_NEAR(low, seen_low, 0.01f);
}

}  // namespace

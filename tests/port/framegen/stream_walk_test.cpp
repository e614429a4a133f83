// The stream walk on streams built in memory: what it finds, where it refuses,
// and how draws become the identity of the matrix writes before them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/trace_channels.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/selftest/framegen_stream.h"
#include "tests/support/run_program.h"

namespace {

// Builds streams of draw commands in memory, runs the walk over them and checks what it records in
// the tick. Each test resets a stream, appends writes and draws in the order the walk will meet
// them, then copies out the bytes used. Most tests pass that copy to a helper that returns the
// filled tick with the walk's result; the shadow test calls the walk itself because it also passes
// noted matrices. Order within a stream matters, since a matrix write takes its key from the draw
// that follows it.
std::vector<uint8_t> bytes_of(const fgtest_stream& s) { return std::vector<uint8_t>(s.bytes, s.bytes + s.count); }

struct Walked {
    FramegenTick tick;
    int ok = 0;
};

// The bytes are moved into the tick before the walk, so recorded offsets such as those of
// draw-dones index the tick's own stream, which the caller can still read afterwards.
Walked walk(std::vector<uint8_t> bytes) {
    Walked w;
    w.tick.stream = std::move(bytes);
    w.ok = framegen_walk_stream(&w.tick, w.tick.stream.data(), w.tick.stream.size());
    return w;
}

// Three position writes each precede a draw. The first two draws carry the same data, so their
// writes share a key and count occurrences 0 and 1; the third has other data and starts again at
// 0. The normal matrix has no draw after it, so its key stays 0.
TEST(StreamWalk, TheSameObjectDrawnTwiceCountsOccurrencesUnderOneKeyAndTheTailGetsKeyZero) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    float m[12];
    fgtest_matrix(m, 0, 0, 0.3, 1, 1, 1, 1, 2, 3);
    const float n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_draw(&s, 100, 4);
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_draw(&s, 100, 4);
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_draw(&s, 200, 4);
    fgtest_stream_normal_matrix(&s, n);
    fgtest_stream_draw_done(&s);
    Walked w = walk(bytes_of(s));
    ASSERT_EQ(w.ok, 1);
    ASSERT_EQ(w.tick.matrices.size(), 4u);
    const auto& mx = w.tick.matrices;
    EXPECT_EQ(mx[0].context_key, mx[1].context_key);
    EXPECT_EQ(mx[0].occurrence, 0);
    EXPECT_EQ(mx[1].occurrence, 1);
    EXPECT_NE(mx[2].context_key, mx[0].context_key) << "other vertex data, another object";
    EXPECT_EQ(mx[2].occurrence, 0);
    EXPECT_EQ(mx[3].context_key, 0u) << "after the last draw";
    EXPECT_EQ(mx[3].kind, FramegenKind::Normal);
    EXPECT_EQ((std::vector<int32_t>{mx[0].draw_ordinal, mx[1].draw_ordinal, mx[2].draw_ordinal}),
              (std::vector<int32_t>{0, 1, 2}));
    // Exact equality holds because the float's bits pass through the stream unchanged.
    EXPECT_EQ(mx[1].values[3], m[3]);
    ASSERT_EQ(w.tick.draw_done_offsets.size(), 1u);
    // The recorded offset is that of the command's opcode byte, not of what follows it.
    EXPECT_EQ(w.tick.stream[w.tick.draw_done_offsets[0]], 0x61);
}

// Each broken stream still holds a whole matrix write ahead of the fault, so an empty list shows
// that a refusal drops what was already found.
TEST(StreamWalk, RefusedStreamsLeaveNoMatrixWrites) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    float m[12] = {};
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_draw(&s, 0, 3);
    const std::vector<uint8_t> good = bytes_of(s);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the draw", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"unknown opcode",
         [&] {
             auto b = good;
             b.push_back(0x18);
             return b;
         }()},
        {"unknown extension",
         [&] {
             auto b = good;
             b.insert(b.end(), {0x50, 0x77, 0x77});
             return b;
         }()},
        {"XF header cut",
         [&] {
             // Only two of the four header bytes follow the opcode.
             auto b = good;
             b.insert(b.end(), {0x10, 0x00, 0x0B});
             return b;
         }()},
        {"sized draw longer than the stream",
         [&] {
             auto b = good;
             // The size field claims 2147483647 bytes and none follow, so the length must be
             // checked against what is left.
             b.insert(b.end(), {0x50, 0x00, 0x40, 0x00, 0x7F, 0xFF, 0xFF, 0xFF});
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walked w = walk(c.bytes);
        EXPECT_EQ(w.ok, 0);
        EXPECT_TRUE(w.tick.matrices.empty());
    }
}

// The display channel (3) is an on-or-off channel: the refusal's line comes at
// its level 1, and nothing is printed while it is off.
TEST(StreamWalk, ARefusalIsPrintedOnlyWhileTheDisplayTraceIsOn) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    float m[12] = {};
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_draw(&s, 0, 3);
    std::vector<uint8_t> bytes = bytes_of(s);
    // Taken before the bad opcode is appended, so it is that opcode's offset; the stream's whole
    // length is one more.
    const size_t at = bytes.size();
    bytes.push_back(0x18);
    const std::string line = "[framegen] stream walk failed: unknown opcode at " + std::to_string(at) + " of " +
                             std::to_string(at + 1) + " (opcode 18)\n";
    // The trace level is shared by the whole process, so it is put back at the end. The checks
    // between are EXPECTs, which do not return early and skip that.
    const int32_t saved = trace_level(kTraceDisplay);
    for (int32_t level : {0, 1}) {
        trace_set_level(kTraceDisplay, level);
        // The walk refuses at both levels; only the printing differs.
        const std::string out = test_support::capture_stdout([&] { EXPECT_EQ(walk(bytes).ok, 0); });
        EXPECT_EQ(out, level == 0 ? std::string() : line) << level;
    }
    trace_set_level(kTraceDisplay, saved);
}

TEST(StreamWalk, ExtensionDrawsAreHashedAndCopiesAreReferences) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    float m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_ext(&s, 0x0040);  // a sized draw of 6 bytes
    fgtest_stream_u8(&s, 0x98);
    fgtest_stream_u32(&s, 6);
    for (int i = 0; i < 6; ++i) fgtest_stream_u8(&s, static_cast<uint8_t>(i));
    fgtest_stream_position_matrix(&s, 0, m);
    fgtest_stream_ext(&s, 0x0041);  // an indexed draw: 2 vertices of 6 bytes, 3 indices
    fgtest_stream_u8(&s, 0x98);
    fgtest_stream_u16(&s, 2);
    fgtest_stream_u32(&s, 3);
    for (int i = 0; i < 3; ++i) fgtest_stream_u16(&s, static_cast<uint16_t>(i));
    // The indexed draw carries 3 two-byte indices, then 2 * 6 = 12 vertex bytes. A walk that
    // skipped any other amount would read the next command from the wrong place.
    for (int i = 0; i < 12; ++i) fgtest_stream_u8(&s, 0);
    fgtest_stream_ext(&s, 0x0036);
    fgtest_stream_u32(&s, 100);
    fgtest_stream_u32(&s, 50);
    fgtest_stream_u32(&s, 4);
    fgtest_stream_u8(&s, 0);
    fgtest_stream_ext(&s, 0x0037);
    // This value becomes the reference's image, while its size comes from the command before: 100
    // * 50 * 4 + 256 = 20256.
    fgtest_stream_u64(&s, 0xABCDEF00ull);
    Walked w = walk(bytes_of(s));
    ASSERT_EQ(w.ok, 1) << framegen_walk_error();
    ASSERT_EQ(w.tick.matrices.size(), 2u);
    EXPECT_NE(w.tick.matrices[0].context_key, w.tick.matrices[1].context_key);
    EXPECT_EQ(w.tick.matrices[1].draw_ordinal, 1);
    ASSERT_EQ(w.tick.tex_refs.size(), 1u);
    EXPECT_EQ(w.tick.tex_refs[0].kind, TexRefKind::CopyDestination);
    EXPECT_EQ(w.tick.tex_refs[0].image, 0xABCDEF00ull);
    EXPECT_EQ(w.tick.tex_refs[0].size, 100 * 50 * 4 + 256);
}

TEST(StreamWalk, NotedShadowMatricesAreFoundOnlyWhenTheirValuesMatch) {
    static fgtest_stream s;
    fgtest_stream_reset(&s);
    float noted[1][12];
    fgtest_matrix(noted[0], 0, 0, 0.2, 0.5, 0.5, 0.5, 0.5, 0.5, 0);
    float other[12];
    fgtest_matrix(other, 0, 0, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0);
    fgtest_stream_post_matrix(&s, 0, noted[0]);
    // Differs from the noted matrix only in the 0.4 it is built with, so a walk that took every
    // post-transform write would report two shadows.
    fgtest_stream_post_matrix(&s, 12, other);
    fgtest_stream_draw(&s, 1, 3);
    FramegenTick t;
    t.stream = bytes_of(s);
    ASSERT_EQ(framegen_walk_stream(&t, t.stream.data(), t.stream.size(), noted, 1), 1);
    ASSERT_EQ(t.shadows.size(), 1u);
    EXPECT_EQ(t.shadows[0].id, 0);
    // The draw after the writes gives the shadow a key, as it does for model matrices.
    EXPECT_NE(t.shadows[0].context_key, 0u);
    EXPECT_TRUE(t.matrices.empty()) << "post-transform writes are not model matrices";
}

}  // namespace

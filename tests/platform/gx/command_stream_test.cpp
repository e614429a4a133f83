/*
 * Checks GX command streams from two sides: how the walker measures them, and which bytes the GX
 * calls write. The first tests pass handmade bytes to measure_command() and vertex_size(). The
 * GxTest cases record the output of a call with capture() and compare it byte for byte, and the
 * indexed draw is then measured by the walker too, so writer and reader must agree on its layout.
 * The last test covers the widescreen request, which passes through no stream.
 */
#include <gtest/gtest.h>

#include <string>

#include "gx_fixture.h"

namespace gx = platform::gx;
using namespace gx_test;

namespace {

// Lengths of the commands of a stream, as the walker measures them.
std::vector<uint32_t> command_lengths(const Bytes& stream, gx::VertexLayout layout = {}) {
    // A command that can't be measured adds a 0 and ends the list, since without its length the
    // next one can't be found. The loop ends only because a successful measurement has a length of
    // at least 1.
    std::vector<uint32_t> lengths;
    size_t position = 0;
    while (position < stream.size()) {
        gx::CommandInfo info;
        if (gx::measure_command(layout, stream.data() + position, stream.size() - position,
                                &info) != gx::WalkResult::ok) {
            lengths.push_back(0);
            break;
        }
        lengths.push_back(info.length);
        position += info.length;
    }
    return lengths;
}

// The lengths include the opcode. An XF load is 1 + 4 header bytes + 4 per word, so 16 words give
// 69, and its count field holds one less than the number of words. The debug group is 3 + 2 length
// bytes + 3 of text = 8. After an unknown subcommand the walker goes on behind its 3 bytes, so
// 0x48 is measured as a command of its own.
TEST(CommandStreamTest, CommandLengthsFollowFromOpcodesAndOperands) {
    const struct {
        const char* what;
        Bytes stream;
        std::vector<uint32_t> lengths;
    } cases[] = {
        {"zero bytes are NOPs", Bytes(4, 0), {1, 1, 1, 1}},
        {"BP load written as 0x64", {0x64, 0x45, 0, 0, 2}, {5}},
        {"XF load with a count field of 0 carries one word", xf(0x1000, {0x3F}), {9}},
        {"XF load of 16 words", xf(0x600, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {69}},
        {"indexed load from array D", {0x38, 0, 1, 0xF6, 0x00}, {5}},
        {"display-list call", {0x40, 0, 0, 0, 0, 0, 0, 0, 0}, {9}},
        {"debug group with its text", {0x50, 0x00, 0x20, 0x00, 0x03, 'a', 'b', 'c'}, {8}},
        {"unknown subcommand carries no payload", {0x50, 0x00, 0x05, 0x48}, {3, 1}},
        {"empty sized draw", {0x50, 0x00, 0x40, 0x90, 0, 0, 0, 0}, {8}},
        {"invalid opcode", {0x18}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(command_lengths(c.stream), c.lengths);
    }
    gx::CommandInfo a, b;
    gx::VertexLayout layout;
    // The same word 0x45000002 behind the opcode that bp() writes and behind 0x64; both forms must
    // be recognised as draw done.
    const Bytes token61 = bp(0x45000002), token64 = {0x64, 0x45, 0x00, 0x00, 0x02};
    ASSERT_EQ(gx::measure_command(layout, token61.data(), 5, &a), gx::WalkResult::ok);
    ASSERT_EQ(gx::measure_command(layout, token64.data(), 5, &b), gx::WalkResult::ok);
    EXPECT_TRUE(a.draw_done);
    EXPECT_TRUE(b.draw_done);
}

// The sums list the attributes in stream order. The first is 24 bytes: matrix index 1, position
// 12, normal index 2, colour 4, first texture coordinate 4, second 1.
TEST(CommandStreamTest, VertexSizeFollowsDescriptorAndFormat) {
    gx::VertexLayout layout;
    // Apart from the one-bit matrix index, each attribute has a two-bit field: 0 absent, 1 direct,
    // 2 an 8-bit index, 3 a 16-bit index. Indexed attributes take the size of the index, whatever
    // their format says.
    layout.descriptor_low = 1 | 1 << 9 | 3 << 11 | 1 << 13;  // matrix index, pos, nrm16, clr0
    layout.descriptor_high = 1 | 2 << 2;                     // tex0 direct, tex1 index8
    layout.formats_a[0] = 1 | 4 << 1 | 5 << 14 | 1 << 21 | 3 << 22;  // xyz f32, rgba8, st s16
    EXPECT_EQ(gx::vertex_size(layout, 0), 1u + 12 + 2 + 4 + 4 + 1);
    // With 16-bit indices the normal grows from 2 to 3 * 2 = 6 bytes and the vertex from 24 to 28.
    layout.formats_a[0] |= 1u << 9 | 1u << 31;  // normal as three indices
    EXPECT_EQ(gx::vertex_size(layout, 0), 1u + 12 + 6 + 4 + 4 + 1);
    layout.descriptor_low = 1 << 9;
    layout.descriptor_high = 0;
    layout.formats_a[1] = 7 << 1;  // a position component type without a size
    // A size of 0 stands for a vertex that can't be sized, not for an empty one.
    EXPECT_EQ(gx::vertex_size(layout, 1), 0u);
}

TEST_F(GxTest, IndexedDrawOccupiesHeaderIndicesAndVertices) {
    GXClearVtxDesc();
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    // Writes the pending state before the capture starts, so that the captured bytes are the draw
    // alone.
    GXStateFlushIfDirty();
    const uint16_t indices[3] = {0, 1, 2};
    const Bytes draw = capture([&] {
        GXBeginIndexed(0, 3, indices, 3);
        for (int v = 0; v < 3; ++v) GXWriteVtx3F32(1, 2, 3);
        GXEnd();
    });
    // Subcommand 3, draw opcode 1, vertex count 2, index count 4, three indices 6 and three
    // positions 36 make 52 bytes.
    EXPECT_EQ(draw.size(), 3u + 1 + 2 + 4 + 6 + 3 * 12);
    // The counts are big-endian but the indices are little-endian: the vertex count 3 is 0, 3
    // while the index 1 is 1, 0.
    EXPECT_EQ(Bytes(draw.begin(), draw.begin() + 16),
              (Bytes{0x50, 0x00, 0x41, 0x90, 0x00, 0x03, 0, 0, 0, 3, 0, 0, 1, 0, 2, 0}));
    // A draw doesn't carry its vertex size, so the walker can only measure it with the descriptor
    // and format that were in force when it was written.
    gx::VertexLayout layout;
    layout.load_cp(0x50, state().vtx_desc_low);
    layout.load_cp(0x70, state().vtx_attr_fmt_a[0]);
    EXPECT_EQ(command_lengths(draw, layout), std::vector<uint32_t>{uint32_t(draw.size())});
}

// The length field has 16 bits, so the text stops at 65535 characters and the field reads FF FF. A
// length that merely wrapped would announce 70000 - 65536 = 4464 and leave the rest to be read as
// commands.
TEST_F(GxTest, DebugTextLongerThanSixteenBitsIsCut) {
    const std::string text(70000, 'x');
    const Bytes group = capture([&] { GXPushDebugGroup(text.c_str()); });
    ASSERT_EQ(group.size(), 5u + 65535);
    EXPECT_EQ(Bytes(group.begin(), group.begin() + 5), (Bytes{0x50, 0x00, 0x20, 0xFF, 0xFF}));
}

TEST_F(GxTest, ExtensionCommandsCarryTheirPayloads) {
    // An identity matrix as raw bits, 0x3F800000 being 1.0f, so the expected payload can be built
    // word by word without converting floats.
    const uint32_t identity_words[16] = {0x3F800000, 0, 0, 0, 0, 0x3F800000, 0, 0,
                                         0, 0, 0x3F800000, 0, 0, 0, 0, 0x3F800000};
    const struct {
        const char* what;
        std::function<void()> call;
        Bytes bytes;
    } cases[] = {
        {"push debug group", [] { GXPushDebugGroup("abc"); },
         {0x50, 0x00, 0x20, 0x00, 0x03, 0x61, 0x62, 0x63}},
        {"empty marker", [] { GXInsertDebugMarker(""); }, {0x50, 0x00, 0x22, 0x00, 0x00}},
        {"pop debug group", GXPopDebugGroup, {0x50, 0x00, 0x21}},
        {"target scissor", [] { GXSetTargetScissor(0, 0, 640, 480); },
         concat({{0x50, 0x00, 0x02}, be32(0), be32(0), be32(640), be32(480)})},
        {"target viewport", [] { GXSetTargetViewport(0, 0, 640, 480, 0, 1); },
         concat({{0x50, 0x00, 0x01}, be32(0), be32(0), be32(float_bits(640)),
                 be32(float_bits(480)), be32(0), be32(float_bits(1))})},
        {"projection matrix", [&] { GXSetProjectionMatrix44(identity_words); },
         [&] {
             Bytes out{0x50, 0x00, 0x03};
             for (uint32_t w : identity_words) out = concat({out, be32(w)});
             return out;
         }()},
        {"depth bias", [] { GXSetDepthBias(1, 2, 3, 4, 5); },
         concat({{0x50, 0x10, 0x00}, be32(float_bits(1)), be32(float_bits(2)),
                 be32(float_bits(3)), be32(float_bits(4)), be32(float_bits(5))})},
        {"offscreen pass", [] { GXBeginOffscreenPass(320, 240); GXEndOffscreenPass(); },
         concat({{0x50, 0x00, 0x39}, be32(320), be32(240), {0x50, 0x00, 0x3A}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole capture is compared, so a call that also wrote pending state or padding would
        // fail.
        EXPECT_EQ(capture(c.call), c.bytes);
    }
}

TEST_F(GxTest, OffscreenPassesPublishAndFlushAndWaitDrains) {
    platform::gx::fifo::begin_frame();
    GXBeginOffscreenPass(64, 64);
    // Beginning the pass must publish all that has been written: the published position equals the
    // base plus everything still pending.
    EXPECT_EQ(platform::gx::fifo::published_position(),
              platform::gx::fifo::base_position() + platform::gx::fifo::pending_size());
    // Leaves a state change outstanding, so that GXFlushAndWait() has something to write before it
    // waits.
    GXSetNumTevStages(3);
    GXFlushAndWait();
    EXPECT_EQ(platform::gx::fifo::pending_size(), 0u);
    const Bytes all = reader_.bytes();
    // Only the last five bytes are compared, because the pass and the state change come before
    // them in the same stream.
    EXPECT_EQ(Bytes(all.end() - 5, all.end()), bp(0x4801));
}

}  // namespace

namespace {

TEST(ExtensionApiTest, WidescreenRequestKeepsTheLastValueUntilTaken) {
    // Neither request below uses 7, so reading 0 afterwards proves that the take stored a value.
    // The first check needs a process in which no request is waiting, and the last take leaves it
    // that way again.
    uint32_t mode = 7;
    EXPECT_FALSE(platform::gx::take_widescreen_request(&mode));
    platform_set_widescreen(1);
    platform_set_widescreen(0);
    ASSERT_TRUE(platform::gx::take_widescreen_request(&mode));
    EXPECT_EQ(mode, 0u);
    EXPECT_FALSE(platform::gx::take_widescreen_request(&mode));
    platform_get_render_size(nullptr, nullptr);  // nothing to store, nothing asked of the window
}

}  // namespace

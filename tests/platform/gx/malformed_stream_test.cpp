// Streams that do not decode: every fault is caught before a byte beyond the
// range is read. Faults of the program's own stream end the process with a
// log line; what a display list from game data can carry is refused and
// skipped.
#include <gtest/gtest.h>

#include <bit>
#include <mutex>
#include <string>
#include <vector>

#include "decode_fixture.h"
#include "gx_fixture.h"
#include "platform/base/log.h"

namespace gx = platform::gx;
namespace processor = platform::gx::command_processor;
using namespace gx_test;

namespace {

// A fresh decoded state whose vertex format 0 is a 12-byte position.
Bytes with_position_format(const Bytes& stream) {
    return concat({cp(0x50, 0x200), cp(0x70, 0x0009), stream});
}

uint64_t decode(const Bytes& stream) {
    static RecordingRenderer renderer;
    processor::reset();
    gx::install_renderer_services(&renderer);
    return processor::process(stream.data(), stream.size());
}

Bytes zeros(size_t n) { return Bytes(n, 0); }

TEST(MalformedStreamDeathTest, FaultsEndTheProcessWithTheirLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Bytes stream;
        const char* message;
    };
    const Case cases[] = {
        {"CP load cut short", {0x08, 0x50, 0x00}, "Reader overrun: need 4 bytes at offset 2, have 1"},
        {"XF words cut short", concat({{0x10, 0x00, 0x01, 0x10, 0x00}, zeros(4)}),
         "Reader overrun: need 8 bytes at offset 5, have 4"},
        {"debug text past the end", {0x50, 0x00, 0x20, 0x00, 0x10, 'a'},
         "Reader overrun: need 16 bytes at offset 5, have 1"},
        {"index count past the end", {0x50, 0x00, 0x41, 0x90, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF},
         "Reader overrun: need 8589934590 bytes at offset 10, have 0"},
        {"opcode 0x18", {0x00, 0x18, 0x00}, "unknown opcode 0x18 at pos 1"},
        {"opcode 0x68", {0x68}, "unknown opcode 0x68 at pos 0"},
        {"opcode 0x5F", {0x5F}, "unknown opcode 0x5F at pos 0"},
        {"vertex data past the end", with_position_format(concat({{0x90, 0x00, 0x02}, zeros(12)})),
         "draw vertex data overrun: need 24 bytes at pos 15, have 12"},
        {"count of 65535 vertices", with_position_format({0x98, 0xFF, 0xFF, 0x00}),
         "draw vertex data overrun: need 786420 bytes at pos 15, have 1"},
        {"unknown primitive", with_position_format({0x88, 0x00, 0x00}), "unsupported primitive type 136"},
        {"sized draw of part of a vertex",
         with_position_format(concat({{0x50, 0x00, 0x40, 0x90, 0, 0, 0, 30}, zeros(30)})),
         "30 bytes is not a whole number of size-12 vertices"},
        {"sized draw of 65,536 vertices",
         concat({cp(0x50, 0x400), {0x50, 0x00, 0x40, 0x90, 0x00, 0x01, 0x00, 0x00}}),
         "GX_PLATFORM_DRAW_SIZED: too many vertices \\(65536\\)"},
        {"indexed strip", with_position_format({0x50, 0x00, 0x41, 0x98, 0, 1, 0, 0, 0, 0}),
         "GX_PLATFORM_DRAW_INDEXED: primitive must be GX_TRIANGLES, got 152"},
        {"direct position of component type 5", concat({cp(0x50, 0x200), cp(0x70, 0x000B), {0x90, 0, 1}}),
         "comp_type_size: Unsupported component type GX_RGBA8"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(decode(c.stream), c.message) << c.name;
    }
}

TEST(MalformedStreamDeathTest, UnknownOpcodeShowsTheBytesAroundIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Bytes stream = zeros(40);
    stream[20] = 0x7A;
    EXPECT_DEATH(decode(stream), "hex dump \\(pos 4-36\\): 00 00.*00\\[7a\\] 00");
}

std::mutex g_lines_mutex;
std::vector<std::string> g_lines;

void keep_line(PlatformLogLevel level, const char*, const char* message, uint32_t length) {
    std::lock_guard lock(g_lines_mutex);
    g_lines.push_back(std::string(platform::log_level_name(level)) + ": " + std::string(message, length));
}

class RefusedCommandTest : public DecodeTest {
protected:
    void SetUp() override {
        DecodeTest::SetUp();
        g_lines.clear();
        platform::set_log_callback(keep_line);
    }
    void TearDown() override {
        DecodeTest::TearDown();
        platform::set_log_callback(nullptr);
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(g_lines_mutex);
        return g_lines;
    }
};

TEST_F(RefusedCommandTest, IndexedMatrixLoadsStayInsideTheirArray) {
    static float matrices[2][12];
    for (int i = 0; i < 12; ++i) matrices[1][i] = static_cast<float>(i + 1);
    GXLoadPosMtxIndexed(0, 3);  // no array yet
    GXSetArray(GX_POS_MTX_ARRAY, matrices, sizeof matrices, 48, 1);
    GXLoadPosMtxIndexed(2, 3);  // one past the end
    GXLoadPosMtxIndexed(1, 3);
    sync();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "error: indexed XF load from unmapped array 21; the load is skipped",
                           "error: indexed XF load outside array 21: offset=96, size=48, array "
                           "size=96; the load is skipped"}));
    EXPECT_EQ(std::memcmp(decoded().matrices[1].position, matrices[1], 48), 0);
}

TEST_F(RefusedCommandTest, UnknownSubcommandsAndMissingSlotsAreReportedAndSkipped) {
    gx::write_extension(0x0004);  // its "payload" is read as commands
    gx::write_bp(0x4F0000FF);
    gx::write_cp(0xA3, 0x1234);
    gx::write_extension(gx::GX_PLATFORM_LOAD_TEXTURE);
    gx::write_u8(9);
    gx::write_bytes(zeros(33).data(), 33);
    gx::write_extension(gx::GX_PLATFORM_LOAD_TLUT);
    gx::write_u8(20);
    gx::write_bytes(zeros(22).data(), 22);
    sync();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "error: Unknown Platform subcommand: 0004",
                           "error: CP_REG_ARRAYBASE_ID is not supported. Use GX_PLATFORM_LOAD_ARRAYBASE instead.",
                           "error: GX_PLATFORM_LOAD_TEXTURE: texture map 9 does not exist; the load is skipped",
                           "error: GX_PLATFORM_LOAD_TLUT: TLUT slot 20 does not exist; the load is skipped"}));
    EXPECT_FLOAT_EQ(decoded().clear_color[0], 1.0f);
    EXPECT_FALSE(decoded().cp_known[0xA3]);
}

TEST_F(RefusedCommandTest, DisplayListsFromOutsideWithUnknownPrimitivesAreRefused) {
    alignas(32) uint8_t list[32] = {0x90, 0x00, 0x00, 0x88, 0x00, 0x00};
    GXStateFlushIfDirty();
    const uint32_t before = gx::fifo::pending_size();
    GXCallDisplayList(list, sizeof list);
    EXPECT_EQ(gx::fifo::pending_size(), before);
    // Refusals are reported a limited number of times per run.
    for (const std::string& line : lines()) {
        EXPECT_NE(line.find("refused a display list of 32 bytes"), std::string::npos) << line;
    }
}

}  // namespace

namespace {

// A recorded list leaves its own vertex layout in the stream; a list from
// outside that follows is still read with the layout it was vetted with, so
// its vertex bytes can never be taken for a pointer-carrying command.
TEST_F(DecodeTest, AListFromOutsideIsReadWithTheLayoutItWasVettedWith) {
    GXClearVtxDesc();
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);  // 12 bytes a vertex
    GXFlushAndWait();
    alignas(32) uint8_t recorded[64];
    GXOpenDisplayListRecording(recorded, sizeof recorded);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);  // 1 byte a vertex, inside the list only
    const uint32_t recorded_length = GXCloseDisplayListRecording();
    ASSERT_NE(recorded_length, 0u);

    // Four 12-byte vertices; read with 1-byte vertices, bytes 4 on would be a
    // texture load from an address of the data's choosing.
    Bytes vertices(48, 0);
    const Bytes load = {0x50, 0x00, 0x30, 0x00, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41};
    std::copy(load.begin(), load.end(), vertices.begin() + 4);
    alignas(32) uint8_t foreign[64] = {0x90, 0x00, 0x04};
    std::copy(vertices.begin(), vertices.end(), foreign + 3);

    alignas(32) static const uint8_t nops[32] = {};
    GXCallDisplayList(nops, sizeof nops);  // the stream's layout is the state block's now
    GXCallDisplayList(recorded, recorded_length);
    GXCallDisplayList(foreign, sizeof foreign);
    sync();
    EXPECT_EQ(decoded().maps[0].address, 0u);
    ASSERT_EQ(renderer_.draws.size(), 1u);
    EXPECT_EQ(renderer_.draws[0].vertex_count, 4u);
    EXPECT_EQ(renderer_.draws[0].vertices.size, 48u);
}

}  // namespace

namespace {

// A list from outside that loads its own vertex format leaves the program's
// next draw, and the lists after it, with the formats they were written in.
class ForeignLayoutTest : public DecodeTest {
protected:
    void SetUp() override {
        DecodeTest::SetUp();
        GXClearVtxDesc();
        GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);  // 12 bytes a vertex
        GXFlushAndWait();
    }
    // Three program vertices whose bytes, read as 1-byte vertices, hold a
    // texture load from an address of the data's choosing.
    static void program_draw() {
        GXBegin(GX_TRIANGLES, 0, 3);
        GXWriteVtx3F32(std::bit_cast<float>(0x00000050u), std::bit_cast<float>(0x00300041u),
                       std::bit_cast<float>(0x41414141u));
        GXWriteVtx3F32(1, 2, 3);
        GXWriteVtx3F32(4, 5, 6);
        GXEnd();
    }
    // Format 0 as one index byte per vertex, and a draw of three in it.
    static Bytes foreign_list() {
        return concat({cp(0x50, 0x400), {0x90, 0x00, 0x03, 0, 1, 2}});
    }
    void expect_draws(size_t foreign_at) {
        ASSERT_EQ(renderer_.draws.size(), 2u);
        EXPECT_EQ(decoded().maps[0].address, 0u);
        const gx::DrawRecord& ours = renderer_.draws[1 - foreign_at];
        EXPECT_EQ(ours.vertex_count, 3u);
        EXPECT_EQ(ours.vertices.size, 36u);
        const gx::DrawRecord& theirs = renderer_.draws[foreign_at];
        EXPECT_EQ(theirs.vertex_count, 3u);
        EXPECT_EQ(theirs.vertices.size, 3u);
    }
};

TEST_F(ForeignLayoutTest, TheProgramsDrawAfterAListFromOutsideUsesItsOwnFormat) {
    const Bytes list = foreign_list();
    GXCallDisplayList(list.data(), uint32_t(list.size()));
    program_draw();
    sync();
    expect_draws(0);
}

TEST_F(ForeignLayoutTest, AListFromOutsideAfterTheProgramsDrawUsesItsOwnFormat) {
    program_draw();
    const Bytes list = foreign_list();
    GXCallDisplayList(list.data(), uint32_t(list.size()));
    sync();
    expect_draws(1);
}

TEST_F(GxTest, AListFromOutsideCopiedIntoARecordingTakesItsLayoutAlong) {
    alignas(32) static const uint8_t nops[32] = {};
    alignas(32) uint8_t outer[256];
    GXOpenDisplayListRecording(outer, sizeof outer);
    GXCallDisplayList(nops, sizeof nops);
    const Bytes layout = layout_loads();
    ASSERT_EQ(GXCloseDisplayListRecording(), 192u);
    EXPECT_EQ(Bytes(outer, outer + layout.size()), layout);
    EXPECT_EQ(Bytes(outer + layout.size(), outer + 192), Bytes(192 - layout.size(), 0));
}

}  // namespace

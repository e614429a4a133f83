#include <gtest/gtest.h>

#include <cstring>

#include "gx_fixture.h"

namespace fifo = platform::gx::fifo;
using namespace gx_test;

namespace {

TEST_F(GxTest, RecordingPadsToThirtyTwoAndLeavesTheStateAsItWas) {
    alignas(32) uint8_t list[64];
    std::memset(list, 0xCD, sizeof list);
    const uint32_t pending = fifo::pending_size();
    const uint32_t blend_before = state().blend_mode;
    GXOpenDisplayListRecording(list, sizeof list);
    GXSetBlendMode(1, 4, 5, 0);                     // 5 bytes
    GXSetScissor(0, 0, 640, 480);                   // 10 bytes
    GXSetTevColor(1, GXColor{0xFF, 0, 0, 0x40});    // 10 bytes
    GXSetNumTevStages(2);                           // dirty: flushed into the list (5 bytes)
    GXSetTargetScissor(0, 0, 640, 480);             // 19 bytes: 49 in all
    EXPECT_EQ(GXCloseDisplayListRecording(), 64u);
    EXPECT_EQ(fifo::pending_size(), pending);
    EXPECT_EQ(state().blend_mode, blend_before);
    EXPECT_EQ(state().gen_mode, 0x4001u);
    EXPECT_EQ(Bytes(list, list + 5), bp(0x410004BD));
    EXPECT_EQ(Bytes(list + 44, list + 49), bp(0x00004401));
    EXPECT_EQ(Bytes(list + 49, list + 64), Bytes(15, 0));
}

TEST_F(GxTest, ReplayingARecordedListAppendsItsBytesAndPublishes) {
    alignas(32) uint8_t list[96];
    GXOpenDisplayListRecording(list, sizeof list);
    int texels = 0;
    GXTexObj tex;
    GXSetupTexObj(&tex, &texels, 4, 4, 6, 0, 0, 0);
    GXLoadTexObj(&tex, 2);  // 30 bytes of BP loads and a 37-byte extension command
    ASSERT_EQ(GXCloseDisplayListRecording(), 96u);

    fifo::begin_frame();
    const uint32_t pending = fifo::pending_size();
    GXCallDisplayList(list, 96);
    EXPECT_EQ(fifo::pending_size(), pending + 96);
    EXPECT_EQ(Bytes(fifo::buffer_data() + pending, fifo::buffer_data() + pending + 96),
              Bytes(list, list + 96));
    EXPECT_EQ(fifo::published_position(), fifo::base_position() + pending + 96);
}

// A recorded tick, patched after recording, replays whole: extension commands
// (here a texture load) are kept, where a foreign display list loses them.
TEST_F(GxTest, AReplayedStreamKeepsItsExtensionCommandsAndItsPatches) {
    fifo::begin_frame();
    const uint32_t start = fifo::pending_size();
    int texels = 0;
    GXTexObj tex;
    GXSetupTexObj(&tex, &texels, 4, 4, 6, 0, 0, 0);
    GXLoadTexObj(&tex, 2);
    const uint32_t end = fifo::pending_size();
    Bytes recorded(fifo::buffer_data() + start, fifo::buffer_data() + end);
    recorded.back() ^= 0x5A;  // a patched byte: no longer what was written
    auto tail = [&] { return Bytes(fifo::buffer_data() + fifo::pending_size() - recorded.size(),
                                   fifo::buffer_data() + fifo::pending_size()); };
    platform_gx_replay_stream(recorded.data(), static_cast<uint32_t>(recorded.size()));
    EXPECT_EQ(tail(), recorded);
    GXCallDisplayList(recorded.data(), static_cast<uint32_t>(recorded.size()));
    EXPECT_NE(tail(), recorded) << "a foreign list loses its extension commands";
}

TEST_F(GxTest, OverflowingRecordingFailsAndNeverWritesPastTheBuffer) {
    alignas(32) uint8_t storage[64];
    std::memset(storage, 0xCD, sizeof storage);
    uint8_t* list = storage;
    GXOpenDisplayListRecording(list, 32);
    GXSetScissor(0, 0, 640, 480);  // 10
    GXSetScissor(0, 0, 640, 480);  // 20
    GXSetScissor(0, 0, 640, 480);  // 30: the next item does not fit
    GXSetBlendMode(1, 4, 5, 0);    // 5 bytes: dropped
    GXInvalidateVertexCache();     // 1 byte would fit, but after a hole it is dropped too
    EXPECT_EQ(GXCloseDisplayListRecording(), 0u);
    EXPECT_EQ(Bytes(storage + 30, storage + 64), Bytes(34, 0xCD));
}

TEST_F(GxTest, CapacityThatIsNotAMultipleOf32IsRefused) {
    uint8_t storage[40];
    std::memset(storage, 0xCD, sizeof storage);
    GXOpenDisplayListRecording(storage, 32);
    for (int i = 0; i < 3; ++i) GXSetScissor(0, 0, 640, 480);
    EXPECT_EQ(GXCloseDisplayListRecording(), 32u);  // 30 padded to 32 fits

    GXOpenDisplayListRecording(storage, 40);  // not a multiple of 32: refused
    GXSetScissor(0, 0, 640, 480);
    std::memset(storage, 0xCD, sizeof storage);
    EXPECT_EQ(GXCloseDisplayListRecording(), 0u);
    EXPECT_EQ(Bytes(storage, storage + 40), Bytes(40, 0xCD));
    // The refused recording still kept its writes out of the FIFO and the state.
    EXPECT_EQ(fifo::pending_size(), 0u);
}

// A list as the game's model data carry it: a draw in the console's encoding.
Bytes foreign_draw_list() {
    Bytes list = {0x90, 0x00, 0x03};  // triangles, format 0, 3 vertices
    for (int v = 0; v < 3; ++v) list.insert(list.end(), {1, 2, 3});  // 3 x u8 positions
    return list;
}

class ForeignListTest : public GxTest {
protected:
    void SetUp() override {
        GxTest::SetUp();
        GXClearVtxDesc();
        GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_U8, 0);  // xyz as u8: 3 bytes a vertex
        GXSetVtxAttrFmt(2, GX_VA_POS, 1, 5, 0);      // a component type without a size
        GXStateFlushIfDirty();
    }
};

TEST_F(ForeignListTest, ExtensionCommandsOfAListFromOutsideAreRemoved) {
    Bytes list = foreign_draw_list();
    // A crafted texture load with a pointer chosen by the data.
    Bytes load = {0x50, 0x00, 0x30, 0};
    load.resize(load.size() + 33, 0x41);
    const Bytes scissor = bp(0x20156156);
    list.insert(list.end(), load.begin(), load.end());
    list.insert(list.end(), scissor.begin(), scissor.end());
    list.resize(64, 0);

    fifo::begin_frame();
    const Bytes appended = capture([&] { GXCallDisplayList(list.data(), 64); });
    Bytes expected = foreign_draw_list();
    expected.insert(expected.end(), scissor.begin(), scissor.end());
    expected.resize(64 - 37, 0);
    // The first list after the GX start comes after the layout it is read with.
    EXPECT_EQ(appended, concat({layout_loads(), expected}));
    EXPECT_EQ(capture([&] { GXCallDisplayList(list.data(), 64); }), expected);
}

TEST_F(ForeignListTest, AListFromOutsideThatCannotBeReadWholeIsRefused) {
    const struct {
        const char* what;
        Bytes list;
    } cases[] = {
        {"draw running past the end", {0x90, 0x00, 0x10, 1, 2, 3}},
        {"invalid opcode", {0x00, 0x18, 0x00}},
        {"draw in a format without a vertex size", {0x92, 0x00, 0x01, 0x50, 0x00, 0x30}},
        {"extension command cut short", {0x50, 0x00, 0x30, 0x00, 0x41}},
        // The command processor sizes the format of a draw of no vertices too.
        {"no vertices in a format without a vertex size", {0x92, 0x00, 0x00}},
        {"no vertices in a format the list made sizeless", concat({cp(0x70, 0x000B), {0x90, 0x00, 0x00}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(capture([&] { GXCallDisplayList(c.list.data(), uint32_t(c.list.size())); }).empty());
    }
}

TEST_F(ForeignListTest, AListFromOutsideThatLoadsAVertexLayoutIsFollowedByTheProgramsOwn) {
    // Format 0 as 2-byte positions for the list's one draw.
    const Bytes list = concat({cp(0x70, 0x0001 | 2 << 1), {0x90, 0x00, 0x01, 1, 2, 3, 4, 5, 6}});
    fifo::begin_frame();
    const Bytes first = capture([&] { GXCallDisplayList(list.data(), uint32_t(list.size())); });
    EXPECT_EQ(first, concat({layout_loads(), list, layout_loads()}));
    // The stream holds the state block's layout again: nothing more to restore.
    EXPECT_EQ(capture([&] { GXCallDisplayList(list.data(), uint32_t(list.size())); }),
              concat({list, layout_loads()}));
    const Bytes plain = foreign_draw_list();
    EXPECT_EQ(capture([&] { GXCallDisplayList(plain.data(), uint32_t(plain.size())); }), plain);
}

TEST_F(ForeignListTest, ARecordedListLosesItsTrustWhenItsBytesChange) {
    alignas(32) uint8_t list[64];
    int data = 0;
    GXOpenDisplayListRecording(list, sizeof list);
    GXSetArray(GX_VA_POS, &data, 4, 3, 0);  // 16 bytes of extension, then a CP load
    ASSERT_EQ(GXCloseDisplayListRecording(), 32u);
    EXPECT_EQ(capture([&] { GXCallDisplayList(list, 32); }), Bytes(list, list + 32));

    list[4] ^= 0xFF;  // the pointer now comes from somewhere else
    const Bytes appended = capture([&] { GXCallDisplayList(list, 32); });
    EXPECT_EQ(appended, concat({layout_loads(), cp(0xB0, 3), Bytes(32 - 16 - 6, 0)}));
}

TEST_F(GxTest, CallingAListWhileRecordingNestsItByCopyWhenItFits) {
    alignas(32) uint8_t inner[32], outer[64], small[32];
    GXOpenDisplayListRecording(inner, sizeof inner);
    GXSetTargetScissor(1, 2, 3, 4);  // 19 bytes, padded to 32
    ASSERT_EQ(GXCloseDisplayListRecording(), 32u);

    GXOpenDisplayListRecording(outer, sizeof outer);
    GXInvalidateVertexCache();
    GXCallDisplayList(inner, 32);
    ASSERT_EQ(GXCloseDisplayListRecording(), 64u);
    EXPECT_EQ(outer[0], 0x48);
    EXPECT_EQ(Bytes(outer + 1, outer + 33), Bytes(inner, inner + 32));
    EXPECT_EQ(Bytes(outer + 33, outer + 64), Bytes(31, 0));

    GXOpenDisplayListRecording(small, sizeof small);
    GXInvalidateVertexCache();
    GXCallDisplayList(inner, 32);  // 33 bytes do not fit in 32
    EXPECT_EQ(GXCloseDisplayListRecording(), 0u);
}

TEST_F(GxTest, AutomaticCountIsRefusedWhileRecording) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(32) uint8_t list[64];
    EXPECT_DEATH(
        {
            GXOpenDisplayListRecording(list, sizeof list);
            GXBegin(GX_TRIANGLES, 0, GX_AUTO);
        },
        "GXBegin: GX_AUTO not supported in display lists");
}

TEST_F(GxTest, OffscreenPassWhileRecordingGoesIntoTheListAndPublishesNothing) {
    alignas(32) uint8_t list[32];
    fifo::begin_frame();
    const uint64_t published = fifo::published_position();
    GXOpenDisplayListRecording(list, sizeof list);
    GXBeginOffscreenPass(320, 240);
    EXPECT_EQ(fifo::published_position(), published);
    ASSERT_EQ(GXCloseDisplayListRecording(), 32u);
    EXPECT_EQ(Bytes(list, list + 11), concat({Bytes{0x50, 0x00, 0x39}, be32(320), be32(240)}));
}

}  // namespace

/*
 * Checks the vertex side of GX: what each call leaves in the state, and which bytes it appends to
 * the fifo. A test runs a call under capture and compares the returned bytes with a stream built
 * from cp, xf and be32 pieces. Descriptor and format setters are judged by the state words and
 * dirty bits, while arrays, texture coordinate generation and draws are judged mainly by their
 * bytes. Several tests clear the dirty mask or restore the format words first, so that a check
 * sees only its own call.
 */
#include <gtest/gtest.h>

#include "gx_fixture.h"

namespace fifo = platform::gx::fifo;
using namespace gx_test;

namespace {

TEST_F(GxTest, ClearingTheDescriptorLeavesPositionOnlyEvenAfterBinormals) {
    GXSetVtxDesc(GX_VA_NBT, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_NONE);
    EXPECT_EQ((state().vtx_desc_low >> 11) & 3, 3u);  // NBT still present keeps the normal bits
    // Starts at a value that matches neither expected type, so a query that wrote nothing would
    // fail.
    uint32_t type = 9;
    GXQueryVtxDesc(GX_VA_NRM, &type);
    EXPECT_EQ(type, GX_NONE);
    GXQueryVtxDesc(GX_VA_NBT, &type);
    EXPECT_EQ(type, GX_INDEX16);

    GXClearVtxDesc();
    // 0x200 is 1 << 9, the position field set to direct; the normal bits at 11 and 12 are gone, so
    // clearing has to drop NBT as well as NRM.
    EXPECT_EQ(capture(GXStateFlushIfDirty), concat({cp(0x50, 0x200), cp(0x60, 0), xf(0x1008, {0})}));
}

TEST_F(GxTest, DescriptorListsSetAndQueryEveryAttribute) {
    const GXVtxDescList list[] = {{GX_VA_PNMTXIDX, GX_DIRECT}, {GX_VA_TEX0MTXIDX + 7, GX_DIRECT},
                                  {GX_VA_CLR1, GX_INDEX8},     {GX_VA_TEX0 + 7, GX_INDEX16},
                                  {GX_VA_NRM, GX_INDEX8},      {GX_VA_NULL, GX_NONE}};
    GXSetVtxDescList(list);
    // The 1u << 9 is the position, which the list does not name: a list changes only its own
    // attributes and the initial direct position stays.
    EXPECT_EQ(state().vtx_desc_low, 1u | 1u << 8 | 1u << 9 | 2u << 11 | 2u << 15);
    // Each texture coordinate takes two bits, so coordinate 7 sits at bit 14, and GX_INDEX16 is 3.
    EXPECT_EQ(state().vtx_desc_high, 3u << 14);
    // Room for attributes 0 to 20, then NBT at 21 and the GX_VA_NULL terminator at 22.
    GXVtxDescList queried[23];
    GXQueryVtxDescList(queried);
    EXPECT_EQ(queried[0].type, GX_DIRECT);
    EXPECT_EQ(queried[8].type, GX_DIRECT);
    EXPECT_EQ(queried[GX_VA_POS].type, GX_DIRECT);
    EXPECT_EQ(queried[GX_VA_NRM].type, GX_INDEX8);
    EXPECT_EQ(queried[GX_VA_CLR1].type, GX_INDEX8);
    EXPECT_EQ(queried[20].type, GX_INDEX16);
    EXPECT_EQ(queried[21].attr, GX_VA_NBT);
    EXPECT_EQ(queried[21].type, GX_NONE);
    EXPECT_EQ(queried[22].attr, GX_VA_NULL);
}

TEST_F(GxTest, AttributeFormatsLandInTheirBitsAndReadBack) {
    // A texture coordinate's fields can straddle two words: for GX_VA_TEX0 + 4 the count and type
    // go to bits 27 and 28 of group B, but the fraction 9 to the bottom of group C. The normal
    // case expects no bits for its fraction of 14, yet the query must still return 14.
    const struct {
        uint32_t attr, cnt, type;
        uint8_t frac;
        uint32_t a, b, c;  // bits expected in groups A, B, C beyond the initial ones
    } cases[] = {
        {GX_VA_POS, 1, GX_F32, 0, 1 | 4 << 1, 0, 0},
        {GX_VA_POS, 0, GX_S16, 12, 3 << 1 | 12 << 4, 0, 0},
        {GX_VA_NRM, 2, GX_S16, 14, 1u << 9 | 3 << 10 | 1u << 31, 0, 0},
        {GX_VA_CLR1, 1, 5, 0, 1 << 17 | 5 << 18, 0, 0},
        {GX_VA_TEX0, 1, GX_U16, 7, 1 << 21 | 2 << 22 | 7u << 25, 0, 0},
        {GX_VA_TEX0 + 3, 1, GX_S8, 3, 0, 1 << 18 | 1 << 19 | 3 << 22, 0},
        {GX_VA_TEX0 + 4, 1, GX_F32, 9, 0, 1u << 27 | 4u << 28, 9},
        {GX_VA_TEX0 + 7, 0, GX_S16, 31, 0, 0, 3 << 24 | 31u << 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attr);
        GXSetVtxAttrFmt(3, c.attr, c.cnt, c.type, c.frac);
        EXPECT_EQ(state().vtx_attr_fmt_a[3], 1u << 30 | c.a);
        EXPECT_EQ(state().vtx_attr_fmt_b[3], 1u << 31 | c.b);
        EXPECT_EQ(state().vtx_attr_fmt_c[3], c.c);
        uint32_t cnt, type;
        uint8_t frac;
        GXQueryVtxAttrFmt(3, c.attr, &cnt, &type, &frac);
        EXPECT_EQ(cnt, c.cnt);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(frac, c.frac);
        // Puts the initial words back; otherwise the fields of this case would remain and break
        // the exact comparison in the next one.
        state().vtx_attr_fmt_a[3] = 1u << 30;
        state().vtx_attr_fmt_b[3] = 1u << 31;
        state().vtx_attr_fmt_c[3] = 0;
    }
    state().format_dirty_mask = 0;
    // The format words stay as they were, but the format is still marked dirty: bit 5 of the mask
    // for format 5.
    GXSetVtxAttrFmt(5, GX_POS_MTX_ARRAY, 1, 1, 1);  // not an attribute with a format
    EXPECT_EQ(state().vtx_attr_fmt_a[5], 1u << 30);
    EXPECT_EQ(state().format_dirty_mask, 1 << 5);
    EXPECT_TRUE(state().dirty & GXDirtyVtxAttrFmt);
}

TEST_F(GxTest, AttributeFormatListsSetEveryRecordAndQueryTwelve) {
    const GXVtxAttrFmtList list[] = {{GX_VA_POS, 1, GX_S16, 8}, {GX_VA_TEX0 + 1, 1, GX_U8, 4},
                                     {GX_VA_NULL, 0, 0, 0}};
    GXSetVtxAttrFmtList(6, list);
    // Twelve attributes from the position on, plus the terminator. The index is the attribute less
    // GX_VA_POS, so GX_VA_TEX0 + 1 is found at 5.
    GXVtxAttrFmtList queried[13];
    GXQueryVtxAttrFmtList(6, queried);
    EXPECT_EQ(queried[0].attr, GX_VA_POS);
    EXPECT_EQ(queried[0].type, GX_S16);
    EXPECT_EQ(queried[0].frac, 8);
    EXPECT_EQ(queried[5].attr, GX_VA_TEX0 + 1);
    EXPECT_EQ(queried[5].frac, 4);
    EXPECT_EQ(queried[12].attr, GX_VA_NULL);
    const GXVtxAttrFmtList empty[] = {{GX_VA_NULL, 0, 0, 0}};
    state().format_dirty_mask = 0;
    // A list holding only its terminator sets no attribute and still marks format 7 dirty.
    GXSetVtxAttrFmtList(7, empty);
    EXPECT_EQ(state().format_dirty_mask, 1 << 7);
}

TEST_F(GxTest, ArraysCarryPointerSizeOrderAndStride) {
    static const uint8_t data[64] = {};
    const uint64_t address = reinterpret_cast<uintptr_t>(data);
    // The address travels as 64 bits, high word first, whatever the host's byte order.
    const Bytes pointer = concat({be32(uint32_t(address >> 32)), be32(uint32_t(address))});
    // Colour 0 is array 2, which gives both the 0x12 in the command and the stride register 0xB2.
    // The last argument becomes the single byte after the size.
    EXPECT_EQ(capture([] { GXSetArray(GX_VA_CLR0, data, 64, 4, 1); }),
              concat({{0x50, 0x00, 0x12}, pointer, be32(64), {1}, cp(0xB2, 4)}));
    // NBT has no array of its own: it uses array 1, that of the normals.
    EXPECT_EQ(capture([] { GXSetArray(GX_VA_NBT, data, 64, 36, 0); }),
              concat({{0x50, 0x00, 0x11}, pointer, be32(64), {0}, cp(0xB1, 36)}));
    // The light array is array 15, slot 24 of the indexed loads from array D.
    EXPECT_EQ(capture([] { GXSetArray(GX_LIGHT_ARRAY, data, 64, 64, 0); }),
              concat({{0x50, 0x00, 0x1F}, pointer, be32(64), {0}, cp(0xBF, 64)}));
    // Matrix indices are not fetched from an array, so nothing is written.
    EXPECT_TRUE(capture([] { GXSetArray(GX_VA_PNMTXIDX, data, 64, 1, 0); }).empty());
}

TEST_F(GxTest, TexCoordGenerationWritesGeneratorPostTransformAndMatrixIndex) {
    // In the emboss row, function 3 selects light 1 at bit 15 and source 13 puts a 1 at bit 12.
    const struct {
        uint32_t func, src, word;
    } cases[] = {
        {0, 0, 4 | 0 << 7 | 2},           // 3x4 from positions
        {1, 4, 5 << 7},                   // 2x4 from texture coordinate 0
        {1, 2, 4 | 3 << 7},               // binormals
        {3, 13, 5 << 7 | 0x10 | 1 << 12 | 1 << 15},  // emboss with light 1
        {10, 19, 0x120},
        {10, 20, 0x130},
        {11, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func * 100 + c.src);
        const Bytes bytes = capture([&] { GXSetTexCoordGen2(5, c.func, c.src, 30, 1, 70); });
        // Read after the capture, since the expected bytes repeat the whole updated word,
        // including the fields of other coordinates.
        const uint32_t index_b = state().matrix_index_b;
        EXPECT_EQ((index_b >> 6) & 0x3F, 30u);
        // Coordinate 5 picks registers 0x1040 + 5 and 0x1050 + 5. Post-transform matrix 70 is
        // stored as 70 - 64 = 6, with the normalise flag at bit 8.
        EXPECT_EQ(bytes, concat({xf(0x1045, {c.word}), xf(0x1055, {6 | 1 << 8}), cp(0x40, index_b),
                                 xf(0x1019, {index_b})}));
    }
}

TEST_F(GxTest, NumTexGensSetsGenerationModeAndTheXfCount) {
    // Only the XF count is written at once; the generation mode changes in the state and waits as
    // dirty.
    EXPECT_EQ(capture([] { GXSetNumTexGens(3); }), xf(0x103F, {3}));
    EXPECT_EQ(state().gen_mode & 0xF, 3u);
    EXPECT_TRUE(state().dirty & GXDirtyGenMode);
}

TEST_F(GxTest, AutomaticCountDrawGetsItsSizePatchedAtTheEnd) {
    fifo::begin_frame();
    const Bytes draw = capture([] {
        GXBegin(GX_TRIANGLES, 0, GX_AUTO);
        for (int v = 0; v < 3; ++v) GXWriteVtx3F32(1.0f, 2.0f, 3.0f);
        GXEnd();
    });
    // A four-byte command and a four-byte size, then 3 vertices of 3 floats: 36 bytes. The size is
    // known only once GXEnd has run.
    ASSERT_EQ(draw.size(), 8u + 36);
    EXPECT_EQ(Bytes(draw.begin(), draw.begin() + 8), concat({{0x50, 0x00, 0x40, 0x90}, be32(36)}));
    // GXEnd publishes everything pending, so the published position reaches the end of the written
    // data.
    EXPECT_EQ(fifo::published_position(), fifo::base_position() + fifo::pending_size());
}

TEST_F(GxTest, CountedDrawWarnsOnUnevenDataButKeepsIt) {
    fifo::begin_frame();
    const Bytes draw = capture([] {
        GXBegin(GX_QUADS, 2, 4);
        // Seven bytes cannot divide evenly among 4 vertices; the header still says 4 and no byte
        // is dropped or padded.
        for (int i = 0; i < 7; ++i) GXWriteU8(0xEE);
        GXEnd();
    });
    EXPECT_EQ(draw, concat({{0x82, 0x00, 0x04}, Bytes(7, 0xEE)}));
    const uint64_t published = fifo::published_position();
    EXPECT_TRUE(capture(GXEnd).empty());  // no open primitive: nothing, no publish
    EXPECT_EQ(fifo::published_position(), published);
}

TEST_F(GxTest, IndexedDrawChecksItsArguments) {
    // The threadsafe style starts the test program afresh for each death test instead of
    // continuing in a forked copy, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const uint16_t indices[4] = {0, 1, 2, 3};
    EXPECT_DEATH(GXBeginIndexed(0, 0, indices, 3), "GXBeginIndexed: vertex count must be nonzero");
    EXPECT_DEATH(GXBeginIndexed(0, 3, nullptr, 3), "GXBeginIndexed: indices must not be null");
    EXPECT_DEATH(GXBeginIndexed(0, 3, indices, 0), "GXBeginIndexed: index count must be nonzero");
    EXPECT_DEATH(GXBeginIndexed(0, 3, indices, 4),
                 "GXBeginIndexed: index count must describe whole triangles");
    // At two bytes an index this is 0x100000002 bytes, more than 32 bits hold. The check must come
    // before any index is read, as the array has only four.
    EXPECT_DEATH(GXBeginIndexed(0, 3, indices, 0x80000001u /* a multiple of 3 */),
                 "GXBeginIndexed: index data size overflow");
}

TEST_F(GxTest, VertexWritersAppendBigEndianComponents) {
    // Float colours are scaled by 255 and truncated: 0.5 gives 127.5 and so 0x7F, not 0x80.
    const struct {
        const char* what;
        std::function<void()> call;
        Bytes bytes;
    } cases[] = {
        {"3 x s16", [] { GXWriteVtx3S16(-1, 2, -3); }, {0xFF, 0xFF, 0x00, 0x02, 0xFF, 0xFD}},
        {"2 x s8", [] { GXWriteVtx2S8(-2, 5); }, {0xFE, 0x05}},
        {"normal 3 x f32", [] { GXWriteVtxNormal3F32(1, 0, -1); },
         concat({be32(0x3F800000), be32(0), be32(0xBF800000)})},
        {"colour from floats", [] { GXWriteVtxColor4F32(1.0f, 0.5f, 0.0f, 0.2f); },
         {0xFF, 0x7F, 0x00, 0x33}},
        {"colour bytes", [] { GXWriteVtxColor4U8(1, 2, 3, 4); }, {1, 2, 3, 4}},
        {"colour word", [] { GXWriteVtxColor1U32(0x11223344); }, {0x11, 0x22, 0x33, 0x44}},
        {"texture coordinate indices", [] { GXWriteVtxTexCoordIndex16(0x1234); GXWriteVtxTexCoordIndex8(9); },
         {0x12, 0x34, 0x09}},
        {"raw 64-bit", [] { GXWriteU64(0x0102030405060708ull); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"raw 4 x f32", [] { GXWrite4F32(0, 0, 0, 2); }, concat({be32(0), be32(0), be32(0), be32(0x40000000)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capture(c.call), c.bytes);
    }
}

}  // namespace

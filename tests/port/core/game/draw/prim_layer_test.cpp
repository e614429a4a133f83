// Prim records, ordering tables, the arena and texture references.
#include <gtest/gtest.h>

#include "game/sbl/gx_trace.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/host/os_layer.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/run_program.h"

namespace {

// Tests how prims are built, stored, linked and walked, both by reading the records in memory and
// by logging what a walk sends. prim_add copies a record to the arena cursor and links it into a
// bucket, or, with no table, appends it to an open run that prim_link_table links later. Walk
// tests tell prims apart by colour, so neighbouring prims need different ones: a repeated colour
// is not sent again. The commands write their argument into the same log, which puts both kinds in
// one sequence.
class PrimLayerTest : public DrawTest {
protected:
    static void marker(uint64_t argument) { sbl_gx_trace("command %llu", static_cast<unsigned long long>(argument)); }
    static GfxCmd command(uint64_t argument) {
        GfxCmd cmd{};
        // The kind selects a command that runs its function during the walk, and the low byte 0x18
        // is the length that is copied into the arena.
        cmd.tag = (kPrimCmdOwn << kPrimKindShift) | 0x18;
        cmd.function = &marker;
        cmd.argument = argument;
        return cmd;
    }
    // The material colours and command markers a table walk sends, in order.
    static Lines visits(const SblGxLog& log) {
        Lines out;
        for (const std::string& line : log.lines()) {
            if (line.rfind("GXSetChanMatColor", 0) == 0 || line.rfind("command", 0) == 0) out.push_back(line);
        }
        return out;
    }
    // Follows a single link. For a bucket with a prim this is the newest record; an empty one
    // links to the bucket below it.
    static uint8_t* bucket_target(uint32_t index) {
        return static_cast<uint8_t*>(prim_link_decode(prim_get_main_table()->buckets[index].link));
    }
};

TEST_F(PrimLayerTest, LinksRoundTripAndNeverCollideWithTheEndMarkers) {
    uint8_t* begin = prim_arena_begin();
    // The first arena byte encodes as 8, which keeps 0 free. Both 0 and 0xFFFFFFFF decode to null,
    // so neither can be mistaken for a record.
    EXPECT_EQ(prim_link_encode(begin), 8u);
    EXPECT_EQ(prim_link_decode(8), begin);
    // Table buckets are linked with the same encoding as prims, so the far end of the table must
    // round-trip too.
    GfxBucket* last = &prim_get_main_table()->buckets[4095];
    EXPECT_EQ(prim_link_decode(prim_link_encode(last)), last);
    EXPECT_EQ(prim_link_decode(0), nullptr);
    EXPECT_EQ(prim_link_decode(0xFFFFFFFF), nullptr);
    // An address in front of the arena has no valid link, and the process stops instead of storing
    // a wrong one.
    EXPECT_DEATH(prim_link_encode(begin - 1), "prim outside the arena cannot be linked");
}

TEST_F(PrimLayerTest, TableWalkVisitsHighBucketsFirstAndNewestFirstWithinOne) {
    GfxTable* table = prim_get_main_table();
    const GfxRect a = rect(rgba(0xA, 0, 0, 0x80), 0, 0, 1, 1), b = rect(rgba(0xB, 0, 0, 0x80), 0, 0, 1, 1),
                  c = rect(rgba(0xC, 0, 0, 0x80), 0, 0, 1, 1);
    // Buckets are walked 9, 5, 3. Bucket 3 received a and then c, and a new prim goes to the front
    // of its bucket, so c is drawn before a.
    prim_add(&a, table, 3);
    prim_add(&b, table, 9);
    prim_add(&c, table, 3);
    const GfxCmd cmd = command(5);
    prim_add(&cmd, table, 5);
    SblGxLog log;
    prim_table_draw(table);
    EXPECT_EQ(visits(log), (Lines{"GXSetChanMatColor chan 4  0b 00 00 80", "command 5",
                                  "GXSetChanMatColor chan 4  0c 00 00 80", "GXSetChanMatColor chan 4  0a 00 00 80"}));
}

TEST_F(PrimLayerTest, BucketChoiceReservesTheTopBuckets) {
    struct Case {
        bool top;
        // Plain prims get 4093 for -1 and 4092 for other values out of range. Prims with the top
        // flag get 4095 for -1 and 4094 for any other bucket tried, even the valid 3, so they are
        // drawn ahead of plain ones.
        int32_t bucket;
        uint32_t expected;
    } cases[] = {{false, -1, 4093}, {false, 5000, 4092}, {false, -7, 4092}, {false, 12, 12},
                 {true, -1, 4095},  {true, 3, 4094},     {true, 5000, 4094}};
    for (const Case& c : cases) {
        prim_layer_reset(layer_.arena());
        GfxRect r = rect(0, 0, 0, 1, 1);
        if (c.top) prim_set_flags(&r, 0x20000);
        // The cursor before the add is the address at which the record will be stored, which is
        // what the bucket must then link to.
        uint8_t* stored = prim_arena_get_cursor();
        prim_add(&r, prim_get_main_table(), c.bucket);
        EXPECT_EQ(bucket_target(c.expected), stored) << c.bucket << (c.top ? " top" : "");
    }
    // Closing a run ignores the given prim's top flag.
    prim_layer_reset(layer_.arena());
    GfxPrim* header = static_cast<GfxPrim*>(prim_queue_break());
    // If the flag counted here, -1 would lead to bucket 4095; the run lands in 4093 like a plain
    // prim.
    header->tag |= kPrimTop;
    prim_link_table(header, prim_get_main_table(), -1);
    EXPECT_EQ(bucket_target(4093), reinterpret_cast<uint8_t*>(header));
}

TEST_F(PrimLayerTest, PrimsAndCommandsPastTheArenaAreDroppedAndCounted) {
    const GfxRect r = rect(0, 0, 0, 1, 1);
    // A rect takes 0x30 bytes. The arena is a whole multiple of that, so this many rects end
    // exactly at its end.
    constexpr uint32_t kFits = kPrimArenaBytes / 0x30;
    const uint32_t before = prim_limit_counts().prims_dropped;
    for (uint32_t i = 0; i < kFits; ++i) prim_add(&r, prim_get_main_table(), 0);
    EXPECT_EQ(prim_limit_counts().prims_dropped, before) << "a full arena drops nothing that fits";
    EXPECT_EQ(prim_arena_get_cursor(), prim_arena_end());
    // Three ways to run out of room: a prim for a table, a prim for a run and a queued command.
    // Each adds one to the count, which the layer reset does not clear.
    prim_add(&r, prim_get_main_table(), 0);
    prim_add(&r, nullptr, 0);
    gxstate_queue_efb_copy(3, prim_get_main_table(), 0);
    EXPECT_EQ(prim_limit_counts().prims_dropped, before + 3);
    prim_layer_reset(layer_.arena());
    prim_add(&r, prim_get_main_table(), 0);
    EXPECT_EQ(prim_limit_counts().prims_dropped, before + 3) << "a fresh frame has room again";
}

TEST_F(PrimLayerTest, AddingAdvancesTheCursorByTheStoredLength) {
    uint8_t* start = prim_arena_get_cursor();
    const GfxRect r = rect(0, 0, 0, 1, 1);
    prim_add(&r, prim_get_main_table(), 0);
    EXPECT_EQ(prim_arena_get_cursor() - start, 0x30);
    gxstate_queue_alpha_update(1, prim_get_main_table(), 0);
    // The command adds 0x20 to the rect's 0x30. Its tag, read at 0x30, carries that 0x20 in the
    // low byte.
    EXPECT_EQ(prim_arena_get_cursor() - start, 0x50);
    const uint32_t tag = *reinterpret_cast<const uint32_t*>(start + 0x30);
    EXPECT_EQ(tag & 0xF0FF, 0x9020u);
    // An odd size byte copies whole 16-bit units only.
    GfxRect odd = r;
    // 0x2F bytes hold 23 whole units of two bytes, so 0x2E are stored and the cursor moves to 0x7E
    // from the start.
    odd.head.tag = (odd.head.tag & ~0xFFu) | 0x2F;
    prim_add(&odd, nullptr, 0);
    EXPECT_EQ(prim_arena_get_cursor() - start, 0x50 + 0x2E);
    // Empty prims are not stored.
    GfxRect empty = r;
    // Kind 0xF in bits 12 to 15 marks a prim as empty, whatever its length byte says.
    empty.head.tag = 0xF030;
    prim_add(&empty, prim_get_main_table(), 0);
    EXPECT_EQ(prim_arena_get_cursor() - start, 0x50 + 0x2E);
}

TEST_F(PrimLayerTest, AFullArenaDropsThePrimAndKeepsTheCursor) {
    const GfxRect r = rect(0, 0, 0, 1, 1);
    // One byte too few for a rect. The prim is dropped whole: the cursor stays and bucket 0 keeps
    // its end marker. With exactly 0x30 bytes left it fits.
    prim_arena_set_cursor(prim_arena_end() - 0x2F);
    prim_add(&r, prim_get_main_table(), 0);
    EXPECT_EQ(prim_arena_get_cursor(), prim_arena_end() - 0x2F);
    EXPECT_EQ(prim_get_main_table()->buckets[0].link, 0xFFFFFFFFu);
    prim_arena_set_cursor(prim_arena_end() - 0x30);
    prim_add(&r, prim_get_main_table(), 0);
    EXPECT_EQ(prim_arena_get_cursor(), prim_arena_end());
    // No room for a command, a run header or a terminator: nothing is written.
    gxstate_queue_alpha_update(1, prim_get_main_table(), 1);
    // Bucket 1 still links to bucket 0, as in an empty table, so the dropped command left no
    // half-made link behind.
    EXPECT_EQ(prim_get_main_table()->buckets[1].link, prim_link_encode(&prim_get_main_table()->buckets[0]));
    EXPECT_EQ(prim_queue_break(), prim_arena_end());
    prim_link_table(nullptr, prim_get_main_table(), 2);
    EXPECT_EQ(prim_arena_get_cursor(), prim_arena_end());
}

TEST_F(PrimLayerTest, ARunIsDrawnInStorageOrderAtItsBucket) {
    GfxTable* table = prim_get_main_table();
    const GfxRect before = rect(rgba(1, 0, 0, 0), 0, 0, 1, 1), after = rect(rgba(5, 0, 0, 0), 0, 0, 1, 1);
    prim_add(&before, table, 8);
    // Opens a run. Records added without a table now lie one after another behind this header,
    // until prim_link_table closes the run and hangs it into a bucket as one entry.
    void* header = prim_queue_break();
    for (uint8_t i = 2; i <= 4; ++i) {
        const GfxRect r = rect(rgba(i, 0, 0, 0), 0, 0, 1, 1);
        prim_add(&r, nullptr, 0);
    }
    const GfxCmd cmd = command(7);
    prim_add(&cmd, nullptr, 0);
    // The run is walked oldest first, 2, 3, 4 and then the command, unlike separate prims in one
    // bucket. Bucket 6 places all of it between the prims in 8 and 2.
    prim_link_table(header, table, 6);
    prim_add(&after, table, 2);
    SblGxLog log;
    prim_table_draw(table);
    EXPECT_EQ(visits(log), (Lines{"GXSetChanMatColor chan 4  01 00 00 00", "GXSetChanMatColor chan 4  02 00 00 00",
                                  "GXSetChanMatColor chan 4  03 00 00 00", "GXSetChanMatColor chan 4  04 00 00 00",
                                  "command 7", "GXSetChanMatColor chan 4  05 00 00 00"}));
}

TEST_F(PrimLayerTest, TextureReferencesInternOncePerFrame) {
    TestTexture one(8, 8, 6), two(8, 8, 6);
    const uint32_t first = gxstate_tex_ref_intern(&one.texture);
    // Reference 0 means no texture; it is also the answer for a null texture.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(gxstate_tex_ref_intern(&one.texture), first);
    EXPECT_NE(gxstate_tex_ref_intern(&two.texture), first);
    EXPECT_EQ(gxstate_tex_ref_intern(nullptr), 0u);
    EXPECT_EQ(gxstate_tex_ref_deref(first), &one.texture);
    for (uint32_t bad : {0u, 99u, 0xFFFFFFFFu}) EXPECT_EQ(gxstate_tex_ref_deref(bad), nullptr) << bad;
    // References are valid for one frame. After the reset the old number no longer resolves,
    // although the texture still exists.
    gxstate_tex_ref_reset();
    EXPECT_EQ(gxstate_tex_ref_deref(first), nullptr);
    // Keeps all textures alive at once, so each has its own address and takes its own reference.
    std::vector<std::unique_ptr<TestTexture>> many;
    for (int i = 0; i < kTexRefsMax; ++i) {
        many.push_back(std::make_unique<TestTexture>(4, 4, 6));
        gxstate_tex_ref_intern(&many.back()->texture);
    }
    // Past the frame's limit a new texture is refused, counted and reported once;
    // those already in keep their references.
    const uint32_t refused = prim_limit_counts().textures_refused;
    // Two refusals within the capture must give a single line of output, while the counter rises
    // by two.
    const std::string report = test_support::capture_stdout([&] {
        EXPECT_EQ(gxstate_tex_ref_intern(&one.texture), 0u);
        EXPECT_EQ(gxstate_tex_ref_intern(&one.texture), 0u);
    });
    EXPECT_EQ(report, "gxstate: more than 256 textures in one frame\n");
    EXPECT_EQ(prim_limit_counts().textures_refused, refused + 2);
    // The first texture interned after the reset has reference 1, and a full list still finds it.
    EXPECT_EQ(gxstate_tex_ref_intern(&many.front()->texture), 1u);
    GfxQuadTex quad{};
    quad.head.tag = kQuadTexTag;
    quad.head.program = kQuadTexProgram;
    ASSERT_TRUE(prim_set_tex_keep_mode(&quad, &two.texture, 0));
    EXPECT_EQ(quad.tex.tex, 0u) << "a refused texture leaves the prim without one, so it is not drawn";
    EXPECT_EQ(prim_limit_counts().textures_refused, refused + 3);
}

TEST_F(PrimLayerTest, SettersChangeOnlyTheirBitsAndRefuseEmptyPrims) {
    TestTexture texture(8, 8, 6);
    GfxRectTex r = rect_tex(0, 0, 0, 1, 1);
    ASSERT_TRUE(prim_set_tex_keep_mode(&r, &texture.texture, 1));
    // The reference is stored at offset 0x40, the last word before the place where layers begin.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(&r) + 0x40),
              gxstate_tex_ref_intern(&texture.texture));
    // This setter leaves the bound bit clear and puts its last argument into tag bits 20 to 22;
    // prim_set_tex below does set the bit.
    EXPECT_EQ(r.head.tag & kPrimBound, 0u);
    EXPECT_EQ((r.head.tag >> 20) & 7, 1u);
    ASSERT_TRUE(prim_set_tex(&r, &texture.texture, 0, 1, 2, 1, 0));
    EXPECT_NE(r.head.tag & kPrimBound, 0u);
    // The two wrap arguments 1 and 2 share a byte, the first in the low four bits: 0x21. The
    // filter arguments 1 and 0 pack the same way to 0x01.
    EXPECT_EQ(r.tex.wrap, 0x21);
    EXPECT_EQ(r.tex.filter, 0x01);

    GfxRect plain = rect(0, 0, 0, 1, 1);
    EXPECT_FALSE(prim_set_tex(&plain, &texture.texture, 0, 0, 0, 0, 0));  // untextured
    EXPECT_FALSE(prim_set_tex_keep_mode(&r, nullptr, 0));
    // Matrix slots end at 7.
    EXPECT_FALSE(prim_set_matrix(&plain, 8));
    EXPECT_FALSE(prim_set_layers(&r, 1));  // no layer bit

    ASSERT_TRUE(prim_set_blend(&plain, 1));
    EXPECT_EQ(plain.blend, 0x141);
    EXPECT_NE(plain.head.tag & kPrimBlend, 0u);
    // Mode 4 clears the blend bit and succeeds, whereas the unknown mode 7 sets the bit with a
    // blend word of 0.
    ASSERT_TRUE(prim_set_blend(&plain, 4));
    EXPECT_EQ(plain.head.tag & kPrimBlend, 0u);
    ASSERT_TRUE(prim_set_blend(&plain, 7));
    EXPECT_EQ(plain.blend, 0);
    EXPECT_NE(plain.head.tag & kPrimBlend, 0u);

    GfxRectTex flagged = r;
    flagged.head.tag |= kPrimLayers | (1u << 10) | (3u << 16) | kPrimCopyFirst | kPrimDepthUpdate | kPrimTop |
                        kPrimCompareAlways | 0x80000000u | kPrimBlend;
    // What -1 must leave: the tag without its blend, bound and copy-first bits and its top four
    // bits. The named flags afterwards add their own bits to that and nothing else.
    const uint32_t kept = flagged.head.tag & ~(kPrimBlend | kPrimBound | kPrimCopyFirst | 0xF0000000u);
    ASSERT_TRUE(prim_set_flags(&flagged, -1));
    EXPECT_EQ(flagged.head.tag, kept);
    ASSERT_TRUE(prim_set_flags(&flagged, 0x40000 | 0x10000));
    EXPECT_EQ(flagged.head.tag, kept | kPrimCompareAlways | kPrimDepthUpdate);

    GfxRect empty = plain;
    empty.head.tag = 0xF030;
    const GfxRect before = empty;
    // Refusing must not write anything, so the whole record is compared with its copy. Blend mode
    // 4 is accepted even on an empty prim.
    EXPECT_FALSE(prim_set_blend(&empty, 0));
    EXPECT_FALSE(prim_set_matrix(&empty, 1));
    EXPECT_FALSE(prim_set_flags(&empty, 1));
    EXPECT_EQ(std::memcmp(&empty, &before, sizeof empty), 0);
    EXPECT_TRUE(prim_set_blend(&empty, 4));
}

TEST_F(PrimLayerTest, TevWordsAndBlendWordsFollowTheirTables) {
    EXPECT_EQ(prim_blend_word(0), 0x541);
    EXPECT_EQ(prim_blend_word(3), 0x031);
    EXPECT_EQ(prim_blend_word(4), 0);
    EXPECT_EQ(prim_tev_word(0, 0, 0), 0xF673EA3Cu);
    EXPECT_EQ(prim_tev_word(9, 0, 0), 0xBFF2BFFCu);
    // Layers combine with the stage before: rasterised inputs become the previous stage's.
    const uint32_t layered = prim_tev_word(0, 1, 1);
    // In the plain word 0xF673EA3C this field is 10, the rasterised colour. Layering turns it into
    // 0, so the second stage multiplies its texture with the first stage's result.
    EXPECT_EQ((layered >> 10) & 0xF, 0u);  // colour c: rasterised colour -> previous colour
    EXPECT_EQ((layered >> 26) & 7, 0u);    // alpha c: rasterised alpha -> previous alpha
    EXPECT_EQ((layered >> 6) & 0xF, 8u);   // the texture input stays
}

TEST_F(PrimLayerTest, QueuedLineWidthSplitsWidthAndOffset) {
    struct Case {
        int32_t width, offset;
        uint8_t expected_width;
        uint32_t expected_offset;
    } cases[] = {{-1, 3, 6, 5}, {10, 3, 10, 3}, {12, -1, 12, 5}};
    for (const Case& c : cases) {
        prim_layer_reset(layer_.arena());
        gxstate_queue_line_width(c.width, c.offset, prim_get_main_table(), 4);
        // Queuing merely stores the command; the width takes effect when the walk reaches it, so
        // the query has to come after the walk.
        prim_table_draw(prim_get_main_table());
        uint8_t width = 0;
        uint32_t offset = 0;
        GXQueryLineWidth(&width, &offset);
        EXPECT_EQ(width, c.expected_width) << c.width << "," << c.offset;
        EXPECT_EQ(offset, c.expected_offset) << c.width << "," << c.offset;
    }
}

TEST_F(PrimLayerTest, VertexProgramsMustEmitEachVertexOnce) {
    struct Case {
        uint32_t tag;
        uint64_t program;
        int fits;
    } cases[] = {
        {0x2130, 0x99B, 1},   // two-vertex line strip, one colour
        {0x2130, 0x9B, 0},    // one position for two vertices
        {0x2130, 0x909B, 0},  // a code after the end
        {0x2130, 0x95B, 0},   // unknown code
        {0x2130, 0, 0},       // empty
        {0x7130, 0, 1},       // rects do not read their program
        {0x63B0, 0x9D9D9D9DB, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(prim_program_check(c.tag, c.program), c.fits) << std::hex << c.program;
}

TEST_F(PrimLayerTest, CopyTargetsAreMadeOnceWithTheirFormats) {
    EXPECT_EQ(gxstate_copy_target_get(0), nullptr);
    // Each create call answers 1 the first time and 0 when its targets exist, so repeating it
    // makes no second set.
    EXPECT_EQ(gxstate_copy_target_create_main(4), 1);
    EXPECT_EQ(gxstate_copy_target_create_main(4), 0);
    EXPECT_EQ(gxstate_copy_targets_create(), 1);
    EXPECT_EQ(gxstate_copy_targets_create(), 0);
    const uint32_t formats[4] = {4, 4, 19, 5};
    for (int i = 0; i < 4; ++i) {
        const GfxCopyTarget* t = gxstate_copy_target_get(i);
        ASSERT_NE(t, nullptr);
        // The image pointer refers to the header inside the same target, so a byte copy of a
        // target would still point at the original.
        EXPECT_EQ(t->image, &t->header);
        EXPECT_EQ(t->header.format, formats[i]);
        EXPECT_EQ(t->header.width, 640);
        EXPECT_EQ(t->header.height, 480);
        EXPECT_NE(t->header.data, nullptr);
    }
    EXPECT_EQ(gxstate_copy_target_get(4), nullptr);
}

}  // namespace

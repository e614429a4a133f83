// Prims turned into GX calls: the state cache, textures and layers, the table
// walk's hand-over to the base library, and the HUD batch.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gx/gx.h"
#include "platform/gx/post_tex_mtx.h"
#include "platform/base/trace_channels.h"
#include "tests/support/run_program.h"
#include "port/core/src/game/host/os_layer.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

// Exercises the drawing state cache through its own calls and checks the outcome mainly as text: a
// SblGxLog records the GX calls made while it exists, and the tests compare those lines. Because
// unchanged state sends nothing, an expected list also says what the cache held before, so set-up,
// draw and log creation have to stay in their order. The fixture resets the frame first, which
// gives each test the same starting state. HudBatchTest adds an open HUD pass in which prim_draw
// holds prims back until a flush, a full batch or a base library GX call releases them.
class GxStateTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        gxstate_frame_reset(0);
    }
    // Matches by prefix, so a name that begins another name counts both: "GXSetTevColor" would
    // also count the GXSetTevColorIn and GXSetTevColorOp lines.
    static size_t count(const SblGxLog& log, const std::string& prefix) { return log.starting_with(prefix).size(); }
};

TEST_F(GxStateTest, UnchangedStateIsNotSentAgain) {
    GfxRect a = rect(rgba(0x80, 0x80, 0x80, 0x80), 0, 0, 10, 10);
    prim_set_blend(&a, 0);
    // A full copy shares colour and blend word with the first prim, so the second draw adds its
    // GXBegin but no state call.
    GfxRect b = a;
    SblGxLog log;
    prim_draw_now(&a);
    prim_draw_now(&b);
    EXPECT_EQ(log.starting_with("GXSetBlendMode"), (Lines{"GXSetBlendMode type 1 src 4 dst 5 op 0"}));
    EXPECT_EQ(count(log, "GXSetChanMatColor"), 1u);
    EXPECT_EQ(count(log, "GXBegin"), 2u);
    log.clear();
    // This rect has no blend bit. The cache still holds the blended modes, so drawing it has to
    // send type 0 and the compare that passes everything; leaving them out would let the earlier
    // prim's blending leak into this one.
    GfxRect plain = rect(rgba(0x80, 0x80, 0x80, 0x80), 0, 0, 10, 10);
    prim_draw_now(&plain);
    EXPECT_EQ(log.starting_with("GXSetBlendMode"), (Lines{"GXSetBlendMode type 0 src 0 dst 0 op 0"}));
    EXPECT_EQ(log.starting_with("GXSetAlphaCompare"), (Lines{"GXSetAlphaCompare 7 0  op 0  7 0"}));
}

TEST_F(GxStateTest, BlendedPrimsDropTransparentPixelsAndDepthTexturesPassTheirColour) {
    TestTexture colour(16, 16, 6), depth(16, 16, 19);
    GfxRectTex blended = rect_tex(rgba(0x80, 0x80, 0x80, 0x80), 0, 0, 10, 10);
    prim_set_tex_keep_mode(&blended, &colour.texture, 0);
    prim_set_blend(&blended, 0);
    SblGxLog log;
    prim_draw_now(&blended);
    // Compare 4 against 0 passes alpha greater than 0, so fully transparent pixels of a blended
    // prim are dropped.
    EXPECT_EQ(log.starting_with("GXSetAlphaCompare"), (Lines{"GXSetAlphaCompare 4 0  op 0  7 0"}));
    // Input 8 is the texture colour, 10 the prim's colour and 15 zero, so the stage yields texture
    // times prim colour. Scale 1 in the next check doubles it, which makes 0x80 per channel the
    // neutral prim colour.
    EXPECT_EQ(log.starting_with("GXSetTevColorIn"), (Lines{"GXSetTevColorIn stage 0  a 15 b 8 c 10 d 15"}));
    EXPECT_EQ(log.starting_with("GXSetTevColorOp"), (Lines{"GXSetTevColorOp stage 0  op 0 bias 0 scale 1 clamp 1 out 0"}));

    GfxRectTex depth_prim = rect_tex(rgba(0x80, 0x80, 0x80, 0x80), 0, 0, 10, 10);
    prim_set_tex_keep_mode(&depth_prim, &depth.texture, 0);
    log.clear();
    prim_draw_now(&depth_prim);
    // With a, b and c at zero and the prim's colour as d, the texture's value does not reach the
    // output. The prim is also unblended, so alpha compare and blend mode go back to their opaque
    // settings.
    EXPECT_EQ(log.starting_with("GXSetTevColorIn"), (Lines{"GXSetTevColorIn stage 0  a 15 b 15 c 15 d 10"}));
    EXPECT_EQ(log.starting_with("GXSetAlphaCompare"), (Lines{"GXSetAlphaCompare 7 0  op 0  7 0"}));
    EXPECT_EQ(log.starting_with("GXSetBlendMode"), (Lines{"GXSetBlendMode type 0 src 0 dst 0 op 0"}));
}

// A textured rect with one layer: the layer follows the texture block at 0x44.
struct LayeredRect {
    // Raw bytes, since the record is longer than GfxRectTex. One layer takes a reference word, a
    // combiner word and four floats, from 0x44 up to 0x5C.
    alignas(8) uint8_t bytes[0x90] = {};
    void* prim() { return bytes; }
    void set_layer(uint32_t tex, uint32_t tev) {
        const float st[4] = {0, 0, 1, 1};
        std::memcpy(bytes + 0x44, &tex, 4);
        std::memcpy(bytes + 0x48, &tev, 4);
        std::memcpy(bytes + 0x4C, st, sizeof st);
    }
};

// The prim layer's texture-matrix loads pass the SDK layer's post-load hook too: a
// note armed for the next post-transform load is spent on the prim layer's 2x4 load
// (not one of the post-transform matrices), so no later load is taken for it.
TEST_F(GxStateTest, TextureMatrixLoadsPassThePostLoadHook) {
    // Static because the sink is a lambda without captures and cannot reach a local. The
    // assignment below restarts the count when the test is run again in one process.
    static int noted = 0;
    noted = 0;
    platform::gx::set_post_tex_mtx_sink([](const float*) { ++noted; });
    const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float post[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Arms the note. The first round spends it on a post-transform load, which proves that the
    // hook works before the second round checks that it stays quiet.
    gx_texgen_camera_inv_view(view);
    gx_record_post_tex_mtx(post, 64, 0);
    EXPECT_EQ(noted, 1) << "an armed post-transform load is noted";
    gx_texgen_camera_inv_view(view);
    Mtx m;
    std::memcpy(m, view, sizeof m);
    // This load uses up the second note, so the identical post-transform record after it finds
    // nothing armed and the count stays at 1.
    ASSERT_EQ(gxstate_set_tex_mtx(2, m, 1), 1);
    gx_record_post_tex_mtx(post, 64, 0);
    EXPECT_EQ(noted, 1) << "the note went with the prim layer's load";
    // The sink would otherwise stay installed after the test and keep counting loads made by
    // others.
    platform::gx::set_post_tex_mtx_sink(nullptr);
}

TEST_F(GxStateTest, ALayerAddsAStageAMapAndACoordinatePerCorner) {
    TestTexture main(16, 16, 6), layer(16, 16, 6);
    LayeredRect r;
    GfxRectTex base = rect_tex(rgba(0x80, 0x80, 0x80, 0x80), 0, 0, 10, 10);
    // The low byte of the tag is the record's length, so it grows to 0x90 to cover the layer area.
    // The layer bit must be in place before prim_set_layers, which refuses a prim without it.
    base.head.tag = (base.head.tag & ~0xFFu) | 0x90 | kPrimLayers;
    // Copies the textured rect up to the end of its texture block and no further. The setters run
    // on the copy afterwards, because later changes to base would not reach it.
    std::memcpy(r.bytes, &base, 0x44);
    prim_set_tex_keep_mode(r.prim(), &main.texture, 0);
    ASSERT_TRUE(prim_set_layers(r.prim(), 1));
    r.set_layer(gxstate_tex_ref_intern(&layer.texture), prim_tev_word(0, 1, 1));
    SblGxLog log;
    prim_draw_now(r.prim());
    EXPECT_EQ(log.starting_with("GXSetNumTevStages"), (Lines{"GXSetNumTevStages 2"}));
    EXPECT_EQ(log.starting_with("GXSetNumTexGens"), (Lines{"GXSetNumTexGens 2"}));
    const Lines loads = log.starting_with("GXLoadTexObj");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NE(loads[0].find(" map 0 "), std::string::npos);
    EXPECT_NE(loads[1].find(" map 1 "), std::string::npos);
    EXPECT_EQ(log.starting_with("GXSetTevOrder"),
              (Lines{"GXSetTevOrder stage 0 coord 0 map 0 chan 4", "GXSetTevOrder stage 1 coord 1 map 1 chan 4"}));

    // A layer whose texture does not resolve skips the prim after the stages before it.
    gxstate_frame_reset(0);
    // Reference 77 was never handed out. The main texture is still loaded for stage 0, hence one
    // GXLoadTexObj, and the prim is given up at stage 1 before any GXBegin.
    r.set_layer(77, prim_tev_word(0, 1, 1));
    log.clear();
    prim_draw_now(r.prim());
    EXPECT_EQ(count(log, "GXLoadTexObj"), 1u);
    EXPECT_EQ(count(log, "GXBegin"), 0u);
}

TEST_F(GxStateTest, APrimWithoutItsTextureIsSkipped) {
    GfxRectTex r = rect_tex(0, 0, 0, 10, 10);
    // No texture was interned under 42. The 0 in the expected message is therefore not the handle.
    r.tex.tex = 42;
    SblGxLog log;
    testing::internal::CaptureStdout();
    prim_draw_now(&r);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("gxstate: prim skipped, texture 0 is not a valid handle"), std::string::npos);
    EXPECT_EQ(count(log, "GXBegin"), 0u);
}

TEST_F(GxStateTest, APrimAfterABaseLibraryCommandTakesTheStateBackOnce) {
    GfxTable* table = prim_get_main_table();
    prim_layer_reset(layer_.arena());
    GfxCmd sbl{};
    sbl.tag = (kPrimCmdSbl << kPrimKindShift) | 0x18;
    sbl.function = [](uint64_t) {};
    const GfxRect first = rect(rgba(1, 1, 1, 1), 0, 0, 1, 1), second = rect(rgba(2, 2, 2, 2), 0, 0, 1, 1);
    // Higher buckets are drawn first, so the walk meets the base library command in bucket 3, then
    // first in 2, then second in 1, the reverse of the order of these calls.
    prim_add(&second, table, 1);
    prim_add(&first, table, 2);
    prim_add(&sbl, table, 3);
    SblGxLog log;
    prim_table_draw(table);
    // Two prims follow the command but the cull mode is sent once: the first prim takes the state
    // back and the second finds it in place. The order check below puts that before the first
    // prim's colour.
    EXPECT_EQ(count(log, "GXSetCullMode"), 1u);
    const Lines& lines = log.lines();
    const auto cull = std::find(lines.begin(), lines.end(), "GXSetCullMode 0");
    const auto first_colour = std::find(lines.begin(), lines.end(), "GXSetChanMatColor chan 4  01 01 01 01");
    EXPECT_LT(cull - lines.begin(), first_colour - lines.begin());
}

TEST_F(GxStateTest, TheFrameResetLoadsTheScreenMatrixIntoSlotTwo) {
    SblGxLog log;
    gxstate_frame_reset(0);
    // A position matrix takes three rows, so slot n has id 3n: slot 2 is id 6, and slot 4 further
    // down is id 12. The screen matrix negates y and z.
    EXPECT_EQ(log.starting_with("GXLoadPosMtxImm id 6 "), (Lines{"GXLoadPosMtxImm id 6  [1 0 0 0 | 0 -1 0 0 | 0 0 -1 0]"}));
    EXPECT_EQ(count(log, "GXLoadPosMtxImm"), 8u);
    EXPECT_EQ(count(log, "GXLoadTexMtxImm"), 8u);
    float m[3][4] = {{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}};
    // Slots run from 0 to 7. Setting slot 8 reports 0 and reading it gives null.
    EXPECT_EQ(gxstate_set_pos_mtx(8, m, 1), 0);
    EXPECT_EQ(gxstate_get_pos_mtx(8), nullptr);
    log.clear();
    ASSERT_EQ(gxstate_set_pos_mtx(4, m, 1), 1);
    EXPECT_EQ(log.starting_with("GXLoadPosMtxImm"), (Lines{"GXLoadPosMtxImm id 12  [2 0 0 1 | 0 2 0 2 | 0 0 2 3]"}));
    EXPECT_EQ(gxstate_get_pos_mtx(4)[2][3], 3.0f);
}

TEST_F(GxStateTest, ACopyIntoAMissingTargetFailsAndAPresentOneUsesItsFormat) {
    // Nothing has been created yet, so the copy reports 0. The two create calls below make target
    // 0 and then the others.
    EXPECT_EQ(gxstate_copy_efb_target(0, 0, 1), 0);
    gxstate_copy_target_create_main(4);
    gxstate_copy_targets_create();
    SblGxLog log;
    EXPECT_EQ(gxstate_copy_efb_to(2, 1, 0), 1);
    EXPECT_EQ(log.starting_with("GXSetTexCopySrc"), (Lines{"GXSetTexCopySrc 0 0 640 480"}));
    // Format 19 belongs to target 2, the first argument of the copy; the other targets have other
    // formats.
    EXPECT_EQ(log.starting_with("GXSetTexCopyDst"), (Lines{"GXSetTexCopyDst 640 480 fmt 19 mip 0"}));
    EXPECT_EQ(count(log, "GXCopyTex"), 1u);
    EXPECT_NE(log.starting_with("GXCopyTex")[0].find("clear 1"), std::string::npos);
}

TEST_F(GxStateTest, TextureMapsArePickedFromEightRememberedSlots) {
    std::vector<std::unique_ptr<TestTexture>> textures;
    // Ten textures are two more than the slots. Each is held by its own pointer, so its address
    // stays the same while the vector grows; the slots are looked up by that address.
    for (int i = 0; i < 10; ++i) textures.push_back(std::make_unique<TestTexture>(4, 4, 6));
    // With -1 the call picks the slot and returns it. Eight new textures fill 0 to 7 in order, and
    // one already held gets its slot back without moving the replacement index.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gxstate_bind_texture(&textures[i]->texture, -1, nullptr), i);
    EXPECT_EQ(gxstate_bind_texture(&textures[3]->texture, -1, nullptr), 3);
    // The first replacement goes to slot 1, not 0, and the next one to 2.
    EXPECT_EQ(gxstate_bind_texture(&textures[8]->texture, -1, nullptr), 1);
    EXPECT_EQ(gxstate_bind_texture(&textures[9]->texture, -1, nullptr), 2);
    EXPECT_EQ(gxstate_bind_texture(nullptr, 0, nullptr), -1);

    // The start-up reset forgets the slots and the round-robin index, as the pass clear does.
    for (void (*forget)() : {texmap_slots_reset, texmap_slots_clear}) {
        forget();
        EXPECT_EQ(gxstate_bind_texture(&textures[3]->texture, -1, nullptr), 0) << "the first slot is empty again";
        // Texture 3 sits in slot 0, and textures 4 to 9 and 0 fill the other seven. Texture 1 is
        // then the first that needs a replacement, which shows whether the index was reset too.
        for (int i = 4; i < 11; ++i) gxstate_bind_texture(&textures[i % 10]->texture, -1, nullptr);
        EXPECT_EQ(gxstate_bind_texture(&textures[1]->texture, -1, nullptr), 1) << "replacement starts at slot 1";
    }
}

// The HUD pass with widescreen correction and edge anchoring batches prims.
class HudBatchTest : public GxStateTest {
protected:
    void SetUp() override {
        GxStateTest::SetUp();
        // The display state is written before the scene and pass calls, so the pass opens with
        // correction and edges on. The share matches the buffer: 4:3 divided by 1280:720 is 0.75.
        DisplayState& d = display_state();
        d.correction = 1;
        d.share = 0.75f;
        d.edges = 1;
        d.fb_width = 1280;
        d.fb_height = 720;
        display_set_hud_scene(3);
        display_hud_pass(3);
    }
};

TEST_F(HudBatchTest, StateChangesWaitBetweenTheSamePrimsUntilTheFlush) {
    // Without active analysis prim_draw would not hold prims back, and the checks below would fail
    // for a reason unrelated to the batch.
    ASSERT_TRUE(hud_analysis_active());
    GfxRect a = rect(rgba(1, 0, 0, 0x80), -300, -200, -200, -100), b = rect(rgba(2, 0, 0, 0x80), -300, -90, -200, 0);
    SblGxLog log;
    prim_draw(&a);
    gxstate_set_zmode(3);
    prim_draw(&b);
    EXPECT_EQ(count(log, "GXBegin"), 0u);
    EXPECT_TRUE(hud_batch_pending());
    hud_batch_flush();
    Lines order;
    for (const std::string& line : log.lines()) {
        if (line.rfind("GXSetZMode", 0) == 0 || line.rfind("GXBegin", 0) == 0) order.push_back(line);
    }
    // The queued mode is replayed at its place between the prims (func 7, update 1). Then b sends
    // its own mode (func 3, update 0) before it is drawn, because a prim does not inherit the
    // loose change.
    EXPECT_EQ(order, (Lines{"GXBegin type 128 fmt 0 n 4", "GXSetZMode enable 1 func 7 update 1",
                            "GXSetZMode enable 1 func 3 update 0", "GXBegin type 128 fmt 0 n 4"}));
}

TEST_F(HudBatchTest, TheItemAfterAFullBatchFlushesTheFirstThousandAndTwentyFour) {
    GfxRect r = rect(rgba(1, 0, 0, 0x80), -300, -200, -290, -190);
    // The counters run on across batches and tests, so the checks compare differences rather than
    // totals.
    HudBatchStats before;
    hud_batch_stats(&before);
    for (int i = 0; i < 1024; ++i) prim_draw(&r);
    HudBatchStats mid;
    hud_batch_stats(&mid);
    EXPECT_EQ(mid.flushes, before.flushes);
    // A batch holds 1024 prims. Filling it flushes nothing; prim 1025 pushes the full batch out
    // and stays behind as the first of the next, which is why one is still pending.
    prim_draw(&r);
    HudBatchStats after;
    hud_batch_stats(&after);
    EXPECT_EQ(after.flushes, before.flushes + 1);
    EXPECT_EQ(after.prims_flushed - before.prims_flushed, 1024u);
    EXPECT_TRUE(hud_batch_pending());
}

TEST_F(HudBatchTest, AGxCallOfTheBaseLibraryDrawsThePendingBatchFirst) {
    GfxRect r = rect(rgba(1, 0, 0, 0x80), -300, -200, -290, -190);
    prim_draw(&r);
    SblGxLog log;
    // Issues a trace line as the base library does for its GX calls. The pending rect must be
    // drawn before it, or the library's state would apply to a prim queued earlier; hence the
    // trace line is last in the log.
    sbl_gx_trace("GXSetCullMode %d", 2);
    EXPECT_FALSE(hud_batch_pending());
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().back(), "GXSetCullMode 2");
    EXPECT_EQ(count(log, "GXBegin"), 1u);
}

}  // namespace

namespace {

TEST_F(GxStateTest, DrawingIntoACopyTargetRestoresTheWritesAndTheZMode) {
    gxstate_copy_target_create_main(4);
    gxstate_copy_targets_create();
    SblGxLog log;
    // A callback that returns 0 cancels the copy, and the call reports 0 as well.
    EXPECT_EQ(gxstate_draw_into_copy_target(3, [](void*) { return 0; }, nullptr), 0);
    EXPECT_TRUE(log.starting_with("GXCopyTex").empty());
    static int drawn = 0;
    EXPECT_EQ(gxstate_draw_into_copy_target(3, [](void*) { return ++drawn; }, nullptr), 1);
    EXPECT_EQ(log.starting_with("GXSetTexCopyDst"), (Lines{"GXSetTexCopyDst 640 480 fmt 5 mip 0"}));
    EXPECT_NE(log.starting_with("GXCopyTex")[0].find("clear 1"), std::string::npos);
    // The last depth mode sent is the default one again, so prims drawn after this do not take
    // over the mode used for the target.
    EXPECT_EQ(log.starting_with("GXSetZMode").back(), "GXSetZMode enable 1 func 3 update 0");
    EXPECT_EQ(gxstate_draw_into_copy_target(7, [](void*) { return 1; }, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(GxStateTest, MinusOneForcesTheDefaultAndEqualValuesSendNothing) {
    SblGxLog log;
    // The frame reset in SetUp already left mode 0, so nothing is sent. The call with -1 asks for
    // the same values but bypasses the comparison.
    gxstate_set_zmode(0);
    EXPECT_TRUE(log.starting_with("GXSetZMode").empty());
    gxstate_set_zmode(-1);
    EXPECT_EQ(log.starting_with("GXSetZMode"), (Lines{"GXSetZMode enable 1 func 3 update 0"}));
    gxstate_set_line_width(20, 2);
    // A width of -1 selects the default pair 6 and 5, so the 9 passed with it has no effect.
    gxstate_set_line_width(-1, 9);
    uint8_t width = 0;
    uint32_t offset = 0;
    GXQueryLineWidth(&width, &offset);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(offset, 5u);
}

}  // namespace

namespace {

TEST_F(GxStateTest, WithoutThePrimTraceNothingIsPrintedAndBadProgramsAreCounted) {
    const GfxRect r = rect(rgba(1, 2, 3, 4), 0, 0, 1, 1);
    trace_set_level(kTracePrim, 0);
    EXPECT_EQ(test_support::capture_stdout([&] { prim_draw(&r); }).find("[prim]"), std::string::npos);
    // A bad vertex program is drawn anyway and counted.
    uint32_t before = 0, bad_before = 0, after = 0, bad_after = 0;
    prim_stats(&before, &bad_before);
    GfxRect line = r;
    // Turns the rect copy into a two-vertex line strip whose program has one position code. The
    // length byte stays 0x30, so the record still fits the GfxRect.
    line.head.tag = 0x2130;
    line.head.program = 0x9B;
    SblGxLog log;
    test_support::capture_stdout([&] { prim_draw(&line); });
    prim_stats(&after, &bad_after);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(bad_after, bad_before + 1);
    EXPECT_EQ(log.starting_with("GXBegin"), (Lines{"GXBegin type 176 fmt 0 n 2"}));
}

}  // namespace

namespace {

// The layer's own full-screen draws: which copy target each shows, its colour,
// blending and depth mode, and the copy the afterimage takes first.
TEST_F(GxStateTest, FullScreenDrawsShowTheirCopyTargetWithTheirColourAndModes) {
    // Has to come before the targets are created, as it checks the refusal when there is none.
    EXPECT_EQ(screen_overlay_draw(0, nullptr), 0) << "no copy target 0 yet";
    gxstate_copy_target_create_main(4);
    gxstate_copy_targets_create();
    const uint8_t dim[4] = {0x80, 0x80, 0x80, 0x38};
    // The Lines members hold the exact lines expected, except texture_format, which holds a piece
    // of text to find in the load line. Left empty, it means that no texture may be loaded, as for
    // the clear quad.
    struct Case {
        const char* name;
        std::function<int()> draw;
        Lines material, texture_format, blend, zmode;
        size_t copies;
    };
    const Case cases[] = {
        {"overlay, default colour", [] { return screen_overlay_draw(1, nullptr); },
         {"GXSetChanMatColor chan 4  80 80 80 40"}, {"fmt 4 "}, {"GXSetBlendMode type 1 src 4 dst 1 op 0"},
         {"GXSetZMode enable 1 func 3 update 0"}, 0},
        {"overlay, level colour", [&] { return screen_overlay_draw(0, dim); },
         {"GXSetChanMatColor chan 4  80 80 80 38"}, {"fmt 4 "}, {"GXSetBlendMode type 1 src 4 dst 5 op 0"},
         {"GXSetZMode enable 1 func 3 update 0"}, 0},
        {"afterimage", [] { return screen_afterimage_draw(nullptr, 4, -2); },
         {"GXSetChanMatColor chan 4  80 80 80 40"}, {"fmt 5 "}, {"GXSetBlendMode type 1 src 4 dst 5 op 0"},
         {"GXSetZMode enable 1 func 3 update 0"}, 1},
        {"clear quad", [] { prim_draw_clear_quad(); return 1; }, {"GXSetChanMatColor chan 4  00 00 00 00"}, {},
         {"GXSetBlendMode type 0 src 0 dst 0 op 0"}, {"GXSetZMode enable 1 func 7 update 1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A prim of other settings first, so every setting of the draw is sent.
        GfxRect marker = rect(rgba(1, 2, 3, 4), 0, 0, 1, 1);
        prim_set_blend(&marker, 2);
        prim_set_flags(&marker, 0x40000);
        prim_draw_now(&marker);
        // Created after the marker prim, so the marker's own calls are not counted.
        SblGxLog log;
        EXPECT_EQ(c.draw(), 1);
        EXPECT_EQ(log.starting_with("GXSetChanMatColor"), c.material);
        const Lines loads = log.starting_with("GXLoadTexObj");
        ASSERT_EQ(loads.size(), c.texture_format.size());
        if (!loads.empty()) {
            EXPECT_NE(loads[0].find(c.texture_format[0]), std::string::npos) << loads[0];
        }
        EXPECT_EQ(log.starting_with("GXSetBlendMode"), c.blend);
        EXPECT_EQ(log.starting_with("GXSetZMode"), c.zmode);
        EXPECT_EQ(log.starting_with("GXCopyTex").size(), c.copies);
        EXPECT_EQ(log.starting_with("GXBegin"), (Lines{"GXBegin type 128 fmt 0 n 4"}));
        // Id 6 is slot 2, the screen matrix loaded by the frame reset.
        EXPECT_EQ(log.starting_with("GXSetCurrentMtx"), (Lines{"GXSetCurrentMtx 6"}));
    }
}

}  // namespace

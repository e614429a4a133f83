// The event scene: fades of curtains, pictures and windows, and the drawing of
// pictures, curtains and window texts.
#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/cobj.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/event/event_scene.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/drawn_items.h"
#include "tests/support/event_block.h"
#include "tests/support/model_fixture.h"

namespace {

class EventSceneTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        // Kind 8 is what the glyphs are drawn from, and kind 3 with sub 7 is the one picture that
        // exists, 200 by 100. Everything else answers null, which stands for "not loaded".
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t) -> const GfxTexture* {
            // Static, because the pointers handed out are used after the lambda has returned.
            static TestTexture page(240, 240, 6), picture(200, 100, 6);
            if (kind == 8) return &page.texture;
            return kind == 3 && sub == 7 ? &picture.texture : nullptr;
        });
        // A script that waits every frame until it is stopped.
        test_support::install_event_block({2, 7, 0}, {0, 0});
        // The block is a single sync of kind 7 with value 0, whose timer never runs down. The
        // scene functions do their work only while a script runs, so every test here leans on it.
        ASSERT_EQ(evt_start(0), 1);
    }
    void TearDown() override {
        evt_stop();
        DrawTest::TearDown();
    }
    static EventPlayer& P() { return evt_player(); }
    // The condition is asked before each update, so one that already holds gives 0. The cap of
    // 1000 keeps a fade that never arrives from hanging the test.
    static int frames_until(const std::function<bool()>& done) {
        int n = 0;
        while (!done() && n < 1000) evt_update(), ++n;
        return n;
    }
};

// The last step is cut to what is left: from 3 to 128 are 125 units, 15 steps of 8 and one of 5,
// so 16 frames. From 130 down to 3 are 127, again 16.
TEST_F(EventSceneTest, FadesMoveEightAFrameAndStopAtTheirTarget) {
    struct Case {
        uint8_t from, to;
        int frames;
    } cases[] = {{0, 128, 16}, {3, 128, 16}, {128, 0, 16}, {130, 3, 16}, {5, 5, 0}};
    for (const Case& c : cases) {
        P().curtains[1] = EventCurtain{c.from, c.to};
        EXPECT_EQ(frames_until([&] { return P().curtains[1].alpha == c.to; }), c.frames) << int(c.from);
    }
    // The fields are kind, sub, index, opacity and target, so this picture needs 64 / 8 = 8
    // updates. The next one differs only in its sub of 255, the mark of an empty slot.
    P().pictures[4] = EventPicture{2, 7, 0, 0, 64};
    P().pictures[5] = EventPicture{2, 255, 0, 0, 64};  // empty: not stepped
    frames_until([] { return P().pictures[4].alpha == 64; });
    EXPECT_EQ(P().pictures[5].alpha, 0);
}

TEST_F(EventSceneTest, ANewFaceCrossFadesAfterTheFrameHasArrived) {
    EventWindow& w = P().windows[0];
    w.face = 3;
    w.alpha_target = 128;
    EXPECT_EQ(frames_until([&] { return w.alpha == 128; }), 16);
    // The face is taken over only in an update that finds the window's opacity already at its
    // target, hence one more after the 16.
    evt_update();
    EXPECT_EQ(w.face_prev, 3);  // no fade pending: the face is taken at once
    w.face = 4;
    // Set by hand as a talk command with a new face would do. It counts down by 8, and face_prev
    // changes to the new face when it reaches 0.
    w.face_fade = 128;
    EXPECT_EQ(frames_until([&] { return w.face_fade == 0; }), 16);
    EXPECT_EQ(w.face_prev, 4);
}

TEST_F(EventSceneTest, NothingHappensWithoutAScript) {
    evt_stop();
    // Set after the stop, so the curtain has a fade waiting that an update would move if it did
    // not ask for a running script first.
    P().curtains[0] = EventCurtain{0, 128};
    EXPECT_EQ(evt_update(), 0);
    EXPECT_EQ(P().curtains[0].alpha, 0);
    EXPECT_EQ(evt_draw_hud(), 0);
    EXPECT_EQ(evt_draw_3d(), 0);
}

TEST_F(EventSceneTest, PicturesAreCentredAtTheirOwnSize) {
    PrimRecorder rec;
    EXPECT_EQ(evt_draw_picture(3, 7, 0, 320, 240, -1, -1, 0, 0, -1, -1, 0x80808040), 1);
    EXPECT_EQ(evt_draw_picture(3, 8, 0, 320, 240, -1, -1, 0, 0, -1, -1, 0x80808040), 0);  // not loaded
    ASSERT_EQ(PrimRecorder::prims().size(), 1u);
    const auto& p = PrimRecorder::prims()[0];
    // Recorded positions count from the middle of the 640 by 480 screen. The picture centred on
    // 320, 240 therefore spans -100 to 100 and -50 to 50, half its own size each way, as the sizes
    // of -1 ask for.
    EXPECT_FLOAT_EQ(p.x0, -100);
    EXPECT_FLOAT_EQ(p.y1, 50);
    // The colour's lowest byte is the opacity.
    EXPECT_EQ(p.colour[3], 0x40);
}

TEST_F(EventSceneTest, TheHudDrawsPicturesThenCurtainZeroThenWindowsThenCurtainOne) {
    P().pictures[0] = EventPicture{3, 7, 0, 90, 90};
    // The lowest byte is left 0 on purpose of the check: the curtain is drawn with its own
    // opacity, 33, and takes only the three colour bytes from here.
    P().curtain_colors[0] = 0x10203000;
    P().curtains[0].alpha = 33;
    P().curtains[1].alpha = 44;
    PrimRecorder rec;
    EXPECT_EQ(evt_draw_hud(), 1);
    const auto& prims = PrimRecorder::prims();
    // The opacities 90, 33 and 44 all differ, so they tell which item was drawn in which place.
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[0].colour[3], 90);
    EXPECT_EQ(prims[1].colour[0], 0x10);
    EXPECT_EQ(prims[1].colour[3], 33);
    EXPECT_FLOAT_EQ(prims[1].x1 - prims[1].x0, 640);
    EXPECT_EQ(prims[2].colour[3], 44);
}

TEST_F(EventSceneTest, AWindowWithoutPortraitDrawsOnlyItsTextCentred) {
    const std::vector<uint16_t> glyphs(4, 40);
    ASSERT_EQ(textbank_set(6000, nullptr, glyphs.data(), 4, 0), 1);
    EventWindow& w = P().windows[2];
    w.text = 6000;
    // Set directly, so that the text shows without any update.
    w.text_alpha = 128;
    w.flags = 0;  // plain text
    PrimRecorder rec;
    evt_draw_hud();
    // Only pieces that are 24 wide at full colour count as glyphs, which leaves out anything else
    // the HUD queues.
    std::vector<float> xs;
    for (const auto& p : PrimRecorder::prims())
        if (p.colour[0] == 128 && p.z0 != 0 && p.x1 - p.x0 == 24) xs.push_back(p.x0);
    ASSERT_EQ(xs.size(), 4u);
    // The line is 4 * 24 = 96 wide, so it starts 48 left of the middle.
    EXPECT_FLOAT_EQ(xs[0], -48);  // four 24-unit glyphs centred on x 320
}

TEST_F(EventSceneTest, AFramedLineWiderThanTheLimitIsSqueezed) {
    const std::vector<uint16_t> glyphs(25, 40);  // 600 units
    const uint8_t colour[4] = {128, 64, 32, 100};
    PrimRecorder rec;
    // A count of 0 answers 0 and queues nothing; the 50 pieces counted below all come from the
    // second call.
    EXPECT_EQ(evt_text_draw_left(0, glyphs.data(), colour, 10, 10, 24, 24, 1), 0);
    EXPECT_EQ(evt_text_draw_left(25, glyphs.data(), colour, 10, 10, 24, 24, 1), 1);
    const auto& prims = PrimRecorder::prims();
    ASSERT_EQ(prims.size(), 50u);
    // The limit is 440 units. The line's 600 are scaled by 440 / 600, which makes each glyph 17.6
    // wide instead of 24.
    EXPECT_NEAR(prims[0].x1 - prims[0].x0, 24.0f * 440 / 600, 1e-3);
    EXPECT_EQ(prims[0].colour[0], 128 / 16);  // the shadow: the colour divided by 16, 2 right and down
    // The division leaves the opacity alone.
    EXPECT_EQ(prims[0].colour[3], 100);
    EXPECT_FLOAT_EQ(prims[0].x0, 12 - 320);
    // The 25 shadow glyphs are queued first and the text itself starts at index 25, so it lies on
    // top.
    EXPECT_FLOAT_EQ(prims[25].x0, 10 - 320);
}

TEST_F(EventSceneTest, AWrappedWordLongerThanALineStandsAlone) {
    // Without a disc's text bank the word break and the newline share one code.
    const uint16_t space = text_glyph_space();
    std::vector<uint16_t> text(5, 41);
    text.push_back(space);
    text.insert(text.end(), 45, 42);
    text.push_back(space);
    text.insert(text.end(), 3, 43);
    ASSERT_EQ(textbank_set(6001, nullptr, text.data(), int32_t(text.size()), 0), 1);
    const uint8_t colour[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    evt_draw_text_wrapped(1, 6001, colour, 100, 100);
    // A new entry is made only when the height changes, so the list holds one height per line.
    // Shadow glyphs have a darker first colour and are passed over.
    std::vector<float> rows;
    for (const auto& p : PrimRecorder::prims())
        if (p.colour[0] == 128 && (rows.empty() || rows.back() != p.y0)) rows.push_back(p.y0);
    // The long word takes 45 * 24 = 1080 units, more than the screen is wide, yet it is not split.
    ASSERT_EQ(rows.size(), 3u);  // the short word, the long one whole on its own line, the last word
    // The first line stands 10 below the y passed in, 100 + 10, and 240 moves it to the recorder's
    // centre.
    EXPECT_FLOAT_EQ(rows[0], 110 - 240);
    // The break ends line 0; the long word does not fit the empty line 1 either and breaks it too.
    EXPECT_FLOAT_EQ(rows[1] - rows[0], 50);
    // One line step is 25, and the break after the long word adds just one.
    EXPECT_FLOAT_EQ(rows[2] - rows[1], 25);
}

TEST_F(EventSceneTest, AWrappedTextOpeningWithAnOverlongWordStartsOnTheSecondLine) {
    const uint16_t space = text_glyph_space();
    std::vector<uint16_t> text(45, 42);
    text.push_back(space);
    text.insert(text.end(), 3, 43);
    ASSERT_EQ(textbank_set(6002, nullptr, text.data(), int32_t(text.size()), 0), 1);
    const uint8_t colour[4] = {128, 128, 128, 128};
    // Framed text has shadow glyphs, and the line breaks must not depend on them.
    for (int framed : {1, 0}) {
        PrimRecorder rec;
        evt_draw_text_wrapped(framed, 6002, colour, 100, 100);
        std::vector<std::pair<float, int>> rows;  // a line's top and its glyph count
        for (const auto& p : PrimRecorder::prims()) {
            // Without this skip the shadows would add to the glyph counts and show up as lines of
            // their own, 2 units lower.
            if (p.colour[0] != 128) continue;
            if (rows.empty() || rows.back().first != p.y0) rows.push_back({p.y0, 0});
            ++rows.back().second;
        }
        ASSERT_EQ(rows.size(), 2u) << framed;
        // The empty first line is broken before the word: it stands at y + 10 + 25.
        EXPECT_FLOAT_EQ(rows[0].first, 100 + 10 + 25 - 240) << framed;
        EXPECT_EQ(rows[0].second, 45) << framed;
        // The second word follows one line step of 25 below the long one.
        EXPECT_FLOAT_EQ(rows[1].first, 100 + 10 + 50 - 240) << framed;
    }
}

TEST_F(EventSceneTest, AnOverlongWordOpeningWithANoStartGlyphKeepsTheFirstLineInHalfWidth) {
    const uint16_t comma = 44;
    ASSERT_EQ(textbank_set(4, nullptr, &comma, 1, 0), 1);  // the glyphs that never begin a line
    std::vector<uint16_t> text{comma};
    // Comma and 44 glyphs make 45, as long as the word that moves to the second line in the test
    // before. Here the break is held back because the comma may not open a new line.
    text.insert(text.end(), 44, 42);
    ASSERT_EQ(textbank_set(6003, nullptr, text.data(), int32_t(text.size()), 0), 1);
    const uint8_t colour[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    evt_draw_text_wrapped(0, 6003, colour, 100, 100);
    std::vector<float> widths;
    for (const auto& p : PrimRecorder::prims())
        if (p.colour[0] == 128) {
            EXPECT_FLOAT_EQ(p.y0, 100 + 10 - 240) << "all on the first line";
            widths.push_back(p.x1 - p.x0);
        }
    ASSERT_EQ(widths.size(), 45u);
    // Half of the 24 units of an ordinary glyph.
    EXPECT_FLOAT_EQ(widths[0], 12) << "the comma in its half-width form";
    EXPECT_FLOAT_EQ(widths[1], 24);
}

// What a message window queues: its frame, portrait, portrait frames, text and
// "next" marker, for a window of each portrait kind and width, while a portrait
// or a text cross-fades, and for a window that does not wait for the button.
TEST_F(EventSceneTest, AWindowDrawsItsFramePortraitTextAndMarker) {
    // The fixture's own source knows a single picture. This one also answers for the portrait
    // kinds 5 and 1 that the cases use.
    draw_set_asset_source(drawn::any_asset);
    // The marks let the reader of the recorded items tell which message a drawn text belongs to.
    drawn::mark_messages(6000, 6001);
    constexpr float kX = 16, kY = 368;
    // The portrait is centred on a point 64 right of and 48 below the window's corner. One 120 by
    // 88 therefore starts at 64 - 60 = 4 and 48 - 44 = 4, one 88 wide at 64 - 44 = 20.
    struct Picture {
        uint8_t sub;
        float x, y, w, h;
        uint8_t alpha;
    };
    struct Text {
        int32_t message;
        uint8_t alpha;
    };
    struct Case {
        const char* name;
        // The flags hold the portrait kind from bit 3 up: 0x2C >> 3 is 5 and 0x09 >> 3 is 1. A
        // face_fade of 48 gives the old portrait 48 and the new one 128 - 48 = 80; a text_fade of
        // 32 gives 32 and 96 in the same way. With no fade pending the window's own opacities, 112
        // and 100, apply.
        uint8_t flags, face, face_prev, face_fade;
        int16_t text, text_prev;
        uint8_t text_fade;
        bool talking;
        float frame_w;
        std::vector<Picture> pictures;
        bool inner_frame;
        std::vector<Text> texts;
        bool marker;
    } cases[] = {
        {"kind 5, narrow, waiting for the button", 0x2C, 3, 3, 0, 6000, 6000, 0, true, 128,
         {{3, kX + 64 - 60, kY + 48 - 44, 120, 88, 112}}, false, {{6000, 100}}, true},
        {"kind 1, wide, not waiting", 0x09, 4, 4, 0, 6001, -1, 0, false, 608,
         {{4, kX + 64 - 44, kY + 48 - 44, 88, 88, 112}}, true, {{6001, 100}}, false},
        {"a new portrait and a new text cross-fade", 0x2C, 4, 3, 48, 6001, 6000, 32, true, 128,
         {{3, kX + 4, kY + 4, 120, 88, 48}, {4, kX + 4, kY + 4, 120, 88, 80}}, false, {{6000, 32}, {6001, 96}},
         true},
        {"only the old portrait", 0x2C, 255, 3, 0, -1, -1, 0, false, 128, {{3, kX + 4, kY + 4, 120, 88, 112}},
         false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventWindow& w = P().windows[0];
        w.flags = c.flags;
        w.face = c.face, w.face_prev = c.face_prev, w.face_fade = c.face_fade;
        w.text = c.text, w.text_prev = c.text_prev, w.text_fade = c.text_fade;
        // Opacities are written directly and no update runs, so the fades stand still at the
        // values of the case. All fields are set anew in each pass because the window is shared by
        // the cases.
        w.alpha = 112, w.text_alpha = 100;
        w.color[0] = 90, w.color[1] = 100, w.color[2] = 110;
        // The marker depends on this field alone: it is drawn when the window is the one waiting
        // for the button.
        P().talk_window = c.talking ? 0 : kEvtNone;
        drawn::Items items;
        {
            PrimRecorder rec;
            evt_draw_hud();
            items = drawn::read(PrimRecorder::prims());
        }
        EXPECT_TRUE(items.has_frame(1, kX, kY, c.frame_w, 96));
        const std::vector<drawn::Picture> portraits = items.of_kind(c.flags >> 3);
        ASSERT_EQ(portraits.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Picture& want = c.pictures[i];
            EXPECT_TRUE(items.has_picture(c.flags >> 3, want.sub, want.x, want.y, want.w, want.h)) << i;
            // The order counts as well: during a cross-fade the old portrait is queued first and
            // the new one over it.
            EXPECT_EQ(portraits[i].sub, want.sub) << i;
            EXPECT_EQ(portraits[i].colour[3], want.alpha) << i;
        }
        // The portrait frames: yellow, at the window's opacity.
        EXPECT_TRUE(items.has_frame(2, kX, kY, 128, 96));
        // Compared with the expected value, so a frame that should be missing is checked too. It
        // is 96 wide from x + 16, which centres it on the portrait.
        EXPECT_EQ(items.has_frame(2, kX + 16, kY, 96, 96), c.inner_frame);
        for (const drawn::Frame& f : items.frames) {
            if (f.style == 2) {
                // The yellow is fixed; the window's colour of 90, 100, 110 does not reach these
                // frames.
                EXPECT_EQ((std::vector<int>{f.colour[0], f.colour[1], f.colour[2], f.colour[3]}),
                          (std::vector<int>{128, 128, 0, 112}));
            }
        }
        for (const Text& t : c.texts) {
            // One matching draw is enough, so further draws of the same message, such as its
            // shadow, do no harm.
            bool found = false;
            for (const drawn::Text& d : items.message(t.message))
                found = found || (drawn::Items::near(d.x, kX + 138) && drawn::Items::near(d.y, kY + 10) &&
                                  d.colour[0] == 90 && d.colour[2] == 110 && d.colour[3] == t.alpha);
            EXPECT_TRUE(found) << t.message;
        }
        if (c.texts.empty()) {
            EXPECT_TRUE(items.texts.empty());
        }
        // The marker runs through icons 74, 75 and 76, ten frames each: at frame count 25 it is 74
        // + 2 = 76, and at 30 it starts again with 74.
        const int32_t icon = 74 + int32_t(game_frame_count() / 10 % 3);
        EXPECT_EQ(items.has_icon(icon, kX + 592, kY + 80, 16, 16), c.marker);
    }
    textbank_install();  // the marked messages end with the test
    text_init();
}

}  // namespace

namespace {

// The 3D pass with the effect runner and the cameras up.
class EventScene3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory_anew();
        effect_camera_init();
        effect_runtime_init();
        effect_module_choice_reset_for_tests();
        effect_module_set_force_stub(0);
        effect_module_init();
        ASSERT_EQ(effect_camera_select(0), 1);
    }
    void TearDown() override {
        // The script is stopped while the modules are still loaded, so its effect can end in its
        // module before that goes.
        evt_stop();
        effect_module_unload(kEffectAny, kEffectAny);
        for (int32_t i = 0; i < kLightSlots; ++i) light_slot_clear(i);
        SBL_CObjEndCurrent();
    }
};

TEST_F(EventScene3dTest, AnEventsEffectGetsItsOwnTickAndTheLightsComeBack) {
    // Load basic module 12, start it in record 0, then wait until stopped.
    test_support::install_event_block({0, 7, 12, 0, 0, 7, 0, 0, 12, 0, 0, 1, 0, 1, 2, 7, 0}, {0, 0});
    ASSERT_EQ(evt_start(0), 1);
    const int32_t slot = evt_player().effects[0].slot;
    // The checks below count this slot's calls, so they need an effect that really started.
    ASSERT_NE(slot, 255);
    const GXColor red = {255, 0, 0, 255};
    // The scene's own light, set after the effect has started, so that the event's pass has
    // something to put back.
    light_set_ambient(0, 4, &red);
    effect_module_tick(kEffectAny, kEffectAny);  // the scene machine's tick of every slot
    EXPECT_EQ(evt_draw_3d(), 1);                 // and the event's own
    // One call from the tick above and one from the event's 3D pass.
    EXPECT_EQ(effect_module_get_calls(slot), 2);
    // Whatever camera the pass put on the stack has been taken off again.
    EXPECT_EQ(effect_camera_stack_depth(), 0);
    ASSERT_NE(light_slot_get(0), nullptr);  // the event's lighting is gone, the scene's is back
    EXPECT_EQ(light_slot_get(3), nullptr);
}

}  // namespace

// What the popups draw over the monsters: each kind's text in its colour and
// alpha at the monster's screen point, its icon or label, nearest last, and
// nothing for a monster behind the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "port/core/src/game/battle/battle_popups.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "tools/testdisc/test_disc.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/model_fixture.h"
#include "tests/support/hud_trace_anchors.h"
#include "tests/support/run_program.h"

namespace {

constexpr int32_t kNear = 3, kFar = 4, kBehind = 5;  // model rows

class BattlePopupsDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        ASSERT_EQ(textbank_set_text(66, "Miss", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(73, "HP", nullptr, 0), 1);
        battle_state() = {};
        battle_popups_free_all();
        model_test_memory_anew();  // the model rows the popups hang over
        effect_camera_init();
        // The camera at z 100 looking at the origin: a monster at (0, 0, 0) is at the screen's centre.
        const Vec eye = {0, 0, 100}, interest = {0, 0, 0};
        ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
        centre(kNear, {0, 0, 0});
        centre(kFar, {0, 0, -100});
        centre(kBehind, {0, 0, 200});
        recorder_ = std::make_unique<PrimRecorder>();
        assets_ = std::make_unique<AssetRequests>();
    }
    void TearDown() override {
        assets_.reset();
        recorder_.reset();
        battle_popups_free_all();
        battle_state() = {};
        model_layer_forget();
        textbank_install();
        DrawTest::TearDown();
    }
    static void centre(int32_t row, Vec at) {
        ASSERT_EQ(model_slot_create(row), 1);
        ModelSlot* s = model_slot(row);
        s->bound_centre = at;
        s->state_flags |= kModelCentreValid;
    }
    // A popup fully risen (and counted up, for the numbers).
    static BattlePopup& start(int32_t kind, int32_t row, int32_t target) {
        EXPECT_EQ(battle_popup_start(kind, row, target, 1, 10, 1, 4), 1);
        for (BattlePopup& p : battle_state().popups)
            if (p.kind == kind && p.row == row) {
                p.value = p.target;
                p.frame = p.frames;
                return p;
            }
        return battle_state().popups[0];
    }
    // The glyph prims of one colour, left to right.
    std::vector<PrimRecorder::Prim> in_colour(uint8_t r, uint8_t g, uint8_t b) const {
        std::vector<PrimRecorder::Prim> out;
        for (const auto& p : prims_)
            if (p.colour[0] == r && p.colour[1] == g && p.colour[2] == b) out.push_back(p);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& c) { return a.x0 < c.x0; });
        return out;
    }
    std::unique_ptr<PrimRecorder> recorder_;
    std::unique_ptr<AssetRequests> assets_;
    std::vector<PrimRecorder::Prim>& prims_ = PrimRecorder::prims();
};

TEST_F(BattlePopupsDraw, EachKindDrawsItsTextInItsColourAtTheMonster) {
    struct Case {
        const char* name;
        int32_t kind, target;
        size_t glyphs;
        uint8_t r, g, b;
        bool icon;
    } cases[] = {
        {"a number", 4, 250, 3, 0x80, 0x80, 0x80, false},
        {"healing", 6, 42, 2, 0x00, 0x80, 0x00, false},
        {"a miss with its icon", 1, 0, 4, 0x60, 0x60, 0x80, true},
    };
    for (const Case& c : cases) {
        battle_popups_free_all();
        prims_.clear();
        assets_->requests().clear();
        start(c.kind, kNear, c.target);
        battle_popups_draw();
        const auto glyphs = in_colour(c.r, c.g, c.b);
        ASSERT_EQ(glyphs.size(), c.glyphs) << c.name;
        // Centred on x 320 at 12 a glyph, lifted 12 above y 240.
        const float left = 320 - 6.0f * c.glyphs, top = 240 - 12;
        EXPECT_FLOAT_EQ(glyphs.front().x0 + 320, left) << c.name;
        EXPECT_FLOAT_EQ(glyphs.front().y0 + 240, top) << c.name;
        EXPECT_EQ(glyphs.front().colour[3], 0x80) << c.name;
        size_t icons = 0;
        for (const auto& r : assets_->requests()) icons += r.kind == 0 && r.index == 7 ? 1 : 0;
        EXPECT_EQ(icons, c.icon ? 1u : 0u) << c.name;
    }
}

// On a wide screen the HUD is pinned to the edges, but a popup stands where its
// monster is in the 3-D view: what it draws is marked as over a 3-D object, and a
// panel drawn after it is not.
TEST_F(BattlePopupsDraw, OnAWideScreenAPopupFollowsTheThreeDViewNotAnEdge) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_hud_scene(3);
    display_hud_pass(3);
    ASSERT_EQ(hud_analysis_active(), 1);
    start(4, kNear, 250);
    battle_popups_draw();
    HudItem* last = hud_batch_last_item();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->over_3d, 1u) << "the popup's last glyph";
    window_draw(0, 20, 20, 100, 40, 0x80);
    last = hud_batch_last_item();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->over_3d, 0u) << "a panel drawn after the popups";
    display_hud_pass(0);

    // Every prim of a popup, its icon as well as its glyphs, is anchored as over the
    // 3-D view; the panel's are not.
    battle_popups_free_all();
    display_hud_pass(3);
    display_set_hud_trace(0, 1 << 30);
    const std::string trace = test_support::capture_stdout([&] {
        start(1, kNear, 0);  // a miss, with its icon
        prims_.clear();
        battle_popups_draw();
        const size_t popup_prims = prims_.size();
        window_draw(0, 20, 20, 100, 40, 0x80);
        hud_batch_flush();
        std::printf("popup prims %zu\n", popup_prims);
    });
    display_set_hud_trace(0, -1);
    display_hud_pass(0);
    size_t popup_prims = 0;
    std::sscanf(trace.c_str() + trace.rfind("popup prims "), "popup prims %zu", &popup_prims);
    const auto [over, others] = test_support::hud_trace_anchor_counts(trace);
    EXPECT_GE(popup_prims, 5u) << "four glyphs and the icon\n" << trace;
    EXPECT_EQ(over, popup_prims) << trace;
    EXPECT_GT(others, 0u) << trace;
}

// A status word and the end-of-battle words start with two half-width spaces: the
// word itself begins 24 after the popup's left edge, which counts five glyphs.
TEST_F(BattlePopupsDraw, StatusAndVerdictWordsStartWithTwoHalfWidthSpaces) {
    // The test disc's text bank gives the text layer its line-break and space glyphs.
    struct DiscText {
        DiscText() {
            static const std::vector<uint8_t> dol = testdisc::build_main_dol();
            doldata_read_all(dol.data(), dol.size());
            textbank_install();
            text_init();
        }
        ~DiscText() {
            doldata_reload();
            textbank_install();
            text_init();
        }
    } disc;
    ASSERT_EQ(textbank_set_text(69, "Psn", nullptr, 0), 1);
    ASSERT_EQ(textbank_set_text(74, "Won", nullptr, 0), 1);
    struct Case {
        const char* name;
        int32_t kind;
        uint8_t r, g, b;
    } cases[] = {{"poisoned", 7, 0x80, 0x00, 0x80}, {"won", 11, 0x40, 0x40, 0x80}};
    for (const Case& c : cases) {
        battle_popups_free_all();
        prims_.clear();
        start(c.kind, kNear, 0);
        battle_popups_draw();
        const auto glyphs = in_colour(c.r, c.g, c.b);
        ASSERT_EQ(glyphs.size(), 5u) << c.name;
        const float left = 320 - 6 * 5;
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_FLOAT_EQ(glyphs[k].x0 + 320, left + 12 * k) << c.name << ": space " << k;
            EXPECT_FLOAT_EQ(glyphs[k].x1 - glyphs[k].x0, 12) << c.name << ": space " << k;
        }
        EXPECT_FLOAT_EQ(glyphs[2].x0 + 320, left + 24) << c.name << ": the word after the spaces";
    }
}

TEST_F(BattlePopupsDraw, ALabelledNumberHasItsLabelAboveAndTurnsRedAsItCounts) {
    struct Case {
        int32_t value;
        uint8_t green;
    } cases[] = {{0, 0x80}, {100, 0x00}};  // yellow at the start, red once counted
    for (const Case& c : cases) {
        battle_popups_free_all();
        prims_.clear();
        BattlePopup& p = start(5, kNear, 100);
        p.value = static_cast<int16_t>(c.value);
        battle_popups_draw();
        const auto glyphs = in_colour(0x80, c.green, 0x00);
        std::vector<float> label, number;
        for (const auto& g : glyphs) (g.y0 + 240 < 228 ? label : number).push_back(g.x0 + 320);
        EXPECT_EQ(label.size(), 2u) << "the label \"HP\", " << c.value;
        ASSERT_FALSE(number.empty()) << c.value;
        for (const auto& g : glyphs) {
            const float top = g.y0 + 240;
            EXPECT_TRUE(top == 208 || top >= 228) << "the label 20 above the number at 228: " << top;
        }
        EXPECT_FLOAT_EQ(label.front(), 320 - 12) << "the label centred on its own two glyphs";
    }
}

TEST_F(BattlePopupsDraw, TheFarthestIsDrawnFirstAndOneBehindTheCameraNotAtAll) {
    start(6, kNear, 7);
    start(4, kFar, 8);
    start(4, kBehind, 9);
    battle_popups_draw();
    // Two one-glyph numbers: the far grey one first, the near green one over it.
    ASSERT_EQ(prims_.size(), 2u);
    EXPECT_EQ(prims_[0].colour[1], 0x80);
    EXPECT_EQ(prims_[0].colour[0], 0x80) << "the far popup first";
    EXPECT_EQ(prims_[1].colour[0], 0x00) << "the near popup last";
}

}  // namespace

// What the battle windows draw: the texts of a mod's new monster (its arts, its
// special and its name) come through the port's monster text lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/game/battle/battle_windows.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "tests/support/run_program.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/hud_trace_anchors.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kNewMonster = 200;
constexpr int32_t kModTexts = 5000;  // where the fake port keeps a new monster's texts
constexpr int32_t kArtName = 427, kSpecialName = 614, kMonsterName = 183;

SystemTextures* g_textures = nullptr;

// Side 0's first monster is a mod's new monster; the raw ids of its texts hold a
// two-letter placeholder, the port's ids its real texts.
class BattleWindowsDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textures_ = std::make_unique<SystemTextures>();
        g_textures = textures_.get();
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture font_page(240, 240, 6);
            if (kind == 8) return &font_page.texture;
            if (kind != 0 || sub != 0 || index < 0 || index >= 12) return nullptr;
            return &g_textures->textures[index]->texture;
        });
        textbank_install();
        text_init();
        cursor_box_clear_all();  // another scene's cursor box would be drawn over the windows
        for (int32_t base : {kArtName, kSpecialName, kMonsterName})
            ASSERT_EQ(textbank_set_text(base + kNewMonster, "XX", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kArtName + kNewMonster, "Fang", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kSpecialName + kNewMonster, "Howls", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kMonsterName + kNewMonster, "Wolfkin", nullptr, 0), 1);
        port_.services.newmon_text_id = [](int32_t monster, int32_t message) {
            return monster == kNewMonster ? kModTexts + message : message;
        };
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        monster_.id = kNewMonster;
        monster_.roster = &roster_;
        monster_.stats.hp = 50;
        battle_monster(0, 0)->unit_mon = &monster_;
        battle_side(0).roster_before[0] = roster_;
        recorder_ = std::make_unique<PrimRecorder>();
    }
    void TearDown() override {
        recorder_.reset();
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        textbank_install();
        DrawTest::TearDown();
    }
    test_support::FakePortServices port_;
    std::unique_ptr<SystemTextures> textures_;
    std::unique_ptr<PrimRecorder> recorder_;
    std::vector<PrimRecorder::Prim>& prims_ = PrimRecorder::prims();
    RosterEntry roster_{};
    BattleUnitMonster monster_{};
};

TEST_F(BattleWindowsDraw, TheBannerShowsANewMonstersArtAndSpecialByThePortsTexts) {
    struct Case {
        uint8_t banner;
        size_t glyphs;
    } cases[] = {{0, 4}, {1, 5}};
    for (const Case& c : cases) {
        BattleState& b = battle_state();
        b.info_owner = battle_mask_bit(0, 0);
        b.banner = c.banner;
        b.banner_alpha = static_cast<int8_t>(0x80);
        prims_.clear();
        battle_windows_draw();
        // The window in nine parts, then the text, glyph by glyph.
        ASSERT_EQ(prims_.size(), kWindowParts + c.glyphs) << int(c.banner);
        float left = 640, right = -640;
        for (size_t i = 0; i < kWindowParts; ++i)
            left = std::min(left, prims_[i].x0), right = std::max(right, prims_[i].x1);
        EXPECT_FLOAT_EQ(right - left, 12.0f * c.glyphs + 16) << "half-width glyphs measure 12 at glyph width 24";
        EXPECT_FLOAT_EQ((left + right) / 2, 0) << "slot 0's banner is centred on x 320";
    }
}

TEST_F(BattleWindowsDraw, TheMonsterResultWindowNamesANewMonsterByThePortsText) {
    battle_state().result_alpha = static_cast<int8_t>(0x80);
    battle_windows_draw();
    const size_t with_port = prims_.size();
    port_services_install(nullptr);
    prims_.clear();
    battle_windows_draw();
    port_services_install(&port_.services);
    // The name and its shadow: "Wolfkin" against the raw id's "XX".
    EXPECT_EQ(with_port - prims_.size(), 2u * (7 - 2));
}

}  // namespace

namespace {

struct Box {
    float x, y, w, h;
};

// The screen box of prims [first, first + count).
Box box_of(const std::vector<PrimRecorder::Prim>& prims, size_t first, size_t count) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = first; i < first + count && i < prims.size(); ++i) {
        x0 = std::min(x0, prims[i].x0), y0 = std::min(y0, prims[i].y0);
        x1 = std::max(x1, prims[i].x1), y1 = std::max(y1, prims[i].y1);
    }
    return {x0 + 320, y0 + 240, x1 - x0, y1 - y0};
}

Box quad_box(const PrimRecorder::Prim& p) {
    const GfxShadedQuad q = p.as<GfxShadedQuad>();
    return {q.corners[0].x + 320, q.corners[0].y + 240, q.corners[1].x - q.corners[0].x,
            q.corners[2].y - q.corners[0].y};
}

void expect_box(const Box& got, const Box& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
    EXPECT_FLOAT_EQ(got.h, want.h) << what;
}

// One monster's status window, from the asset each element asks for and the prims
// after it: for side 0's slot 0 at (224, 376), and with the mirror at (224, 24).
TEST_F(BattleWindowsDraw, AStatusWindowQueuesItsFrameNumbersPictureGaugeAndEnergy) {
    struct Case {
        const char* name;
        int32_t mirror;
        float x, y;
    } cases[] = {{"bottom row", 0, 224, 376}, {"top row with the mirror", 1, 224, 24}};
    for (const Case& c : cases) {
        battle_state() = {};
        battle_state().status_alpha = static_cast<int8_t>(0x80);
        static int32_t mirror = 0;
        mirror = c.mirror;
        battle_state().battle_mirror_hook = [] { return mirror; };
        battle_monster(0, 0)->shown_hp = 30;
        battle_monster(0, 0)->energy = 3;
        recorder_.reset();
        recorder_ = std::make_unique<PrimRecorder>();
        AssetRequests assets;
        battle_windows_draw();
        const std::vector<AssetRequests::Request>& r = assets.requests();
        const float x = c.x, y = c.y;
        ASSERT_GE(r.size(), 10u) << c.name;
        // The window, style 1 in nine parts, 192 x 80.
        EXPECT_EQ(r[0].kind, 0) << c.name;
        EXPECT_EQ(r[0].index, 1) << c.name << ": window style 1";
        expect_box(box_of(prims_, r[0].prims_before, kWindowParts), {x, y, 192, 80}, c.name);
        // The shown HP "%4d" in green, 18 x 22 glyphs 10 apart; the max HP "/%4d" in grey, 16 x 18.
        struct Number {
            size_t request;
            size_t glyphs;
            float x, y, w, h;
            uint8_t green;
            uint8_t red;
        } numbers[] = {{1, 4, x + 76, y + 6, 18, 22, 0x80, 0x00}, {2, 5, x + 120, y + 8, 16, 18, 0x80, 0x80}};
        for (const Number& n : numbers) {
            EXPECT_EQ(r[n.request].index, 6) << c.name << ": the small font";
            const size_t first = r[n.request].prims_before;
            ASSERT_LE(first + n.glyphs, prims_.size());
            // The glyphs are queued from the last to the first.
            for (size_t k = 0; k < n.glyphs; ++k) {
                const PrimRecorder::Prim& g = prims_[first + n.glyphs - 1 - k];
                EXPECT_FLOAT_EQ(g.x0 + 320, n.x + 10 * k) << c.name << " glyph " << k;
                EXPECT_FLOAT_EQ(g.y0 + 240, n.y) << c.name;
                EXPECT_FLOAT_EQ(g.x1 - g.x0, n.w) << c.name;
                EXPECT_FLOAT_EQ(g.y1 - g.y0, n.h) << c.name;
                EXPECT_EQ(g.colour[0], n.red) << c.name;
                EXPECT_EQ(g.colour[1], n.green) << c.name;
            }
        }
        // The monster's picture (asset kind 1, its id) inset by 4 in a style-2 frame of 64 x 64.
        EXPECT_EQ(r[3].kind, 1) << c.name;
        EXPECT_EQ(r[3].sub, kNewMonster) << c.name;
        expect_box(box_of(prims_, r[3].prims_before, 1), {x + 12, y + 12, 56, 56}, c.name);
        EXPECT_EQ(r[4].index, 2) << c.name << ": window style 2";
        expect_box(box_of(prims_, r[4].prims_before, kWindowParts), {x + 8, y + 8, 64, 64}, c.name);
        // The gauge's frame (16 high: its corners and edges only, no middle row), then the
        // gauge: 30 / 50 of 72 wide, in two halves of 4.
        constexpr size_t kLowFrameParts = 6;
        EXPECT_EQ(r[5].index, 2) << c.name;
        expect_box(box_of(prims_, r[5].prims_before, kLowFrameParts), {x + 80, y + 28, 80, 16}, c.name);
        const size_t gauge = r[5].prims_before + kLowFrameParts;
        ASSERT_LT(gauge + 1, prims_.size());
        expect_box(quad_box(prims_[gauge]), {x + 84, y + 32, 72 * 0.6f, 4}, c.name);
        expect_box(quad_box(prims_[gauge + 1]), {x + 84, y + 36, 72 * 0.6f, 4}, c.name);
        const GfxShadedQuad upper = prims_[gauge].as<GfxShadedQuad>();
        EXPECT_EQ(upper.corners[0].colour, rgba(0x00, 0x20, 0x00, 0x80)) << "a quarter of the colour at the edge";
        EXPECT_EQ(upper.corners[2].colour, rgba(0x00, 0x80, 0x00, 0x80)) << "the full colour at the middle";
        // Icon 32, then one energy icon per point: four icons from the icon sheet.
        size_t icons = 0;
        for (size_t i = 6; i < r.size(); ++i) icons += r[i].kind == 0 && r[i].index == 7 ? 1 : 0;
        EXPECT_EQ(icons, 1u + 3u) << c.name;
    }
}

// The monster in the actor's mask is lit by a pulsed yellow highlight inside its window.
TEST_F(BattleWindowsDraw, TheActingMonstersWindowIsHighlighted) {
    BattleState& b = battle_state();
    b.status_alpha = static_cast<int8_t>(0x80);
    b.menu_actor = battle_mask_bit(0, 0);
    b.pulse = 64;
    battle_windows_draw();
    ASSERT_FALSE(prims_.empty());
    const PrimRecorder::Prim& highlight = prims_[0];
    expect_box(box_of(prims_, 0, 1), {228, 380, 184, 72}, "highlight");
    EXPECT_EQ(std::vector<uint8_t>(highlight.colour, highlight.colour + 4),
              (std::vector<uint8_t>{0x40, 0x40, 0x00, 0x80}))
        << "yellow scaled by pulse / 128";
}

}  // namespace

namespace {

// The score window held up by START: a marshal's picture where the side has one,
// else a yellow frame round its first monster's picture, and each side's score;
// the mirror swaps the columns.
TEST_F(BattleWindowsDraw, TheScoreWindowShowsEachSidesMarshalOrMonsterAndScore) {
    game_config_init();
    save_new_game();
    formation_set(0, 0, 1, 10, 0xFFFF, 0xFFFF);
    formation_set(1, 2, 57, 20, 0xFFFF, 0xFFFF);  // 57: no marshal
    unit_build_from_formation(0, 0, 0, 1);
    unit_build_from_formation(1, 2, 2, 1);
    battle_side_set_unit(0, 0);
    battle_side_set_unit(1, 2);
    BattleUnitMonster enemy{};
    enemy.id = 20;
    struct Case {
        int32_t mirror;
        float marshal_column, monster_column;
    } cases[] = {{0, 176, 336}, {1, 336, 176}};
    for (const Case& c : cases) {
        battle_state() = {};
        battle_monster(0, 0)->unit_mon = &monster_;
        battle_monster(1, 0)->unit_mon = &enemy;
        battle_side(0).score_shown = 1234;
        battle_state().window_alpha[kWindowStart] = static_cast<int8_t>(0x80);
        static int32_t mirror = 0;
        mirror = c.mirror;
        battle_state().battle_mirror_hook = [] { return mirror; };
        recorder_.reset();
        recorder_ = std::make_unique<PrimRecorder>();
        AssetRequests assets;
        battle_windows_draw();
        const auto& r = assets.requests();
        ASSERT_GE(r.size(), 6u) << c.mirror;
        const std::string what = "mirror " + std::to_string(c.mirror);
        // The window, style 1, 320 x 168 at (160, 156).
        EXPECT_EQ(r[0].index, 1) << what;
        expect_box(box_of(prims_, r[0].prims_before, kWindowParts), {160, 156, 320, 168}, what);
        // Side 0: its marshal's picture (asset kind 5) inset by 4, 128 x 96, in a grey style-2 frame.
        EXPECT_EQ(r[1].kind, 5) << what;
        EXPECT_EQ(r[1].sub, 1) << what;
        expect_box(box_of(prims_, r[1].prims_before, 1), {c.marshal_column + 4, 176, 120, 88}, what);
        EXPECT_EQ(r[2].index, 2) << what;
        expect_box(box_of(prims_, r[2].prims_before, kWindowParts), {c.marshal_column, 172, 128, 96}, what);
        // Side 1 has no marshal: a yellow style-2 frame, then its first monster's picture 96 x 96, 16 further right.
        size_t next = 3;
        while (next < r.size() && r[next].kind != 0) ++next;  // side 0's score digits
        ASSERT_LT(next + 3, r.size()) << what;
        size_t frame = next;
        while (frame < r.size() && !(r[frame].kind == 0 && r[frame].index == 2)) ++frame;
        ASSERT_LT(frame + 2, r.size()) << what;
        expect_box(box_of(prims_, r[frame].prims_before, kWindowParts), {c.monster_column, 172, 128, 96}, what);
        EXPECT_EQ(prims_[r[frame].prims_before].colour[0], 0x80) << what;
        EXPECT_EQ(prims_[r[frame].prims_before].colour[2], 0x00) << what << ": yellow";
        EXPECT_EQ(r[frame + 1].kind, 1) << what;
        EXPECT_EQ(r[frame + 1].sub, 20) << what;
        expect_box(box_of(prims_, r[frame + 1].prims_before, 1), {c.monster_column + 20, 176, 88, 88}, what);
        // Each score: six glyphs at (column + 2, 284), squeezed from 24 to 124 / 6 wide.
        size_t scores = 0;
        for (const auto& p : prims_) {
            if (p.y0 + 240 != 284) continue;
            EXPECT_NEAR(p.x1 - p.x0, 124.0f / 6, 1e-3) << what;
            ++scores;
        }
        EXPECT_EQ(scores, 12u) << what << ": \"%6d\" for both sides";
        // The emblem last, icon 71 from the icon sheet.
        EXPECT_EQ(r.back().index, 7) << what;
    }
}

}  // namespace

namespace {

// While a target is chosen each candidate gets a cursor over its monster: a 64 x 64
// cell of the cursor sheet (system asset 8) centred on the monster's screen point.
TEST_F(BattleWindowsDraw, TargetCursorsSitOverEachCandidate) {
    model_test_memory_anew();
    effect_camera_init();
    const Vec eye = {0, 0, 100}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    struct Candidate {
        int32_t side, slot, row;
        Vec at;
        bool in_front;
    } candidates[] = {{1, 0, 6, {0, 0, 0}, true}, {1, 2, 7, {10, -20, 50}, true}, {0, 1, 8, {0, 0, 150}, false}};
    BattleState& b = battle_state();
    b.phase = 20;
    b.pulse = 100;
    b.cmd_side = 0;
    for (const Candidate& c : candidates) {
        battle_side(c.side).model_row[c.slot] = static_cast<uint8_t>(c.row);
        ASSERT_EQ(model_slot_create(c.row), 1);
        model_slot(c.row)->bound_centre = c.at;
        model_slot(c.row)->state_flags |= kModelCentreValid;
        b.cmd_side |= battle_mask_bit(c.side, c.slot);
    }
    recorder_.reset();
    recorder_ = std::make_unique<PrimRecorder>();
    AssetRequests assets;
    battle_windows_draw();
    std::vector<AssetRequests::Request> cursors;
    for (const auto& r : assets.requests())
        if (r.kind == 0 && r.sub == 0 && r.index == 8) cursors.push_back(r);
    // Side 0's candidate stands behind the camera: two cursors, in mask order.
    ASSERT_EQ(cursors.size(), 2u);
    const int32_t want_dx[2] = {0, static_cast<int32_t>(10 * 633 / 50.0f)};
    const int32_t want_dy[2] = {0, static_cast<int32_t>(-20 * 633 / -50.0f)};
    const int32_t slots[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        const PrimRecorder::Prim& p = prims_[cursors[i].prims_before];
        const GfxRectTex rect = p.as<GfxRectTex>();
        EXPECT_FLOAT_EQ(p.x0 + 320, 320 + want_dx[i] - 32) << i;
        EXPECT_FLOAT_EQ(p.y0 + 240, 240 + want_dy[i] - 32) << i;
        EXPECT_FLOAT_EQ(p.x1 - p.x0, 64) << i;
        EXPECT_FLOAT_EQ(p.y1 - p.y0, 64) << i;
        EXPECT_FLOAT_EQ(rect.s0, 64.0f * slots[i] / 256) << i << ": the slot's cell";
        EXPECT_FLOAT_EQ(rect.s1, 64.0f * (slots[i] + 1) / 256) << i;
        EXPECT_EQ(std::vector<uint8_t>(p.colour, p.colour + 4), (std::vector<uint8_t>{0x80, 0x80, 0x80, 75}))
            << i << ": alpha pulse x 3 / 4";
    }
    // On a wide screen the cursors follow the 3-D view with their monsters, not an edge.
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_hud_scene(3);
    display_hud_pass(3);
    display_set_hud_trace(0, 1 << 30);
    const std::string trace = test_support::capture_stdout([] {
        battle_windows_draw();
        hud_batch_flush();
    });
    display_set_hud_trace(0, -1);
    display_hud_pass(0);
    display_apply_widescreen(0, 0, 0, 640, 480);
    const auto [over, others] = test_support::hud_trace_anchor_counts(trace);
    EXPECT_EQ(over, 2u) << trace;
    EXPECT_EQ(others, 0u) << trace;
    model_layer_forget();
}

}  // namespace

namespace {

// A demonstration battle (entered from the title) shows two pictures and no window;
// with a team in the ranking it shows the ranking instead.
TEST_F(BattleWindowsDraw, ADemonstrationBattleShowsItsTwoPicturesAndNothingElse) {
    save_team_records_reset();
    game_state().scene_prev = 8;
    BattleState& b = battle_state();
    b.status_alpha = static_cast<int8_t>(0x80);  // would draw the status windows in a real battle
    b.window_alpha[kWindowStart] = static_cast<int8_t>(0x80);
    recorder_.reset();
    recorder_ = std::make_unique<PrimRecorder>();
    {
        AssetRequests assets;
        battle_windows_draw();
        const auto& r = assets.requests();
        ASSERT_EQ(r.size(), 2u);
        const Box want[2] = {{16, 16, 192, 117}, {432, 347, 192, 117}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r[i].kind, 0) << i;
            EXPECT_EQ(r[i].sub, 6) << i;
            EXPECT_EQ(r[i].index, 0) << i;
            expect_box(box_of(prims_, r[i].prims_before, 1), want[i], "demo picture " + std::to_string(i));
            EXPECT_EQ(prims_[r[i].prims_before].colour[3], 0x80) << "fully opaque";
        }
        EXPECT_EQ(prims_.size(), 2u);
    }
    save_team_record_get(0)->marshal = 3;
    prims_.clear();
    AssetRequests assets;
    battle_windows_draw();
    for (const auto& r : assets.requests()) EXPECT_FALSE(r.kind == 0 && r.sub == 6) << "the ranking instead";
    save_team_records_reset();
    game_state().scene_prev = 0;
}

}  // namespace

namespace {

// A monster's result window shows a row (old value grey, new value red) only for
// what the battle changed: HP at y + 64, attack at + 88, defence at + 112, class at + 136.
TEST_F(BattleWindowsDraw, TheMonsterResultWindowShowsARowForEachChangedValue) {
    struct Case {
        const char* name;
        uint16_t hp;
        uint8_t attack, defence, class_nibble;
        std::vector<float> rows;
    } cases[] = {
        {"nothing changed", 100, 20, 20, 1, {}},
        {"HP and attack", 120, 25, 20, 1, {320, 344}},
        {"defence and class", 100, 20, 22, 2, {368, 392}},
    };
    for (const Case& c : cases) {
        battle_state() = {};
        battle_state().result_alpha = static_cast<int8_t>(0x80);
        RosterEntry before{};
        before.hp = 100, before.attack = 20, before.defence = 20, before.energy = 1 << 4;
        battle_side(0).roster_before[0] = before;
        roster_ = before;
        roster_.hp = c.hp, roster_.attack = c.attack, roster_.defence = c.defence;
        roster_.energy = static_cast<uint8_t>(c.class_nibble << 4);
        prims_.clear();
        battle_windows_draw();
        std::vector<float> red_rows, grey_rows;
        for (const auto& p : prims_) {
            const float x = p.x0 + 320, y = p.y0 + 240;
            if (y < 256 || p.tag != prims_.front().tag) continue;
            const bool red = p.colour[0] == 0x80 && p.colour[1] == 0x40 && p.colour[2] == 0x40;
            const bool grey = p.colour[0] == 0x80 && p.colour[1] == 0x80 && p.colour[2] == 0x80;
            if (red && x >= 224 + 116 && (red_rows.empty() || red_rows.back() != y)) red_rows.push_back(y);
            if (grey && x >= 224 + 32 && x < 224 + 76 && p.x1 - p.x0 == 16 &&
                (grey_rows.empty() || grey_rows.back() != y))
                grey_rows.push_back(y);
        }
        EXPECT_EQ(red_rows, c.rows) << c.name << ": the new values at x + 116";
        EXPECT_EQ(grey_rows, c.rows) << c.name << ": the old values at x + 32";
    }
}

}  // namespace

namespace {

// The result windows' numbers are the status window's small digits, 16 x 18 and
// 10 apart, so that they do not overlap: level and experience in cyan, the old HP
// in grey and the new in red.
TEST_F(BattleWindowsDraw, TheResultWindowsDigitsAreSixteenWideAndTenApart) {
    battle_state().result_alpha = static_cast<int8_t>(0x80);
    RosterEntry before{};
    before.hp = 100, before.exp = 1234;
    battle_side(0).roster_before[0] = before;
    roster_ = before;
    roster_.hp = 120;
    battle_windows_draw();
    struct Number {
        const char* name;
        uint8_t r, g, b;
        float x, y;
        size_t glyphs;
    } numbers[] = {
        {"level", 0x40, 0x80, 0x80, 224 + 32, 256 + 40, 2},
        {"experience", 0x40, 0x80, 0x80, 224 + 100, 256 + 40, 5},
        {"old HP", 0x80, 0x80, 0x80, 224 + 32, 256 + 64, 4},
        {"new HP", 0x80, 0x40, 0x40, 224 + 116, 256 + 64, 4},
    };
    for (const Number& n : numbers) {
        std::vector<PrimRecorder::Prim> glyphs;
        for (const auto& p : prims_) {
            const float x = p.x0 + 320, y = p.y0 + 240;
            if (p.colour[0] == n.r && p.colour[1] == n.g && p.colour[2] == n.b && y == n.y && x >= n.x &&
                x < n.x + 10 * n.glyphs)
                glyphs.push_back(p);
        }
        std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& c) { return a.x0 < c.x0; });
        ASSERT_EQ(glyphs.size(), n.glyphs) << n.name;
        for (size_t k = 0; k < glyphs.size(); ++k) {
            EXPECT_FLOAT_EQ(glyphs[k].x0 + 320, n.x + 10 * k) << n.name << " glyph " << k;
            EXPECT_FLOAT_EQ(glyphs[k].x1 - glyphs[k].x0, 16) << n.name;
            EXPECT_FLOAT_EQ(glyphs[k].y1 - glyphs[k].y0, 18) << n.name;
        }
    }
}

}  // namespace

namespace {

// The centre and size of an icon, a textured quad.
Box icon_box(const PrimRecorder::Prim& p) {
    const GfxQuadTex q = p.as<GfxQuadTex>();
    const float w = q.corners[1].x - q.corners[0].x, h = q.corners[2].y - q.corners[0].y;
    return {q.corners[0].x + w / 2 + 320, q.corners[0].y + h / 2 + 240, w, h};
}

// A monster with statuses 0, 2 and 7 shows them in a row beside its window: a style-1
// frame (20 n + 12) x 28 below the top row or above the bottom row, the icons 36 + k
// (44 + k while the pulse falls) 20 apart; for the actor the row has a pulsed highlight,
// and row, highlight and icons fade out as the banner fades in.
TEST_F(BattleWindowsDraw, TheStatusRowShowsEachStatusIcon) {
    struct Case {
        const char* name;
        int32_t mirror;
        bool acting;
        int8_t pulse_step;
        float yr;
        int32_t first_icon;
        uint8_t row_alpha;
    } cases[] = {
        {"bottom row", 0, false, 4, 376 - 28, 36, 0x80},
        {"top row, the pulse falling", 1, false, -4, 24 + 80, 44, 0x80},
        {"the actor, its banner half shown", 0, true, 4, 376 - 28, 36, 0x40},
    };
    for (const Case& c : cases) {
        battle_state() = {};
        BattleState& b = battle_state();
        b.status_alpha = static_cast<int8_t>(0x80);
        b.pulse = 128;
        b.pulse_step = c.pulse_step;
        static int32_t mirror = 0;
        mirror = c.mirror;
        b.battle_mirror_hook = [] { return mirror; };
        if (c.acting) {
            b.menu_actor = battle_mask_bit(0, 0);
            b.banner_alpha = 64;  // banner_alpha alone: the banner has no owner to draw
        }
        monster_.stats.hp_now = 50;
        BattleMonster& m = *battle_monster(0, 0);
        m.sa = 0;
        m.sb = 0;
        SaTimer0::set(m.sa, 2);
        SaS2::set(m.sa, 1);
        SbS7::set(m.sb, 1);
        recorder_.reset();
        recorder_ = std::make_unique<PrimRecorder>();
        AssetRequests assets;
        battle_windows_draw();
        const std::vector<AssetRequests::Request>& r = assets.requests();
        const float x = 224;
        std::vector<AssetRequests::Request> frames, icons;
        for (const auto& q : r) {
            if (q.kind == 0 && q.index == 1) frames.push_back(q);
            if (q.kind == 0 && q.index == 7) icons.push_back(q);
        }
        ASSERT_GE(frames.size(), 2u) << c.name;
        expect_box(box_of(prims_, frames[1].prims_before, kWindowParts), {x, c.yr, 3 * 20 + 12, 28}, c.name);
        EXPECT_EQ(prims_[frames[1].prims_before].colour[3], c.row_alpha) << c.name;
        ASSERT_GE(icons.size(), 3u) << c.name;
        const int32_t status[3] = {0, 2, 7};
        const std::vector<PrimRecorder::Prim> drawn = prims_;
        for (size_t k = 0; k < 3; ++k) {
            const PrimRecorder::Prim& icon = drawn[icons[k].prims_before];
            expect_box(icon_box(icon), {x + 16 + 20.0f * k, c.yr + 14, 20, 20}, c.name);
            EXPECT_EQ(icon.colour[3], c.row_alpha) << c.name << " icon " << k;
            // Which cell of the icon sheet: the one icon_draw takes for that icon.
            icon_draw(c.first_icon + status[k], 0, 0, 20, 20, 0x80);
            const GfxQuadTex want = prims_.back().as<GfxQuadTex>();
            const GfxQuadTex got = icon.as<GfxQuadTex>();
            EXPECT_FLOAT_EQ(got.corners[0].s, want.corners[0].s) << c.name << " icon " << k;
            EXPECT_FLOAT_EQ(got.corners[0].t, want.corners[0].t) << c.name << " icon " << k;
        }
        if (c.acting) {
            // The window's highlight, then the row's: yellow scaled by the pulse.
            ASSERT_GE(drawn.size(), 2u);
            expect_box(box_of(drawn, 1, 1), {x + 4, c.yr + 4, 3 * 20 + 4, 20}, c.name);
            EXPECT_EQ(drawn[1].colour[3], c.row_alpha) << c.name;
        }
    }
}

}  // namespace

namespace {

// The information screen's cursor box glides from the last rectangle to the new one,
// both shrunk by 2 a side: the column of `mon` on the first page, the row of
// `info_row` on the detail page; magenta for side 1, cyan for side 0. While it moves,
// a new choice waits.
TEST_F(BattleWindowsDraw, TheInformationCursorGlidesToTheColumnOrTheRow) {
    struct Case {
        const char* name;
        uint8_t phase;
        uint32_t side, mon;
        uint8_t row;
        int16_t to[4];
        uint32_t colour;
    } cases[] = {
        {"detail page, side 1, row 2", 126, 1, 0, 2, {24, 256 + 56, 264, 28}, 0x80008080u},
        {"first page, side 0, column 2", 125, 0, 2, 0, {29 + 174 + 2, 348, 76, 76}, 0x00808080u},
    };
    for (const Case& c : cases) {
        cursor_box_clear_all();
        battle_state() = {};
        BattleState& b = battle_state();
        b.phase = c.phase;
        b.window_alpha[kWindowSubB] = static_cast<int8_t>(0x80);
        b.window_alpha[kWindowSubC] = static_cast<int8_t>(c.phase == 126 ? 0x80 : 0);
        b.cmd_side = c.side;
        b.mon = c.mon;
        b.info_row = c.row;
        const int32_t column[4] = {29, 346, 80, 80};
        std::copy(column, column + 4, b.info_rect);
        battle_windows_draw();
        const CursorBox* box = nullptr;
        // The moving box (the others are the trail it leaves behind).
        for (int32_t i = 0; i < 32 && box == nullptr; ++i) {
            const CursorBox& slot = cursor_box_slots()[i];
            if (slot.steps != 0 && !std::equal(slot.start, slot.start + 4, slot.target)) box = &slot;
        }
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->group, 0) << c.name;
        EXPECT_EQ(std::vector<int16_t>(box->start, box->start + 4), (std::vector<int16_t>{31, 348, 76, 76})) << c.name;
        EXPECT_EQ(std::vector<int16_t>(box->target, box->target + 4),
                  std::vector<int16_t>(c.to, c.to + 4))
            << c.name;
        EXPECT_EQ(box->colour, c.colour) << c.name;
        // A second choice while the box moves waits for it to arrive.
        const std::vector<int32_t> rect(b.info_rect, b.info_rect + 4);
        b.info_row = static_cast<uint8_t>((c.row + 1) % 3);
        b.mon = (c.mon + 1) % 3;
        battle_windows_draw();
        EXPECT_EQ(std::vector<int32_t>(b.info_rect, b.info_rect + 4), rect) << c.name;
    }
}


// In an online battle the other player's Info screen is hidden on this PC: its panel,
// its plates and its cursor box are not drawn at all, while the box still moves, so
// that the battle waits for it as the other side's does.
TEST_F(BattleWindowsDraw, AHiddenOwnersInformationScreenDrawsNoCursor) {
    draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
        static TestTexture font_page(240, 240, 6);
        if (kind == 8) return &font_page.texture;
        if (kind == 0 && sub == 1 && index == 4) return &g_textures->cursor->texture;
        if (kind != 0 || sub != 0 || index < 0 || index >= 12) return nullptr;
        return &g_textures->textures[index]->texture;
    });
    // A textured line's tag, without the bits its texture and matrix slots add.
    constexpr uint32_t kLineTag = 0x2148, kTagKind = 0xFFFF;
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        cursor_box_clear_all();
        BattleState& b = battle_state();
        b.phase = 125;
        b.window_alpha[kWindowSubB] = static_cast<int8_t>(0x80);
        b.menu_owner = battle_mask_bit(0, 0);
        b.battle_marker_hide_hook = hidden ? +[](int32_t) -> int32_t { return 1; } : nullptr;
        const int32_t column[4] = {29, 346, 80, 80};
        std::copy(column, column + 4, b.info_rect);
        b.mon = 1;
        size_t lines = 0;
        for (int frame = 0; frame < 8; ++frame) {
            prims_.clear();
            battle_windows_draw();
            lines += static_cast<size_t>(std::count_if(prims_.begin(), prims_.end(),
                                                       [](const PrimRecorder::Prim& p) { return (p.tag & kTagKind) == kLineTag; }));
        }
        EXPECT_EQ(lines != 0, !hidden) << lines;
        EXPECT_FALSE(cursor_box_is_moving(-1)) << "the box did not arrive";
        b.battle_marker_hide_hook = nullptr;
    }
}
}  // namespace

namespace {

// The marshal's result window at (224, 84): a row for each of battle power (high
// nibble of byte 1), life (low nibble of byte 2) and action (high nibble of byte 2)
// that changed, at y + 64, + 88, + 112: the old value at x + 32 in grey, the new at
// x + 116 in red, the row's icon 57, 52 or 56 centred at (x + 20, row + 8).
TEST_F(BattleWindowsDraw, TheMarshalResultWindowShowsARowForEachChangedValue) {
    game_config_init();
    save_new_game();
    formation_set(0, 0, 1, 10, 0xFFFF, 0xFFFF);
    ASSERT_NE(unit_build_from_formation(0, 0, 0, 1), nullptr);
    battle_side_set_unit(0, 0);
    MarshalEntry* live = unit_get(0, 0)->marshal;
    ASSERT_NE(live, nullptr);
    struct Case {
        const char* name;
        uint8_t battle, life_action;
        std::vector<float> rows;
    } cases[] = {
        {"nothing changed", 0x30, 0x21, {}},
        {"battle power", 0x40, 0x21, {148}},
        {"life", 0x30, 0x22, {172}},
        {"action", 0x30, 0x31, {196}},
        {"all three", 0x40, 0x32, {148, 172, 196}},
    };
    for (const Case& c : cases) {
        battle_state() = {};
        battle_state().result_alpha = static_cast<int8_t>(0x80);
        MarshalEntry before = *live;
        before.battle = 0x30, before.life_action = 0x21;
        battle_side(0).marshal_before = before;
        live->battle = c.battle, live->life_action = c.life_action;
        recorder_.reset();
        recorder_ = std::make_unique<PrimRecorder>();
        AssetRequests assets;
        battle_windows_draw();
        const auto& r = assets.requests();
        ASSERT_FALSE(r.empty()) << c.name;
        EXPECT_EQ(r[0].index, 1) << c.name << ": window style 1";
        expect_box(box_of(prims_, r[0].prims_before, kWindowParts), {224, 84, 192, 140}, c.name);
        std::vector<float> red_rows, grey_rows, icon_rows;
        for (size_t i = 0; i < prims_.size(); ++i) {
            const PrimRecorder::Prim& p = prims_[i];
            const float x = p.x0 + 320, y = p.y0 + 240;
            if (y >= 256) continue;  // the monster windows below
            const bool red = p.colour[0] == 0x80 && p.colour[1] == 0x40 && p.colour[2] == 0x40;
            const bool grey = p.colour[0] == 0x80 && p.colour[1] == 0x80 && p.colour[2] == 0x80;
            if (red && x >= 224 + 116 && (red_rows.empty() || red_rows.back() != y)) red_rows.push_back(y);
            if (grey && p.x1 - p.x0 == 16 && x >= 224 + 32 && x < 224 + 76 && y >= 148 &&
                (grey_rows.empty() || grey_rows.back() != y))
                grey_rows.push_back(y);
        }
        for (const auto& q : r) {
            if (q.kind != 0 || q.index != 7 || q.prims_before >= prims_.size()) continue;
            const Box b = icon_box(prims_[q.prims_before]);
            if (b.x == 224 + 20 && b.y >= 148 && b.y < 256) icon_rows.push_back(b.y - 8);
        }
        EXPECT_EQ(red_rows, c.rows) << c.name << ": the new values at x + 116";
        EXPECT_EQ(grey_rows, c.rows) << c.name << ": the old values at x + 32";
        EXPECT_EQ(icon_rows, c.rows) << c.name << ": the rows' icons";
    }
}

}  // namespace

namespace {

// A slot's picture: the monster's picture inset by 4 in a style-2 frame, and
// nothing at all for an empty slot or while the fade is at 0.
TEST_F(BattleWindowsDraw, ASlotPictureDrawsOnlyAShownPresentMonster) {
    struct Case {
        const char* name;
        int32_t slot;
        uint8_t alpha;
        int answer;
    } cases[] = {{"present and shown", 0, 0x80, 1}, {"faded out", 0, 0, 0}, {"empty slot", 1, 0x80, 0}};
    for (const Case& c : cases) {
        recorder_.reset();
        recorder_ = std::make_unique<PrimRecorder>();
        AssetRequests assets;
        EXPECT_EQ(battle_slot_picture(0, c.slot, 100, 50, 96, 96, c.alpha), c.answer) << c.name;
        const std::vector<AssetRequests::Request>& r = assets.requests();
        if (c.answer == 0) {
            EXPECT_TRUE(r.empty()) << c.name;
            EXPECT_TRUE(prims_.empty()) << c.name;
            continue;
        }
        ASSERT_GE(r.size(), 2u) << c.name;
        EXPECT_EQ(r[0].kind, 1) << c.name;
        EXPECT_EQ(r[0].sub, kNewMonster) << c.name;
        expect_box(box_of(prims_, r[0].prims_before, 1), {104, 54, 88, 88}, c.name);
        EXPECT_EQ(r[1].index, 2) << c.name << ": window style 2";
        expect_box(box_of(prims_, r[1].prims_before, kWindowParts), {100, 50, 96, 96}, c.name);
    }
}

}  // namespace

// What the map's HUD frame draws: the notices of a base taken back or lost, the
// bottom hints, the unit window's description box and markers, the mini-map's
// walk lines and pointer dot, and the unit list's base pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/map/map_hud_draw_fixture.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/hud_trace_anchors.h"
#include "tests/support/run_program.h"

namespace {

constexpr float kNoticeLeft = 160, kNoticeTop = 155;

// On a wide screen the HUD is pinned to the edges, but a label over a map unit (its
// sortie cooldown, a tower's lock-on and damage) hangs where the unit is in the 3-D
// view: every prim it draws is marked as over a 3-D object, a panel drawn after it
// is not.
TEST_F(MapHudDraw, OnAWideScreenAUnitsLabelFollowsTheThreeDViewNotAnEdge) {
    display_apply_widescreen(1, 1, 1, 1280, 720);
    display_set_hud_scene(6);
    display_hud_pass(3);
    ASSERT_EQ(hud_analysis_active(), 1);
    const Vec eye = {0, 150, 260}, interest = {0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    MapUnit& u = unit(0, 0, Vec{150, 0, 0}, 10);
    u.model_pos = Vec{150, 0, 0};  // right of the middle, in front of the camera
    u.cooldown = 95;
    state().flags |= kMapTowerShot;
    state().tower_step = 0;
    state().tower_target_side = 0;
    state().tower_target_slot = 0;
    display_set_hud_trace(0, 1 << 30);
    size_t label_prims = 0;
    const std::string trace = test_support::capture_stdout([&] {
        PrimRecorder rec;
        map_unit_labels_draw();
        label_prims = PrimRecorder::prims().size();
        window_draw(0, 20, 20, 100, 40, 0x80);
        hud_batch_flush();
    });
    display_set_hud_trace(0, -1);
    display_hud_pass(0);
    display_apply_widescreen(0, 0, 0, 640, 480);
    const auto [over, others] = test_support::hud_trace_anchor_counts(trace);
    EXPECT_GE(label_prims, 4u) << "the lock-on's icon and word, the cooldown's icon and digit\n" << trace;
    EXPECT_EQ(over, label_prims) << trace;
    EXPECT_GT(others, 0u) << "the panel\n" << trace;
}

TEST_F(MapHudDraw, ABaseTakenBackOrLostNamesTheBaseAndSaysWhichInItsNotice) {
    test_support::FakePortServices port;
    port.services.stage_base_name_id = [](int32_t, int32_t base, int32_t kind) { return 2000 + 10 * base + kind; };
    base(3, Vec{0, 0, 0}, 4, 0);
    struct Case {
        uint8_t kind;
        int32_t message;
    } cases[] = {{2, 1473}, {3, 1474}};
    for (const Case& c : cases) {
        state().notice_kind = c.kind;
        state().notice_value = 3;
        state().notice_flags = kHudShown;
        map_hud_fades().notice_alpha = 128;
        const drawn::Items items = draw(map_capture_popup_draw);
        EXPECT_TRUE(items.has_frame(1, kNoticeLeft, kNoticeTop, 320, 66)) << int(c.kind);
        EXPECT_TRUE(items.has_text(2030, kNoticeLeft + 16, kNoticeTop + 8)) << "the base's name, kind " << int(c.kind);
        ASSERT_EQ(items.message(c.message).size(), 1u) << int(c.kind);
        EXPECT_GT(items.message(c.message)[0].x, kNoticeLeft + 16) << "the message follows the name";
        EXPECT_EQ(items.message(c.message == 1473 ? 1474 : 1473).size(), 0u);
    }
}

TEST_F(MapHudDraw, TheBottomHintsCarryTheirMessagesAndIcons) {
    state().flags |= kMapPaused;  // the alphas hold
    for (uint8_t& a : map_hud_fades().hint_alpha) a = 128;
    const drawn::Items items = draw(map_bottom_bar_draw);
    struct Hint {
        float left, centre;
        int32_t message, icon;
        float icon_x;
    } hints[] = {{86, 174, 166, 7, 110}, {246, 334, 167, 9, 270}, {406, 494, 168, 8, 430}};
    for (const Hint& h : hints) {
        EXPECT_TRUE(items.has_frame(1, h.left, 416, 144, 48)) << h.message;
        const auto text = items.message(h.message);
        ASSERT_EQ(text.size(), 1u) << h.message;
        EXPECT_FLOAT_EQ(text[0].y, 424);
        EXPECT_FLOAT_EQ(text[0].h, 30) << "glyph height";
        EXPECT_LT(text[0].x, h.centre) << "centred on " << h.centre;
        EXPECT_TRUE(items.has_icon(h.icon, h.icon_x, 440, 32, 32)) << h.icon;
    }
}

// A prim's box in HUD units and the anchor the HUD trace gives it.
struct Placed {
    float x0, y0;
    std::string anchor;
};

// The prims one HUD frame's draws give, and their anchors, with the screen wide or
// 4:3 and the HUD at the edges or centred.
std::vector<Placed> placed_prims(int wide, int edges, const std::function<void()>& draws) {
    hud_anchor_reset();
    display_apply_widescreen(0, wide, edges, 1280, 720);
    display_set_hud_scene(6);
    display_hud_pass(3);
    display_set_hud_trace(0, 1 << 30);
    const std::string trace = test_support::capture_stdout([&] {
        draws();
        hud_batch_flush();
    });
    display_set_hud_trace(0, -1);
    display_hud_pass(0);
    std::vector<Placed> out;
    for (size_t at = trace.find("[hud] f"); at != std::string::npos; at = trace.find("[hud] f", at + 1)) {
        const std::string line = trace.substr(at, trace.find('\n', at) - at);
        const size_t box = line.find(" type ");
        if (box == std::string::npos) continue;  // a group's line
        Placed p{};
        char anchor[16] = {};
        EXPECT_EQ(std::sscanf(line.c_str() + box, " type %*d (%f,%f", &p.x0, &p.y0), 2) << line;
        EXPECT_EQ(std::sscanf(line.c_str() + line.find(" -> "), " -> %15s", anchor), 1) << line;
        p.anchor = anchor;
        out.push_back(p);
    }
    return out;
}

// On a wide screen with the HUD at the edges the first two hints, shown together,
// share one place, where the position rule puts their whole span (the middle), and
// the third keeps the right edge its own place gives it; otherwise all stay centred.
// In the base window the third hint shows for the player's own base only; a window
// naming no base of the table has no owner to ask, and the hint goes.
TEST_F(MapHudDraw, TheBaseWindowsHintAsksTheOwnerOnlyOfABaseInTheTable) {
    const uint8_t kept_base = map_base_window().base;
    state().mode = 2;
    for (const uint8_t base : {uint8_t{0}, uint8_t{kMapBases}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(base));
        map_base_window().base = base;
        map_hud_fades().hint_alpha[2] = 64;
        draw(map_bottom_bar_draw);
        if (base < kMapBases && map_base_get(base)->owner == 0) {
            EXPECT_GT(map_hud_fades().hint_alpha[2], 64);
        } else {
            EXPECT_LT(map_hud_fades().hint_alpha[2], 64);
        }
    }
    map_base_window().base = kept_base;
}

TEST_F(MapHudDraw, TheFirstTwoHintsShareOnePlaceAndTheThirdKeepsItsOwn) {
    state().flags |= kMapPaused;  // the alphas hold
    for (uint8_t& a : map_hud_fades().hint_alpha) a = 128;
    // Texts that fit their windows, as the game's do: the longer marked ones would
    // reach the next window and join all three.
    const uint16_t short_text[2] = {drawn::kDigitGlyph + 1, drawn::kDigitGlyph + 6};
    for (int32_t id : {166, 167, 168}) ASSERT_EQ(textbank_set(id, nullptr, short_text, 2, 1), 1);
    struct Case {
        const char* name;
        int wide, edges;
        const char* pair;
        const char* third;
    } cases[] = {
        {"wide, edges", 1, 1, "center", "right"},
        {"wide, centre", 1, 0, "center", "center"},
        {"4:3", 0, 1, "center", "center"},
    };
    for (const Case& c : cases) {
        std::set<std::string> anchors[3];  // each hint's, told apart by their left edges
        const std::vector<Placed> prims = placed_prims(c.wide, c.edges, map_bottom_bar_draw);
        for (const Placed& p : prims) anchors[p.x0 < -80 ? 0 : p.x0 < 80 ? 1 : 2].insert(p.anchor);
        EXPECT_GE(prims.size(), 9u) << c.name;
        const std::set<std::string> pair = {c.pair}, third = {c.third};
        EXPECT_EQ(anchors[0], pair) << c.name;
        EXPECT_EQ(anchors[1], pair) << c.name;
        EXPECT_EQ(anchors[2], third) << c.name;
    }
}

// The hints keep the frame's HUD in one batch: the unit list's row, drawn before
// them, still joins the clock drawn after them, as it does in the unit list.
TEST_F(MapHudDraw, WindowsDrawnBeforeAndAfterTheHintsStillGroupTogether) {
    state().flags |= kMapPaused;
    for (uint8_t& a : map_hud_fades().hint_alpha) a = 128;
    map_hud_fades().clock_alpha = 128;
    const std::vector<Placed> prims = placed_prims(1, 1, [] {
        window_draw(1, 302, 80, 64, 48, 128);  // where the list's first row stands
        map_bottom_bar_draw();
        map_clock_draw();
    });
    std::set<std::string> row, clock;
    for (const Placed& p : prims) {
        if (p.y0 >= -160 && p.y0 < -112 && p.x0 < 44) row.insert(p.anchor);
        if (p.y0 < -160) clock.insert(p.anchor);
    }
    const std::set<std::string> right = {"right"};
    EXPECT_EQ(row, right) << "the row, alone in the middle, goes with the clock it touches";
    EXPECT_EQ(clock, right);
}

class UnitWindowDraw : public MapHudDraw {
public:
    void SetUp() override {
        MapHudDraw::SetUp();
        MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
        def_.ability[1] = MonsterAbility{5, 3, 0};
        def_.ability[2] = MonsterAbility{20, 4, 0};
        def_.battle_art.req_level = 1;
        def_.special.req_level = 8;
        BattleUnitMonster& mon = u.unit->monster[0];
        mon.id = kModMonster;
        mon.def = &def_;
        mon.roster = &roster_;
        mon.stats.level = 10;
        state().pick_kind = 0, state().pick_index = 0;
        UnitInfo& info = map_unit_info();
        info.monster = 1;  // display position 1 is entry 0
        info.desc_alpha = 128;
        info.alpha = 128;
    }
    static constexpr uint16_t kModMonster = 260;
    MonsterDef def_{};
    RosterEntry roster_{};
};

// A mod's new monster (260) shows the texts its mod maps for it.
int32_t mod_texts(int32_t monster, int32_t message) {
    if (monster != UnitWindowDraw::kModMonster) return message;
    const int32_t id = UnitWindowDraw::kModMonster;
    if (message == 801 + 3 * id + 1) return 2601;
    if (message == 427 + id) return 2602;
    if (message == 1680 + id) return 2603;
    if (message == 614 + id) return 2604;
    if (message == 1863 + id) return 2605;
    return 2699;
}

TEST_F(UnitWindowDraw, TheDescriptionBoxShowsTheMonstersAbilityBattleArtAndSpecial) {
    test_support::FakePortServices port;
    port.services.newmon_text_id = mod_texts;
    constexpr float kBoxX = 304, kBoxY = 88;
    struct Case {
        uint32_t phase;
        uint8_t row;
        int32_t name;
        float name_x;
        int32_t description;
        int32_t icon;  // -1 none
    } cases[] = {
        {21, 1, 2601, 24, 2046 + 3, -1},
        {22, 0, 2602, 36, 2603, 54},
        {22, 1, 2604, 32, 2605, 53},
        {21, 2, 0, 0, 0, -1},  // level 20 not reached: an empty box
    };
    for (const Case& c : cases) {
        state().phase = c.phase;
        map_unit_info().row = c.row;
        const drawn::Items items = draw(map_info_desc_draw);
        EXPECT_TRUE(items.has_frame(1, kBoxX, kBoxY, 320, 156)) << c.phase << "/" << int(c.row);
        if (c.name == 0) {
            EXPECT_TRUE(items.texts.empty()) << c.phase << "/" << int(c.row);
            EXPECT_EQ(map_unit_info().desc_alpha, 128 - 16) << "nothing to describe: the box fades out";
            continue;
        }
        EXPECT_TRUE(items.has_text(c.name, kBoxX + c.name_x, kBoxY + 12)) << c.phase << "/" << int(c.row);
        EXPECT_TRUE(items.has_text(c.description, kBoxX + 12, kBoxY + 44)) << c.phase << "/" << int(c.row);
        EXPECT_EQ(items.message(2699).size(), 0u) << "no text of another monster";
        if (c.icon >= 0) {
            EXPECT_TRUE(items.has_icon(c.icon, kBoxX + 24, kBoxY + 24, 24, 24)) << c.icon;
        }
    }
}

// Markers: left and right of the pictures while a monster is chosen, above and
// below the rows while a row is.
TEST_F(UnitWindowDraw, TheMarkersStandBesideThePicturesOrTheRows) {
    UnitInfo& info = map_unit_info();
    info.flags = kWinShown;
    info.x = 16, info.y = 16;
    struct Case {
        uint32_t phase;
        bool sideways;
    } cases[] = {{11, true}, {13, true}, {12, false}, {21, false}, {22, false}, {10, false}};
    for (const Case& c : cases) {
        state().phase = c.phase;
        const drawn::Items items = draw(map_info_draw);
        const auto arrows = items.arrows();
        if (c.phase == 10) {
            EXPECT_TRUE(arrows.empty()) << "no markers in phase 10";
            continue;
        }
        ASSERT_EQ(arrows.size(), 2u) << c.phase;
        const float s = arrows[0].w;
        if (c.sideways) {
            EXPECT_FLOAT_EQ(arrows[0].cx, 16 + 13 - s / 2) << c.phase;
            EXPECT_FLOAT_EQ(arrows[1].cx, 16 + 13 + 254 + s / 2) << c.phase;
            EXPECT_FLOAT_EQ(arrows[0].cy, 16 + 330 + 40) << c.phase;
        } else {
            EXPECT_FLOAT_EQ(arrows[0].cy, 16 + 242 - s / 2) << c.phase;
            EXPECT_FLOAT_EQ(arrows[1].cy, 16 + 242 + 80 + s / 2) << c.phase;
            EXPECT_FLOAT_EQ(arrows[0].cx, 16 + 8 + 12) << c.phase;
        }
    }
}

// The unit window over a built unit of three monsters with cards: entry 0 (shown
// at position 1) holds cards 5 and 7, entry 1 (position 0) card 9.
class UnitWindowCards : public MapHudDraw {
public:
    static constexpr uint16_t kIds[3] = {10, 11, 12};
    void SetUp() override {
        MapHudDraw::SetUp();
        for (int32_t side = 0; side < 2; ++side) {
            unit(side, 0, Vec{0, 0, 0}, 10);
            ASSERT_NE(formation_set(side, 0, 0, kIds[0], kIds[1], kIds[2]), nullptr);
            // The window rebuilds the unit's figures from its formation and keeps its cards.
            BattleUnit& b = *map_unit(side, 0)->unit;
            for (BattleUnitMonster& m : b.monster)
                for (CardSlot& c : m.stats.card) c = CardSlot{255, 0};
            b.monster[0].stats.card[0] = CardSlot{5, 2};
            b.monster[0].stats.card[1] = CardSlot{7, 1};
            b.monster[1].stats.card[2] = CardSlot{9, 1};
        }
        UnitInfo& info = map_unit_info();
        info.flags = kWinShown;
        info.x = 16, info.y = 16;
        info.alpha = 128;
        info.cursor_alpha = 128;
        info.page = 2;     // the panel's own card list outside the card phases
        info.monster = 1;  // entry 0, cards 5 and 7
        info.target = 0;   // entry 1, card 9
        info.row = 0;
        info.used = 1u << 1;  // card 7's row was used
        info.blink = 64;
        info.timer = 30;
        state().mode = 0;
        state().pick_index = 0;
        while (game_frame_count() % 30 < 16) game_frame_tick();  // the blink stays at 64
    }
};

// What each phase of the unit window queues: the card names (once, the chooser's
// cards only), the row icons in the row colour, the monster pictures with the
// chooser's blinking, and the cursor box in its side's colour.
TEST_F(UnitWindowCards, EachPhaseQueuesItsCardRowsPicturesAndCursorBox) {
    constexpr float x = 16, y = 16;
    struct Case {
        uint32_t phase;
        uint8_t side;
        float name_x;  // 52 the panel's list, 56 the window's rows
    } cases[] = {{11, 0, 52}, {12, 0, 56}, {13, 0, 56}, {14, 0, 56}, {12, 1, 56}, {13, 1, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", side " << int(c.side));
        state().phase = c.phase;
        state().pick_kind = c.side;
        const drawn::Items items = draw(map_info_draw);
        // Cards 5 (row 0) and 7 (row 1) of the chooser, each named once; card 9 of
        // the target never.
        const auto in_panel = [&](int32_t message) {  // not in the description box at x 304
            std::vector<drawn::Text> out;
            for (const drawn::Text& t : items.message(message))
                if (t.x < 300) out.push_back(t);
            return out;
        };
        for (int32_t r = 0; r < 2; ++r) {
            const auto names = in_panel(1362 + (r == 0 ? 5 : 7));
            ASSERT_EQ(names.size(), 1u) << "row " << r;
            EXPECT_FLOAT_EQ(names[0].x, x + c.name_x);
            EXPECT_FLOAT_EQ(names[0].y, y + 242 + 28 * r);
        }
        EXPECT_TRUE(in_panel(1362 + 9).empty());
        const auto pictures = items.of_kind(kAssetPicture);
        const bool cards = c.phase != 11;
        if (cards) {
            // Row 1 is used: its name and icon in (0x40, 0x80, 0x40); row 0 not usable: grey 64.
            const uint8_t row_colour[2][3] = {{64, 64, 64}, {0x40, 0x80, 0x40}};
            for (int32_t r = 0; r < 2; ++r) {
                const auto name = in_panel(1362 + (r == 0 ? 5 : 7))[0];
                EXPECT_EQ(name.colour[1], row_colour[r][1]) << "row " << r;
                bool icon_tinted = false;
                for (const drawn::Quad& q : items.quads)
                    if (drawn::Items::near(q.cx, x + 20) && drawn::Items::near(q.cy, y + 254 + 28 * r))
                        icon_tinted = q.colour[0] == row_colour[r][0] && q.colour[1] == row_colour[r][1] &&
                                      q.colour[2] == row_colour[r][2];
                EXPECT_TRUE(icon_tinted) << "row " << r << "'s icon";
            }
            // The three pictures in display order, once each; the chooser (position 1) blinks.
            ASSERT_EQ(pictures.size(), 3u);
            const uint16_t shown[3] = {kIds[1], kIds[0], kIds[2]};
            for (int32_t k = 0; k < 3; ++k) {
                EXPECT_TRUE(items.has_picture(kAssetPicture, shown[k], x + 17 + 87 * k, y + 334, 72, 72)) << k;
                EXPECT_TRUE(items.has_frame(2, x + 13 + 87 * k, y + 330, 80, 80)) << k;
            }
            for (const drawn::Picture& p : pictures)
                EXPECT_EQ(p.colour[0], p.sub == kIds[0] ? 64 : 128) << "picture of " << p.sub;
        }
        // The cursor box: four segments in the side's colour.
        const uint8_t side_colour[2][3] = {{0x10, 0x80, 0x10}, {0x80, 0x10, 0x10}};
        int32_t segments = 0;
        for (const drawn::Strip& l : items.strips)
            segments += l.colour[0] == side_colour[c.side][0] && l.colour[1] == side_colour[c.side][1] &&
                        l.colour[2] == side_colour[c.side][2];
        EXPECT_EQ(segments, 4) << "the cursor box's colour";
    }
}

// The description box fades in only over something to describe: a marshal's
// reached ability in phase 10, a card in the row of phase 12.
TEST_F(UnitWindowDraw, TheDescriptionBoxStaysClosedWithNothingToDescribe) {
    static MarshalDef marshal{};
    BattleUnit& u = *map_unit(0, 0)->unit;
    u.marshal_def = &marshal;
    u.marshal_stats.level = 5;
    u.monster[0].stats.card[0] = CardSlot{12, 1};
    u.monster[0].stats.card[1] = CardSlot{255, 0};
    constexpr float kBoxX = 304, kBoxY = 88;
    struct Case {
        uint32_t phase;
        uint8_t ability_level, row;
        int32_t name;  // 0: the box stays closed
    } cases[] = {
        {10, 0, 0, 0}, {10, 6, 0, 0}, {10, 5, 0, 2068 + 3}, {12, 0, 1, 0}, {12, 0, 0, 1362 + 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", level " << int(c.ability_level) << ", row "
                                        << int(c.row));
        marshal.ability_level = c.ability_level;
        marshal.ability = 3;
        state().phase = c.phase;
        map_unit_info().row = c.row;
        map_unit_info().desc_alpha = 0;
        const drawn::Items items = draw(map_info_desc_draw);
        if (c.name == 0) {
            EXPECT_TRUE(items.frames.empty());
            EXPECT_EQ(map_unit_info().desc_alpha, 0);
            continue;
        }
        EXPECT_EQ(map_unit_info().desc_alpha, 16);
        EXPECT_TRUE(items.has_frame(1, kBoxX, kBoxY, 320, 156));
        EXPECT_EQ(items.message(c.name).size(), 1u);
    }
}

class MinimapDraw : public MapHudDraw {
public:
    void SetUp() override {
        MapHudDraw::SetUp();
        Minimap& mini = map_minimap();
        mini.flags = kWinShown;
        mini.alpha = 128;
        while (game_frame_count() % 15 != 0) game_frame_tick();
    }
    // Where a map point lands on the small mini-map (90 x 90 at its starting place).
    static float screen_x(float px) { return px / 32.0f + float(map_minimap().x) + 5 + 45; }
    static float screen_y(float pz) { return pz / 32.0f + float(map_minimap().y) + 5 + 45; }
};

TEST_F(MinimapDraw, AMovingPlayerUnitGetsAWalkLineToItsTarget) {
    MapUnit& walker = unit(0, 0, Vec{320, 0, -640}, 10);
    walker.flags |= kUnitMoving;
    walker.target = Vec{-320, 0, 320};
    unit(0, 1, Vec{0, 0, 0}, 10);                                  // standing: no line
    unit(1, 0, Vec{100, 0, 100}, 10).flags |= kUnitMoving;         // an enemy: no line
    map_unit(1, 0)->target = Vec{-100, 0, 0};
    const drawn::Items items = draw(map_minimap_draw);
    ASSERT_EQ(items.lines.size(), 1u);
    const drawn::Line& l = items.lines[0];
    EXPECT_FLOAT_EQ(l.x0, screen_x(320));
    EXPECT_FLOAT_EQ(l.y0, screen_y(-640));
    EXPECT_FLOAT_EQ(l.x1, screen_x(-320));
    EXPECT_FLOAT_EQ(l.y1, screen_y(320));
}

TEST_F(MinimapDraw, ThePointersDotPulsesBetween32And128) {
    map_get_pointer().ptr = Vec{0, 0, 0};
    const auto pointer_alpha = [&] {
        const drawn::Items items = draw(map_minimap_draw);
        for (const drawn::Picture& p : items.pictures)
            if (p.kind == 0 && p.index == 7 && drawn::Items::near(p.w, 16)) return int32_t(p.colour[3]);
        return -1;
    };
    // Frames 0..7 of 15 dim it by 7 a frame, 8..14 brighten it.
    std::vector<int32_t> seen;
    for (int32_t f = 0; f < 30; ++f) {
        seen.push_back(pointer_alpha());
        game_frame_tick();
    }
    EXPECT_EQ(seen[0], 121);
    EXPECT_EQ(seen[7], 72);
    EXPECT_EQ(seen[8], 79);
    EXPECT_EQ(seen[14], 121);
    int32_t lowest = 128;
    map_minimap().pulse = 40;
    for (int32_t f = 0; f < 15; ++f) {
        lowest = std::min(lowest, pointer_alpha());
        game_frame_tick();
    }
    EXPECT_EQ(lowest, 32) << "the pulse stops at 32";
}

// The panel's corner stays at (16, 16), its stage picture 5 inside, at rest and
// after sliding back in.
TEST_F(MinimapDraw, ThePanelStandsAtItsPlaceAtRestAndAfterSlidingIn) {
    struct Case {
        const char* name;
        bool slide;
    } cases[] = {{"at rest", false}, {"after sliding in", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map_minimap_init();
        Minimap& mini = map_minimap();
        mini.flags = kWinShown;
        if (c.slide) {
            mini.fx = -520.0f;
            mini.flags |= kMiniSlideIn;
            state().hud_counter = 1;
            for (int32_t f = 0; f < 20 && (mini.flags & kMiniSlideIn); ++f) draw(map_minimap_draw);
            ASSERT_EQ(mini.flags & kMiniSlideIn, 0u);
        }
        const drawn::Items items = draw(map_minimap_draw);
        EXPECT_TRUE(items.has_frame(1, 16, 16, 100, 100));
        EXPECT_TRUE(items.has_picture(kAssetMinimap, 0, 21, 21, 90, 90));
    }
}

// Every player unit that is not defeated has a dot, one in a base at the base.
TEST_F(MinimapDraw, AUnitInABaseHasItsDotAtTheBase) {
    base(0, Vec{320, 0, 320}, 4, 0);
    unit(0, 0, Vec{-320, 0, -320}, 10);
    unit(0, 1, Vec{0, 0, 0}, 10);
    garrison(0, 0, 1);
    unit(0, 2, Vec{640, 0, 640}, 10).flags |= kUnitDefeated;
    const drawn::Items items = draw(map_minimap_draw);
    const auto dots_at = [&](float px, float pz) {
        int32_t n = 0;
        for (const drawn::Picture& p : items.pictures)
            n += p.kind == 0 && p.index == 7 && drawn::Items::near(p.w, 8) &&
                 drawn::Items::near(p.x, std::round(screen_x(px) - 4)) && drawn::Items::near(p.y, std::round(screen_y(pz) - 4));
        return n;
    };
    EXPECT_EQ(dots_at(-320, -320), 1) << "the unit on the map";
    EXPECT_EQ(dots_at(320, 320), 2) << "the base and the unit inside it";
    EXPECT_EQ(dots_at(640, 640), 0) << "the defeated unit";
}

// The reward popup: coin i shows once the counter passes 2 i, and the gold figure
// with the last coin.
TEST_F(MapHudDraw, TheRewardPopupShowsTheGoldWithItsLastCoin) {
    constexpr float kX = 110, kY = 120;
    state().popup_kind = 1;
    state().popup_gold = 150;  // three coins
    for (uint8_t& card : state().popup_cards) card = 255;
    map_hud_fades().popup_alpha = 128;
    struct Case {
        int32_t count, coins;
        bool gold;
    } cases[] = {{0, 0, false}, {1, 1, false}, {4, 2, false}, {5, 3, true}, {80, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.count);
        state().popup_flags = kHudShown;
        state().popup_count = c.count;
        const drawn::Items items = draw(map_mission_popup_draw);
        int32_t coins = 0;
        for (const drawn::Quad& q : items.quads) coins += drawn::Items::near(q.w, 32) && drawn::Items::near(q.h, 32);
        EXPECT_EQ(coins, c.coins);
        bool gold = false;  // the figure's first glyph, 24 high, at (x + 284, y + 112)
        for (const drawn::Picture& p : items.pictures)
            gold |= drawn::Items::near(p.x, kX + 284) && drawn::Items::near(p.y, kY + 112);
        EXPECT_EQ(gold, c.gold);
    }
    // While it opens the counter still holds the last popup's count: no coin, no
    // card yet. It restarts on the frame the opening arrives on.
    state().popup_cards[0] = 4;
    state().popup_flags = kHudShown | (1u << 14);
    map_hud_fades().popup_alpha = 96;
    state().popup_count = 80;
    const drawn::Items opening = draw(map_mission_popup_draw);
    EXPECT_TRUE(opening.message(1362 + 4).empty()) << "no card while opening";
    EXPECT_EQ(state().popup_count, 80);
    map_hud_fades().popup_alpha = 128;  // the opening arrives on this draw
    draw(map_mission_popup_draw);
    EXPECT_EQ(state().popup_count, 1);
    EXPECT_EQ(draw(map_mission_popup_draw).message(1362 + 4).size(), 1u) << "the first card once the counter passes 0";
}

// A selected or defeated row tints its picture only; the frame stays grey at the
// list's alpha.
TEST_F(MapHudDraw, TheUnitListTintsTheRowPicturesButNotTheirFrames) {
    unit(0, 0, Vec{0, 0, 0}, 10).flags |= kUnitSelected;
    unit(0, 1, Vec{0, 0, 0}, 10).flags |= kUnitDefeated;
    unit(0, 2, Vec{0, 0, 0}, 10);
    garrison(0, 0, 2);
    for (int32_t s = 0; s < 3; ++s) map_unit(0, s)->marshal = uint8_t(s + 1);
    UnitList& list = map_unit_list();
    list.flags = kWinShown;
    list.alpha = 128;
    list.blink = 64;
    list.spacing = 48;
    while (game_frame_count() % 30 < 16) game_frame_tick();  // the blink stays at 64
    state().mode = 1, state().phase = 11;
    const drawn::Items items = draw(map_roster_draw);
    struct Row {
        uint8_t picture[3];
    } rows[] = {{{64, 128, 64}}, {{128, 64, 64}}, {{64, 64, 64}}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const float y = 80 + 48 * float(i);
        bool framed = false;
        for (const drawn::Frame& f : items.frames)
            if (f.style == 1 && drawn::Items::near(f.x, 302) && drawn::Items::near(f.y, y)) {
                framed = true;
                EXPECT_EQ(f.colour[0], 128);
                EXPECT_EQ(f.colour[1], 128);
                EXPECT_EQ(f.colour[2], 128);
            }
        EXPECT_TRUE(framed);
        bool pictured = false;
        for (const drawn::Picture& p : items.of_kind(kAssetGeneral))
            if (drawn::Items::near(p.x, 306) && drawn::Items::near(p.y, y + 4)) {
                pictured = true;
                EXPECT_EQ(p.colour[0], rows[i].picture[0]);
                EXPECT_EQ(p.colour[1], rows[i].picture[1]);
                EXPECT_EQ(p.colour[2], rows[i].picture[2]);
            }
        EXPECT_TRUE(pictured);
    }
}

// The list's two cursor outlines and the mini-map's mark are kept records: their
// line texture scrolls on from one frame to the next.
TEST_F(MapHudDraw, TheListOutlinesAndTheMiniMapMarkScroll) {
    unit(0, 0, Vec{100, 0, 100}, 10);
    UnitList& list = map_unit_list();
    list.flags = kWinShown;
    list.alpha = 128;
    list.spacing = 48;
    map_minimap().flags = kWinShown;
    state().mode = 1, state().phase = 0;
    const auto first_ends = [&] {
        const drawn::Items items = draw(map_roster_draw);
        std::vector<float> t;
        for (const drawn::Strip& l : items.strips) t.push_back(l.t0);
        return t;
    };
    const std::vector<float> a = first_ends(), b = first_ends();
    ASSERT_EQ(a.size(), 12u) << "three outlines of four sides";
    for (size_t k = 0; k < a.size(); k += 4) EXPECT_NE(a[k], b[k]) << "outline " << k / 4;
}

TEST_F(MapHudDraw, TheUnitListShowsTheBasesPictures) {
    base(0, Vec{0, 0, 0}, 4, 0).kind = 4;
    base(1, Vec{100, 0, 0}, 4, 1).kind = 6;
    UnitList& list = map_unit_list();
    list.flags = kWinShown;
    list.alpha = 128;
    list.sel_side = kSideBases;
    list.sel_unit = 1;
    list.spacing = 48;
    state().mode = 1, state().phase = 0;
    const drawn::Items items = draw(map_roster_draw);
    EXPECT_TRUE(items.has_picture(6, 4, 302 + 4, 80 + 4, 56, 40)) << "row 0";
    EXPECT_TRUE(items.has_picture(6, 6, 302 + 4, 128 + 4, 56, 40)) << "row 1";
    EXPECT_TRUE(items.has_picture(6, 6, 377 + 4, 131 + 4, 130, 98)) << "the header shows the row under the cursor";
}

// The list's corner is (302, 72): its header stands at (377, 131), 138 x 106, clear
// of the tabs and of the grown mini-map, and a card picked with A leaves the
// header's place and size along y 131 and lands on the stack's top card at (520, 131).
TEST_F(MapHudDraw, APickedCardFliesFromTheHeaderOntoTheStacksTopCard) {
    unit(0, 0, Vec{0, 0, 0}, 10).marshal = 20;
    unit(0, 1, Vec{0, 0, 0}, 10).marshal = 21;
    UnitList& list = map_unit_list();
    list.flags = kWinShown | kListCardOn;
    list.alpha = 128;
    list.spacing = 48;
    list.sel_unit = 1;
    list.sel_list[0] = 0;
    state().mode = 1, state().phase = 2;
    state().hud_counter = 1;
    std::vector<drawn::Frame> flight;  // the card's frame in each frame of the flight
    for (int32_t f = 0; f < 20 && (list.flags & kListCardOn); ++f) {
        const drawn::Items items = draw(map_roster_draw);
        if ((list.flags & kListCardOn) == 0) {
            EXPECT_TRUE(items.has_frame(1, 520, 131, 90, 70)) << "the stack's one card where the flight ended";
            break;
        }
        EXPECT_TRUE(items.has_frame(1, 377, 131, 138, 106)) << "the header";
        for (const drawn::Frame& fr : items.frames)
            if (fr.style == 1 && drawn::Items::near(fr.y, 131) && !drawn::Items::near(fr.x, 377)) flight.push_back(fr);
    }
    // Four steps in flight, each 28.6 to the right, 9.6 narrower and 7.2 shorter, from
    // the header's place and size; the fifth lands it on the stack's top card.
    ASSERT_EQ(flight.size(), 4u);
    for (size_t k = 0; k < flight.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k + 1);
        const float n = float(k + 1);
        EXPECT_NEAR(flight[k].x, 377 + 28.6f * n, 0.5f);
        EXPECT_NEAR(flight[k].w, 138 - 9.6f * n, 0.5f);
        EXPECT_NEAR(flight[k].h, 106 - 7.2f * n, 0.5f);
    }
    EXPECT_EQ(list.sel_count, 1);
    EXPECT_EQ(state().hud_counter, 0);
}

// The selection stack: one frame per card, the top one holding the marshal of
// sel_list[0], or of sel_list[1] while a card flies.
TEST_F(MapHudDraw, TheSelectionStackFramesEachCardOnceUnderItsTopMarshal) {
    for (int32_t s = 0; s < 3; ++s) unit(0, s, Vec{0, 0, 0}, 10).marshal = uint8_t(20 + s);
    struct Case {
        uint32_t flags;
        uint8_t top_marshal;
    } cases[] = {{0, 20}, {kListCardOn, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        UnitList& list = map_unit_list();
        list.flags = kWinShown | c.flags;
        list.alpha = 128;
        list.spacing = 48;
        list.card_x = 62, list.card_w = 128, list.card_h = 96;
        list.sel_count = 2;
        list.sel_list[0] = 0, list.sel_list[1] = 1, list.sel_list[2] = 2;
        state().mode = 1, state().phase = 11;
        const drawn::Items items = draw(map_roster_draw);
        int32_t cards = 0;
        for (const drawn::Frame& f : items.frames) cards += f.style == 1 && drawn::Items::near(f.w, 90) && drawn::Items::near(f.h, 70);
        EXPECT_EQ(cards, 2) << "n = 2 frames from (522, 128) by (-2, +3)";
        EXPECT_TRUE(items.has_frame(1, 522, 128, 90, 70));
        EXPECT_TRUE(items.has_frame(1, 520, 131, 90, 70));
        EXPECT_TRUE(items.has_picture(kAssetGeneral, c.top_marshal, 524, 135, 82, 62));
    }
}

// The map's message window is drawn in the HUD step only while it is shown.
TEST_F(MapHudDraw, TheMessageWindowIsDrawnWhileShown) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(testing::Message() << "shown " << shown);
        map_message_window().flags = shown ? kWinShown : 0;
        map_message_window().text.message = 150;
        const drawn::Items items = draw(map_draw_hud);
        EXPECT_EQ(items.has_frame(1, 75, 197, 490, 85), shown);
        EXPECT_EQ(items.has_text(150, 80, 202), shown);
    }
}

// Labels over a unit: its cooldown in whole seconds under an icon that alternates
// every 5 frames, or the tower shot's two words while the shot runs.
TEST_F(MapHudDraw, UnitLabelsShowTheCooldownOrTheTowerShot) {
    MapUnit& u = unit(1, 0, Vec{0, 0, 0}, 10);
    u.model_pos = Vec{0, 0, 0};
    Vec at;  // where the map's camera shows the unit, from the screen's centre, y up
    ASSERT_GT(hud_project_point(&u.model_pos, &at), kHudNearDepth);
    ASSERT_LT(std::fabs(at.x), 280.0f);
    ASSERT_LT(std::fabs(at.y), 200.0f);
    struct Case {
        const char* name;
        uint16_t cooldown;
        uint32_t tower_step;  // 4: no shot
        uint32_t frame;       // game frame mod 10
        int32_t icon;         // -1: nothing drawn
        const char* text;
    } cases[] = {
        {"5 s", 150, 4, 0, 42, "5"},         {"alternate icon", 150, 4, 5, 50, "5"},
        {"last second", 29, 4, 9, 50, "0"},
        {"cooled down", 0, 4, 0, -1, ""},    {"lock on", 0, 0, 0, 60, kLabelLockOn},
        {"event", 0, 1, 0, -1, ""},          {"damage", 0, 2, 0, 60, kLabelDamage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u.cooldown = c.cooldown;
        state().tower_step = c.tower_step;
        state().tower_target_side = 1, state().tower_target_slot = 0;
        if (c.tower_step < 4) state().flags |= kMapTowerShot;
        else state().flags &= ~kMapTowerShot;
        while (game_frame_count() % 10 != c.frame) game_frame_tick();
        const drawn::Items items = draw(map_unit_labels_draw);
        uint8_t codes[32];
        const int32_t count = font_small_encode(0, 32, codes, "%s", c.text);
        size_t glyphs = 0;
        for (const drawn::Picture& p : items.pictures)
            glyphs += p.kind == 0 && p.index == 6 && p.x > 320 + at.x - 0.5f && drawn::Items::near(p.y, 240 - at.y) &&
                      drawn::Items::near(p.h, 18);
        EXPECT_EQ(glyphs, size_t(count));
        if (c.icon < 0) {
            EXPECT_TRUE(items.quads.empty());
            continue;
        }
        EXPECT_TRUE(items.has_icon(c.icon, at.x + 308, 228 - at.y, 24, 24));
    }
}

// The notices of a new monster (kind 0) and of a base taken with its reward (kind 1).
TEST_F(MapHudDraw, TheNoticesOfANewMonsterAndOfARewardLayOutTheirLines) {
    test_support::FakePortServices port;
    port.services.stage_base_name_id = [](int32_t, int32_t base, int32_t kind) { return 2000 + 10 * base + kind; };
    constexpr float x = kNoticeLeft, y = kNoticeTop;
    base(3, Vec{0, 0, 0}, 4, 0);
    state().notice_flags = kHudShown;
    map_hud_fades().notice_alpha = 128;

    state().notice_kind = 0;
    state().notice_value = 5;  // the monster
    drawn::Items items = draw(map_capture_popup_draw);
    EXPECT_TRUE(items.has_frame(1, x, y, 320, 128));
    EXPECT_TRUE(items.has_frame(2, x + 6, y + 6, 308, 116));
    ASSERT_TRUE(items.has_text(183 + 5, x + 16, y + 25)) << "the monster's name";
    const drawn::Text name = items.message(183 + 5)[0];
    EXPECT_EQ(name.colour[0], 128);
    EXPECT_EQ(name.colour[1], 128);
    EXPECT_EQ(name.colour[2], 16);
    EXPECT_FLOAT_EQ(name.h, 24);
    EXPECT_TRUE(items.has_text(1467, x + 16, y + 64));

    state().notice_kind = 1;
    state().notice_value = 3;  // the base
    state().notice_gold = 500;
    state().notice_card = 7;
    items = draw(map_capture_popup_draw);
    EXPECT_TRUE(items.has_frame(1, x, y, 320, 128));
    EXPECT_TRUE(items.has_frame(2, x + 6, y + 6, 308, 116));
    EXPECT_TRUE(items.has_frame(1, x, y - 66, 320, 66)) << "the base's header";
    EXPECT_TRUE(items.has_text(2030, x + 16, y - 58)) << "the base's name";
    ASSERT_EQ(items.message(1473).size(), 1u);
    EXPECT_TRUE(items.has_icon(73, x + 28, y + 28, 24, 24)) << "the coin";
    uint8_t codes[16];
    const int32_t gold = font_small_encode(0, 16, codes, kFormatGold, 500);
    int32_t glyphs = 0;
    for (const drawn::Picture& p : items.pictures)
        glyphs += p.kind == 0 && p.index == 6 && drawn::Items::near(p.y, y + 16) && drawn::Items::near(p.h, 24) &&
                  p.x > x + 43;
    EXPECT_EQ(glyphs, gold) << "the gold at (x + 44, y + 16)";
    EXPECT_TRUE(items.has_icon(hud_card_icon(7), x + 28, y + 60, 24, 24)) << "the card's icon";
    EXPECT_TRUE(items.has_text(1362 + 7, x + 44, y + 48)) << "the card's name";
    EXPECT_TRUE(items.has_text(1466, x + 16, y + 86));

    state().notice_card = 255;
    items = draw(map_capture_popup_draw);
    EXPECT_TRUE(items.message(1362 + 7).empty()) << "no card";
}

// The mission's conditions: two inner windows, each with its two icons, its
// centred title and its three condition lines.
TEST_F(MapHudDraw, TheMissionConditionsPopupListsWinsAndLosses) {
    constexpr float x = 110, y = 120;
    MissionScript& script = *map_get_script();
    const uint16_t wins[3] = {301, 302, 0xFFFF}, losses[3] = {311, 0xFFFF, 313};
    for (int32_t k = 0; k < 3; ++k) script.win_msg[k] = wins[k], script.lose_msg[k] = losses[k];
    state().popup_kind = 0;
    state().popup_flags = kHudShown;
    map_hud_fades().popup_alpha = 128;
    const drawn::Items items = draw(map_mission_popup_draw);
    EXPECT_TRUE(items.has_frame(1, x, y, 420, 270));
    struct Part {
        float top;
        int32_t icon, title;
        const uint16_t* lines;
    } parts[] = {{0, 59, 136, wins}, {123, 60, 137, losses}};
    for (const Part& p : parts) {
        SCOPED_TRACE(testing::Message() << "title " << p.title);
        EXPECT_TRUE(items.has_frame(2, x + 20, y + p.top + 40, 380, 91));
        EXPECT_TRUE(items.has_icon(p.icon, x + 44, y + p.top + 28, 24, 24));
        EXPECT_TRUE(items.has_icon(p.icon, x + 126, y + p.top + 28, 24, 24));
        const auto title = items.message(p.title);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_FLOAT_EQ(title[0].y, y + p.top + 18);
        EXPECT_FLOAT_EQ(title[0].h, 18);
        EXPECT_LT(title[0].x, x + 85) << "centred on x + 85";
        for (int32_t k = 0; k < 3; ++k) {
            if (p.lines[k] == 0xFFFF) continue;
            EXPECT_TRUE(items.has_text(p.lines[k], x + 28, y + p.top + 48 + 25 * float(k))) << k;
        }
    }
}

// The button guide while it cross-fades from phase 1's list to phase 10's: each
// entry a frame 12 x glyphs + 56 wide, its message and its icon; the entry in both
// lists drawn once, at full alpha.
TEST_F(MapHudDraw, TheButtonGuideCrossFadesItsEntriesAndHoldsTheCommonOne) {
    state().mode = 0, state().phase = 1;
    map_guide_rebuild();
    for (int32_t i = 0; i < 10; ++i) map_guide_draw();
    state().phase = 10;  // (1, 0, 118) goes, (2, 3, 131) comes, (3, 1, 116) stays
    map_guide_rebuild();
    const drawn::Items items = draw(map_guide_draw);
    constexpr float x = 426, y = 244;
    struct Entry {
        int32_t row, icon, message;
        uint8_t alpha;
    } entries[] = {{1, 0, 118, 128 - 16}, {2, 3, 131, 16}, {3, 1, 116, 128}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(testing::Message() << "row " << e.row);
        const float top = y + 32 * float(e.row);
        const int32_t glyphs = map_guide().list[e.row == 1 ? map_guide().shown ^ 1 : map_guide().shown].lengths[e.row];
        ASSERT_GT(glyphs, 0);
        int32_t frames = 0;
        for (const drawn::Frame& f : items.frames)
            if (f.style == 0 && drawn::Items::near(f.x, x) && drawn::Items::near(f.y, top)) {
                ++frames;
                EXPECT_FLOAT_EQ(f.w, float(12 * glyphs + 56));
                EXPECT_FLOAT_EQ(f.h, 32);
                EXPECT_EQ(f.colour[3], e.alpha);
            }
        EXPECT_EQ(frames, 1);
        const auto text = items.message(e.message);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_FLOAT_EQ(text[0].x, x + 40);
        EXPECT_FLOAT_EQ(text[0].y, top + 4);
        EXPECT_EQ(text[0].colour[3], e.alpha);
        EXPECT_TRUE(items.has_icon(e.icon, x + 16, top + 16, 32, 32));
    }
}

// The clock: its face, the hour hand at (hour x 60 + minute) / 720 of a turn and
// the minute hand at minute / 60, both turning about (592.5, 50).
TEST_F(MapHudDraw, TheClockTurnsItsHandsAboutTheirCentre) {
    state().mode = kMapModeScript;  // the clock stands still
    state().clock[1] = 3, state().clock[2] = 0;
    map_hud_fades().clock_alpha = 128;
    const drawn::Items items = draw(map_clock_draw);
    bool face = false;
    for (const drawn::Picture& p : items.pictures)
        face |= p.kind == 0 && p.index == 5 && drawn::Items::near(p.x, 364) && drawn::Items::near(p.y, 16) &&
                drawn::Items::near(p.w, 260) && drawn::Items::near(p.h, 64);
    for (const drawn::Quad& q : items.quads)
        face |= q.kind == 0 && q.index == 5 && drawn::Items::near(q.cx, 364 + 130) && drawn::Items::near(q.cy, 16 + 32) &&
                drawn::Items::near(q.w, 260) && drawn::Items::near(q.h, 64);
    EXPECT_TRUE(face);
    bool hour = false, minute = false;
    for (const drawn::Quad& q : items.quads) {
        if (!drawn::Items::near(q.cx, 592.5f) || !drawn::Items::near(q.cy, 50)) continue;
        hour |= q.index == 4 && drawn::Items::near(q.w, 64) && drawn::Items::near(q.h, 20);    // a quarter turn
        minute |= q.index == 3 && drawn::Items::near(q.w, 20) && drawn::Items::near(q.h, 64);  // upright
    }
    EXPECT_TRUE(hour) << "the hour hand at 3 o'clock";
    EXPECT_TRUE(minute) << "the minute hand at 0";
}

// The unit list's side tabs, its markers and its cursor outlines, with the rows
// spread: enemy side, second row.
TEST_F(MapHudDraw, TheUnitListDrawsItsTabsMarkersAndCursorOutlines) {
    for (int32_t s = 0; s < 3; ++s) unit(1, s, Vec{0, 0, 0}, 10);
    UnitList& list = map_unit_list();
    list.flags = kWinShown;
    list.alpha = 128;
    list.spacing = 48;
    list.sel_side = 1, list.sel_unit = 1;
    state().mode = 1, state().phase = 0;
    const drawn::Items items = draw(map_roster_draw);
    const uint8_t tab_colour[3][3] = {{16, 128, 16}, {128, 16, 16}, {128, 96, 16}};
    for (int32_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(testing::Message() << "tab " << t);
        const float x = 378 + 48 * float(t);
        EXPECT_TRUE(items.has_frame(1, x, 72, 48, 48));
        bool icon = false;
        for (const drawn::Quad& q : items.quads)
            icon |= drawn::Items::near(q.cx, x + 24) && drawn::Items::near(q.cy, 96) && drawn::Items::near(q.w, 32) &&
                    q.colour[0] == tab_colour[t][0] && q.colour[1] == tab_colour[t][1] && q.colour[2] == tab_colour[t][2];
        EXPECT_TRUE(icon) << "icon " << 28 + t << " in the side's colour";
        EXPECT_TRUE(items.has_icon(28 + t, x + 24, 96, 32, 32));
    }
    // Markers: left and right of the tabs, above and below the three rows.
    const auto arrows = items.arrows();
    ASSERT_EQ(arrows.size(), 4u);
    const float s = arrows[0].w;
    EXPECT_FLOAT_EQ(arrows[0].cx, 378 - s / 2);
    EXPECT_FLOAT_EQ(arrows[1].cx, 378 + 144 + s / 2);
    EXPECT_FLOAT_EQ(arrows[0].cy, 72 + 24);
    EXPECT_FLOAT_EQ(arrows[2].cy, 80 - s / 2);
    EXPECT_FLOAT_EQ(arrows[3].cy, 80 + 48 * 2 + 48 + s / 2);
    EXPECT_FLOAT_EQ(arrows[2].cx, 302 + 32);
    // The outlines in the enemy's red: the tab (428..472, 74..118) and the row (304..364, 130..174).
    struct Box {
        float x0, x1, y0, y1;
    } boxes[] = {{428, 472, 74, 118}, {304, 364, 130, 174}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(testing::Message() << "outline at " << b.x0);
        bool top = false;
        for (const drawn::Strip& l : items.strips)
            top |= drawn::Items::near(l.x0, b.x0) && drawn::Items::near(l.y0, b.y0) && drawn::Items::near(l.x1, b.x1) &&
                   drawn::Items::near(l.y1, b.y0) && l.colour[0] == 128 && l.colour[1] == 16 && l.colour[2] == 16;
        EXPECT_TRUE(top) << "the top edge";
    }
}

// The marks on the list's rows: "Ｓ" on a selected unit, "Ｘ" (56 x 40) on a
// defeated one, "Ｒ" on the two home bases in their sides' colours.
TEST_F(MapHudDraw, TheUnitListMarksSelectedDefeatedAndHomeRows) {
    unit(0, 0, Vec{0, 0, 0}, 10).flags |= kUnitSelected;
    unit(0, 1, Vec{0, 0, 0}, 10).flags |= kUnitDefeated;
    unit(0, 2, Vec{0, 0, 0}, 10);
    for (int32_t b = 0; b < 3; ++b) base(b, Vec{100 * float(b), 0, 0}, 4, uint8_t(b));
    state().hq_player = 0, state().hq_enemy = 1;
    UnitList& list = map_unit_list();
    list.flags = kWinShown;
    list.alpha = 128;
    list.spacing = 48;
    state().mode = 1, state().phase = 11;
    struct Mark {
        uint8_t side;
        int32_t row;
        float w, h;  // 0: no mark
        uint8_t red;
    } marks[] = {{0, 0, 18, 18, 16}, {0, 1, 56, 40, 128}, {0, 2, 0, 0, 0},
                 {kSideBases, 0, 18, 18, 16}, {kSideBases, 1, 18, 18, 128}, {kSideBases, 2, 0, 0, 0}};
    for (const Mark& mk : marks) {
        SCOPED_TRACE(testing::Message() << "side " << int(mk.side) << " row " << mk.row);
        list.sel_side = mk.side;
        const drawn::Items items = draw(map_roster_draw);
        const float y = 84 + 48 * float(mk.row);
        std::vector<drawn::Picture> glyphs;
        for (const drawn::Picture& p : items.pictures)
            if (p.kind == 0 && p.index == 6 && drawn::Items::near(p.x, 306) && drawn::Items::near(p.y, y)) glyphs.push_back(p);
        if (mk.w == 0) {
            EXPECT_TRUE(glyphs.empty());
            continue;
        }
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_FLOAT_EQ(glyphs[0].w, mk.w);
        EXPECT_FLOAT_EQ(glyphs[0].h, mk.h);
        EXPECT_EQ(glyphs[0].colour[0], mk.red);
        EXPECT_EQ(glyphs[0].colour[1], mk.red == 16 ? 128 : 16);
    }
}

// A unit chosen in the list blinks on the mini-map: its dot is hidden in frames
// 0..14 of every 30 and shown in 15..29, its walk line stays; an enemy's dot stays.
TEST_F(MinimapDraw, ASelectedUnitsDotBlinksButNotItsWalkLine) {
    MapUnit& chosen = unit(0, 0, Vec{-320, 0, -320}, 10);
    chosen.flags |= kUnitSelected | kUnitMoving;
    chosen.target = Vec{0, 0, 320};
    unit(1, 0, Vec{320, 0, 320}, 10);
    for (const uint32_t frame : {0u, 14u, 15u, 29u}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        while (game_frame_count() % 30 != frame) game_frame_tick();
        const drawn::Items items = draw(map_minimap_draw);
        const auto dots_at = [&](float px, float pz) {
            int32_t n = 0;
            for (const drawn::Picture& p : items.pictures)
                n += p.kind == 0 && p.index == 7 && drawn::Items::near(p.w, 8) &&
                     drawn::Items::near(p.x, std::round(screen_x(px) - 4)) &&
                     drawn::Items::near(p.y, std::round(screen_y(pz) - 4));
            return n;
        };
        EXPECT_EQ(dots_at(-320, -320), frame < 15 ? 0 : 1) << "the selected unit";
        EXPECT_EQ(dots_at(320, 320), 1) << "the enemy";
        ASSERT_EQ(items.lines.size(), 1u) << "the selected unit's walk line";
        EXPECT_FLOAT_EQ(items.lines[0].x0, screen_x(-320));
        EXPECT_FLOAT_EQ(items.lines[0].y1, screen_y(320));
    }
}

}  // namespace

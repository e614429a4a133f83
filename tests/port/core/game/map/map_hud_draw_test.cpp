// What the map's HUD frame draws: the notices of a base taken back or lost, the
// bottom hints, the unit window's description box and markers, the mini-map's
// walk lines and pointer dot, and the unit list's base pictures.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_state.h"
#include "tests/port/core/game/map/map_hud_draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

constexpr float kNoticeLeft = 160, kNoticeTop = 155;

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
    EXPECT_TRUE(items.has_picture(6, 6, 91 + 4, 75 + 4, 130, 98)) << "the header shows the row under the cursor";
}

}  // namespace

// What the status window draws: the lower row's hit-point bars, the marshal's
// colour swatch and the faint portrait of the expanded window, and the monster
// page's divider lines in the page's colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/map/map_status_window.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_hud_draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

class StatusWindowDraw : public MapHudDraw {
public:
    static constexpr uint16_t kFirst = 180, kSecond = 181;
    void SetUp() override {
        MapHudDraw::SetUp();
        // The window rebuilds the unit from its formation and rosters each tick.
        save_ctx().formation[0] = Formation{3, 0, {kFirst, kSecond, 0xFFFF}};
        monster_roster_get(0, kFirst)->hp = 100;
        monster_roster_get(0, kSecond)->hp = 80;
        MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10, 100, 50);
        u.marshal = 3;
        u.unit->monster[0].id = kFirst;
        u.unit->monster[1].id = kSecond;
        u.unit->monster[1].stats.hp = 80;
        u.unit->monster[1].stats.hp_now = 80;
        map_unit_list().sel_side = 0, map_unit_list().sel_unit = 0;
        state().mode = 1, state().phase = 10;
    }
    // The window at rest: compact (y 302) or expanded (y 16).
    void place(int32_t y) {
        StatusWindow& s = map_status_window();
        s.flags = kWinShown;
        s.x = 16, s.fx = 16, s.w = 280, s.fw = 280;
        s.y = y, s.fy = float(y), s.h = 464 - y, s.fh = float(464 - y);
    }
};

TEST_F(StatusWindowDraw, TheLowerRowShowsEachMonstersHitPointBar) {
    place(302);
    const drawn::Items items = draw(map_hud_status_window);
    const float top = 302 + 162 - 26;
    // Position 0 shows entry 1, position 1 entry 0; a bar is hit points / maximum x 72.
    const BattleUnit& unit = *map_unit(0, 0)->unit;
    const auto length = [&](int32_t entry) {
        const MonsterStats& st = unit.monster[entry].stats;
        return st.hp_now >= st.hp ? 72.0f : 72.0f * float(st.hp_now) / float(st.hp);
    };
    ASSERT_LT(length(0), 72.0f) << "entry 0 is wounded";
    const float bars[2][2] = {{16 + 13 + 4, length(1)}, {16 + 13 + 87 + 4, length(0)}};
    std::vector<drawn::Bar> found;
    for (const drawn::Bar& b : items.bars)
        if (drawn::Items::near(b.y0, top)) found.push_back(b);
    ASSERT_EQ(found.size(), 2u) << "one bar for each monster that exists";
    for (const auto& want : bars) {
        bool seen = false;
        for (const drawn::Bar& b : found)
            seen |= drawn::Items::near(b.x0, want[0]) && drawn::Items::near(b.x1 - b.x0, want[1]) &&
                    drawn::Items::near(b.y1 - b.y0, 4);
        EXPECT_TRUE(seen) << "bar at " << want[0] << " of " << want[1];
    }
}

TEST_F(StatusWindowDraw, TheExpandedUnitPageShowsTheColourSwatchAndTheFaintPortrait) {
    place(16);
    StatusWindow& s = map_status_window();
    s.portrait_alpha = 12;
    s.swatch_alpha = 100;
    drawn::Items items = draw(map_hud_status_window);
    bool swatch = false;
    for (const drawn::Picture& p : items.pictures)
        swatch |= p.kind == 0 && p.index == 9 && drawn::Items::near(p.x, 16 + 204) &&
                  drawn::Items::near(p.y, 16 + 168) && drawn::Items::near(p.w, 48) &&
                  std::memcmp(p.colour, map_unit(0, 0)->unit->marshal_stats.aff, 3) == 0;
    EXPECT_TRUE(swatch) << "the marshal's colour";
    ASSERT_TRUE(items.has_picture(5, 3, 16 + 5, 16 + 5, 270, 438)) << "the marshal's portrait";
    for (const drawn::Picture& p : items.of_kind(5))
        if (drawn::Items::near(p.w, 270)) {
            EXPECT_EQ(p.colour[3], 16) << "faint: its alpha rose by 4 to 16";
        }
    // Compact, neither shows.
    place(302);
    s.portrait_alpha = 0;
    items = draw(map_hud_status_window);
    EXPECT_FALSE(items.has_picture(5, 3, 16 + 5, 302 + 5, 270, 438));
    for (const drawn::Picture& p : items.pictures) EXPECT_FALSE(p.kind == 0 && p.index == 9) << "no swatch";
}

TEST_F(StatusWindowDraw, TheMonsterPagesLowerLinesTakeThePagesColour) {
    place(16);
    state().phase = 11;
    const uint8_t colours[3][3] = {{16, 128, 16}, {128, 16, 16}, {128, 96, 16}};
    for (uint8_t page = 0; page < 3; ++page) {
        map_status_window().page = page;
        const drawn::Items items = draw(map_hud_status_window);
        std::vector<float> grey, coloured;
        for (const drawn::Strip& l : items.strips) {
            if (!(l.kind == 0 && l.sub == 1 && l.index == 5) || !drawn::Items::near(l.x1 - l.x0, 260)) continue;
            if (l.colour[0] == 128 && l.colour[1] == 128 && l.colour[2] == 128) grey.push_back(l.y0 - 16);
            else if (std::memcmp(l.colour, colours[page], 3) == 0) coloured.push_back(l.y0 - 16);
        }
        EXPECT_EQ(grey, (std::vector<float>{44, 80})) << int(page);
        EXPECT_EQ(coloured, (std::vector<float>{226, 229, 232})) << int(page);
    }
}

// A base's comment appears only once the growing window has room for its four lines.
TEST_F(StatusWindowDraw, ABasesCommentWaitsForTheWindowsFullHeight) {
    test_support::FakePortServices port;
    port.services.stage_base_name_id = [](int32_t, int32_t base, int32_t kind) { return 2000 + 10 * base + kind; };
    base(2, Vec{0, 0, 0}, 4, 0);
    map_unit_list().sel_side = kSideBases, map_unit_list().sel_unit = 2;
    struct Case {
        int32_t y;
        bool comment;
    } cases[] = {{16, true}, {60, false}, {302, false}};  // h 448, 404, 162
    for (const Case& c : cases) {
        place(c.y);
        const drawn::Items items = draw(map_hud_status_window);
        EXPECT_EQ(items.has_text(2021, 16 + 9, float(c.y + 212)), c.comment) << "h " << 464 - c.y;
        EXPECT_EQ(items.message(2020).size(), 1u) << "the base's name, h " << 464 - c.y;
    }
}

}  // namespace

// What the status window draws: the lower row's hit-point bars, the marshal's
// colour swatch and the faint portrait of the expanded window, and the monster
// page's divider lines in the page's colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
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
    EXPECT_EQ(items.bars.size(), 2u) << "a plain bar, no mirror image below it";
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
        EXPECT_EQ(items.has_text(2021, 16 + 9, float(c.y + 216)), c.comment) << "h " << 464 - c.y;
        EXPECT_EQ(items.message(2020).size(), 1u) << "the base's name, h " << 464 - c.y;
    }
}

// The monster page (phase 11) has its own layout: the name at x + 48, the special
// art's name in grey, the card names at x + 56, the battle-art and type icons even
// on an empty tile (whose missing record gives type 0), and the numbers only for a
// monster that exists.
TEST_F(StatusWindowDraw, TheMonsterPageQueuesItsOwnLayoutForEachPage) {
    place(16);
    state().phase = 11;
    MonsterDef& def = game_monster_defs[kFirst];
    def.battle_art.req_level = 1, def.special.req_level = 1;
    def.ability[0].req_level = 1, def.ability[1].req_level = 0, def.ability[2].req_level = 1;
    def.class_growth = 0x23;  // type 3
    game_skill_defs[9] = SkillDef{};
    game_skill_defs[9].category_target = 1;  // a card with uses: icon 65
    CardSlot* cards = map_unit(0, 0)->unit->monster[0].stats.card;
    cards[0] = CardSlot{255, 0}, cards[1] = CardSlot{9, 2}, cards[2] = CardSlot{255, 0};
    const int32_t id = kFirst;
    const uint8_t grey[3] = {128, 128, 128}, yellow[3] = {128, 128, 16};
    struct Msg {
        int32_t id;
        float x, y;
        const uint8_t* rgb;
    };
    struct Case {
        uint8_t page, tile;
        std::vector<Msg> texts;
        std::vector<int32_t> absent;
        bool battle_art_icon, special_icon, numbers;
        int32_t type_icon;
    } cases[] = {
        {0, 1, {{183 + id, 48, 12, grey}, {800 + 3 * id + 1, 8, 242, grey}, {800 + 3 * id + 3, 8, 298, grey}},
         {800 + 3 * id + 2}, false, false, true, 14},
        {1, 1, {{427 + id, 32, 242, yellow}, {614 + id, 32, 270, grey}}, {}, true, true, true, 14},
        {2, 1, {{1362 + 9, 56, 270, grey}}, {}, false, false, true, 14},
        // Tile 2 shows entry 2, which has no monster.
        {1, 2, {}, {183 + id, 427 + id}, true, false, false, 11},
    };
    for (const Case& c : cases) {
        map_status_window().page = c.page, map_status_window().tile = c.tile;
        const drawn::Items items = draw(map_hud_status_window);
        const std::string where = "page " + std::to_string(c.page) + " tile " + std::to_string(c.tile);
        for (const Msg& m : c.texts) {
            const auto found = items.message(m.id);
            ASSERT_EQ(found.size(), 1u) << where << " message " << m.id;
            EXPECT_TRUE(drawn::Items::near(found[0].x, 16 + m.x) && drawn::Items::near(found[0].y, 16 + m.y))
                << where << " message " << m.id << " at " << found[0].x - 16 << ", " << found[0].y - 16;
            EXPECT_EQ(std::memcmp(found[0].colour, m.rgb, 3), 0) << where << " message " << m.id;
        }
        for (int32_t m : c.absent) EXPECT_TRUE(items.message(m).empty()) << where << " message " << m;
        EXPECT_EQ(items.has_icon(54, 16 + 20, 16 + 254, 24, 24), c.battle_art_icon) << where;
        EXPECT_EQ(items.has_icon(53, 16 + 20, 16 + 282, 24, 24), c.special_icon) << where;
        EXPECT_TRUE(items.has_icon(73, 16 + 164, 16 + 144, 32, 32)) << where << ": the figures' icons always show";
        EXPECT_TRUE(items.has_icon(c.type_icon, 16 + 172, 16 + 192, 32, 32)) << where << ": the type icon";
        // The attack figure, "%4d" in 24 x 24 glyphs from x + 48: its last digit is the fourth glyph.
        bool attack = false;
        for (const drawn::Picture& p : items.pictures)
            attack |= p.kind == 0 && p.index == 6 && drawn::Items::near(p.y, 16 + 124) &&
                      drawn::Items::near(p.x, 16 + 48 + 3 * 18) && drawn::Items::near(p.w, 24);
        EXPECT_EQ(attack, c.numbers) << where;
    }
}

// The swatch of the monster page follows the HUD's frame counter: down by 2 in
// the first half of each second, up by 2 in the second.
TEST_F(StatusWindowDraw, TheMonsterPagesSwatchPulsesWithTheHudFrame) {
    place(16);
    state().phase = 11;
    map_status_window().tile = 1;
    map_status_window().swatch_alpha = 128;
    const auto swatch = [&] {
        const drawn::Items items = draw(map_hud_status_window);
        for (const drawn::Picture& p : items.pictures)
            if (p.kind == 0 && p.index == 9 && drawn::Items::near(p.x, 16 + 204)) return int32_t(p.colour[3]);
        return -1;
    };
    const struct {
        uint32_t hud_frame;
        int32_t alpha;
    } ticks[] = {{3, 128}, {4, 126}, {20, 124}, {21, 126}, {22, 128}, {23, 128}};
    for (const auto& t : ticks) {
        state().hud_frame = t.hud_frame;
        EXPECT_EQ(swatch(), t.alpha) << "hud frame " << t.hud_frame;
    }
}

// The chosen tile's outline is one record kept by the window, so its texture
// scrolls on from tick to tick.
TEST_F(StatusWindowDraw, TheTileOutlineScrollsFromTickToTick) {
    place(16);
    state().phase = 11;
    state().hud_counter = 0;
    map_status_window().tile = 0;
    // The texture's v at each segment's start, read from the queued line prims.
    const auto outline_v = [&] {
        PrimRecorder rec;
        map_hud_status_window();
        std::vector<float> v;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
            if ((p.tag & 0xFF) != sizeof(GfxRectTex)) continue;
            const GfxRectTex r = p.as<GfxRectTex>();
            const drawn::Key* key = drawn::key_of(gxstate_tex_ref_deref(r.tex.tex));
            if (key != nullptr && *key == drawn::Key{0, 1, 4}) v.push_back(r.t0);
        }
        return v;
    };
    const std::vector<float> first = outline_v();
    ASSERT_FALSE(first.empty()) << "the outline is drawn";
    const std::vector<float> second = outline_v();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(second, first) << "the texture moved on";
}

// A tower's reload gauge stays under its picture in the compact window too:
// a new tower (1800 of 3600 frames) shows a half-full bar.
TEST_F(StatusWindowDraw, ATowersReloadGaugeSitsUnderItsPictureAtEveryHeight) {
    MapBase& b = base(2, Vec{0, 0, 0}, 4, 0);
    b.facility[0] = 1;
    b.tower_reload[0] = 1800;
    map_unit_list().sel_side = kSideBases, map_unit_list().sel_unit = 2;
    for (int32_t y : {302, 16}) {
        place(y);
        const drawn::Items items = draw(map_hud_status_window);
        const float bottom = float(y + 464 - y);  // y + h
        EXPECT_TRUE(items.has_picture(6, 11, 16 + 17, bottom - 114, 72, 72)) << "y " << y;
        EXPECT_TRUE(items.has_frame(2, 16 + 13, bottom - 30, 80, 16)) << "the gauge's frame, y " << y;
        bool bar = false;
        for (const drawn::Bar& q : items.bars)
            bar |= drawn::Items::near(q.x0, 16 + 17) && drawn::Items::near(q.y0, bottom - 26) &&
                   drawn::Items::near(q.x1 - q.x0, 36) && drawn::Items::near(q.y1 - q.y0, 4);
        EXPECT_TRUE(bar) << "half full, y " << y;
    }
}

// Growing, the unit page shows its rows in the order of their height thresholds:
// experience past 185, battle and life power past 263, action power past 331, the
// ability label past 356, the swatch past 357 and the ability's text past 385.
TEST_F(StatusWindowDraw, TheUnitPagesRowsAppearAsTheWindowGrows) {
    drawn::mark_messages(41, 60);
    MarshalDef& def = game_marshal_defs[3];
    const MarshalDef kept = def;
    def.ability_level = 1, def.ability = 2;
    struct Case {
        int32_t h;
        bool exp, battle, action, label, swatch, text;
    } cases[] = {
        {185, false, false, false, false, false, false}, {186, true, false, false, false, false, false},
        {263, true, false, false, false, false, false},  {264, true, true, false, false, false, false},
        {331, true, true, false, false, false, false},   {332, true, true, true, false, false, false},
        {356, true, true, true, false, false, false},    {357, true, true, true, true, false, false},
        {358, true, true, true, true, true, false},      {385, true, true, true, true, true, false},
        {386, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        const float x = 16, y = float(464 - c.h);
        place(int32_t(y));
        map_status_window().swatch_alpha = 128;
        const drawn::Items items = draw(map_hud_status_window);
        const std::string where = "h " + std::to_string(c.h);
        EXPECT_TRUE(items.has_icon(63, x + 220, y + 24, 40, 24)) << where << ": the level always shows";
        EXPECT_EQ(items.has_icon(64, x + 52, y + 60, 48, 24), c.exp) << where;
        EXPECT_EQ(items.has_icon(57, x + 32, y + 116, 20, 20), c.battle) << where;
        EXPECT_EQ(items.has_icon(52, x + 162, y + 116, 20, 20), c.battle) << where;
        EXPECT_EQ(items.has_icon(56, x + 72, y + 184, 20, 20), c.action) << where;
        bool label = false, swatch = false;
        for (const drawn::Picture& p : items.pictures) {
            label |= p.kind == 0 && p.sub == 0 && p.index == 6 && drawn::Items::near(p.x, x + 89) &&
                     drawn::Items::near(p.y, y + 221);
            swatch |= p.kind == 0 && p.index == 9 && drawn::Items::near(p.x, x + 204) && drawn::Items::near(p.y, y + 168);
        }
        EXPECT_EQ(label, c.label) << where;
        EXPECT_EQ(swatch, c.swatch) << where;
        EXPECT_EQ(items.has_text(41 + 2, x + 8, y + 242), c.text) << where;
    }
    def = kept;
}

// A unit whose battle record is missing still shows its header: name, move
// class and the level's icon; only the figures need the record.
TEST_F(StatusWindowDraw, AUnitWithoutItsBattleRecordKeepsItsHeader) {
    place(16);
    map_unit(0, 0)->unit = nullptr;
    const drawn::Items items = draw(map_hud_status_window);
    EXPECT_TRUE(items.has_icon(63, 16 + 220, 16 + 24, 40, 24));
    EXPECT_TRUE(items.has_text(370 + 3, 16 + 48, 16 + 12));
    EXPECT_FALSE(items.has_icon(64, 16 + 52, 16 + 60, 48, 24)) << "no experience without the record";
}

}  // namespace

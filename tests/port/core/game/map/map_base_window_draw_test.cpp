// What the base window's status panel queues in each phase: the garrison's
// marshal pictures, the monster row's pictures under their frames, and the text
// area's labels and card rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_hud_draw_fixture.h"

namespace {

constexpr float kPanelX = 16, kPanelY = 16, kPanelH = 448;
constexpr int32_t kMarshalKind = 5, kMonsterKind = 1, kCellStyle = 2;
constexpr int32_t kSmallFont = 6;  // the small font's sheet among the system textures
constexpr uint8_t kRefillSkill = 9;

class BaseWindowDraw : public MapHudDraw {
public:
    void SetUp() override {
        MapHudDraw::SetUp();
        state().mission = 1;
        state().gold = 1000;
        base(0, Vec{-300, 0, 0}, 4, 0);
        // Entry 0 wounded (150 to heal), entry 1 at full hit points, entry 2 empty.
        MapUnit& first = unit(0, 0, Vec{0, 0, 0}, 10, 200, 50);
        first.marshal = 7;
        first.unit->monster[1].id = 2;
        first.unit->monster[1].stats.hp = first.unit->monster[1].stats.hp_now = 100;
        MapUnit& second = unit(0, 1, Vec{0, 0, 0}, 10);
        second.marshal = 9;
        garrison(0, 0, 0);
        garrison(0, 0, 1);
        BaseWindow& w = map_base_window();
        w.flags = kWinShown;
        w.base = 0;
        w.x = int32_t(kPanelX), w.fx = kPanelX, w.y = int32_t(kPanelY), w.h = int32_t(kPanelH);
        w.alpha = 128;
        w.cmd_x = 304, w.cmd_y = 120, w.cmd_w = 320, w.cmd_h = 156;
        w.cmd_fx = 304, w.cmd_fw = 320, w.cmd_fh = 156;
    }
    drawn::Items phase(uint32_t phase, uint8_t kind) {
        state().phase = phase;
        map_base_window().kind = kind;
        return draw(map_hud_base_window);
    }
    // The first glyph of a small-font text at (x, y), or null.
    static const drawn::Picture* small_text(const drawn::Items& items, float x, float y) {
        for (const drawn::Picture& p : items.pictures)
            if (p.kind == 0 && p.sub == 0 && p.index == kSmallFont && drawn::Items::near(p.x, x) &&
                drawn::Items::near(p.y, y))
                return &p;
        return nullptr;
    }
    // The colour of the icon quad centred at (cx, cy), or -1 in the first byte.
    static std::vector<int32_t> icon_colour(const drawn::Items& items, float cx, float cy) {
        for (const drawn::Quad& q : items.quads)
            if (q.kind == 0 && q.index == drawn::Items::kIconSheet && drawn::Items::near(q.cx, cx) &&
                drawn::Items::near(q.cy, cy) && drawn::Items::near(q.w, 24))
                return {q.colour[0], q.colour[1], q.colour[2]};
        return {-1};
    }
    // The quads of icon `icon` of the icon sheet, found by the cell a drawing of it alone uses.
    static std::vector<drawn::Quad> icons(const drawn::Items& items, int32_t icon) {
        std::vector<PrimRecorder::Prim> kept = PrimRecorder::prims();
        drawn::Items alone;
        {
            PrimRecorder rec;
            icon_draw(icon, 0, 0, 1, 1, 128);
            alone = drawn::read(PrimRecorder::prims());
        }
        PrimRecorder::prims() = kept;
        std::vector<drawn::Quad> out;
        if (alone.quads.size() != 1) return out;
        for (const drawn::Quad& q : items.quads)
            if (q.kind == alone.quads[0].kind && q.index == alone.quads[0].index &&
                drawn::Items::near(q.u, alone.quads[0].u) && drawn::Items::near(q.v, alone.quads[0].v))
                out.push_back(q);
        return out;
    }
};

// The garrison's marshal pictures are 56 x 40 in their 64 x 48 cells, with the
// grid's frames drawn over them; a unit about to sortie is dimmed.
TEST_F(BaseWindowDraw, GarrisonPicturesAreMarshalPicturesUnderTheGrid) {
    map_unit(0, 1)->flags |= kUnitSortie;
    for (uint32_t p : {0u, 40u}) {
        const drawn::Items items = phase(p, p == 0 ? 0 : 3);
        const std::vector<drawn::Picture> pictures = items.of_kind(kMarshalKind);
        struct Want {
            int32_t marshal;
            float x, y;
            uint8_t grey;
        } want[] = {{7, kPanelX + 17, kPanelY + 100, 128}, {9, kPanelX + 64 + 17, kPanelY + 100, 64}};
        ASSERT_EQ(pictures.size(), 2u) << "phase " << p;
        for (const Want& g : want) {
            bool seen = false;
            for (const drawn::Picture& d : pictures) {
                if (d.sub != g.marshal) continue;
                seen = true;
                EXPECT_TRUE(drawn::Items::near(d.x, g.x) && drawn::Items::near(d.y, g.y)) << g.marshal;
                EXPECT_FLOAT_EQ(d.w, 56) << g.marshal;
                EXPECT_FLOAT_EQ(d.h, 40) << g.marshal;
                EXPECT_EQ(d.colour[0], g.grey) << g.marshal;
                for (const drawn::Frame& f : items.frames) {
                    if (f.style == kCellStyle && drawn::Items::near(f.w, 64) && drawn::Items::near(f.h, 48)) {
                        EXPECT_GT(f.order, d.order) << "the grid is drawn over the pictures";
                    }
                }
            }
            EXPECT_TRUE(seen) << "marshal " << g.marshal << ", phase " << p;
        }
    }
}

// The monster row: each picture 72 x 72, then its 80 x 80 frame over it in the
// picture's colour: grey 128, marked (blink, 128, blink), or grey 64 when there
// is nothing to heal or too little gold.
TEST_F(BaseWindowDraw, TheMonsterRowDrawsEachFrameOverItsPictureInItsColour) {
    BaseWindow& w = map_base_window();
    struct Tile {
        int32_t position;
        uint16_t id;
        uint8_t grey;  // 0: the blink colour
    };
    struct Case {
        uint32_t phase;
        uint32_t picks;
        int32_t gold;
        std::vector<Tile> tiles;
    } cases[] = {
        // Position 0 shows entry 1 (full), position 1 entry 0 (wounded).
        {10, 0, 1000, {{0, 2, 128}, {1, 1, 128}}},
        {31, 0, 1000, {{0, 2, 128}, {1, 1, 128}}},
        {51, 0, 1000, {{0, 2, 64}, {1, 1, 128}}},
        {51, 0, 100, {{0, 2, 64}, {1, 1, 64}}},
        {52, 0b010, 1000, {{0, 2, 64}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        w.picks = c.picks;
        w.gold_left = c.gold, state().gold = c.gold;
        w.blink = 80;
        const drawn::Items items = phase(c.phase, c.phase >= 50 ? 4 : c.phase >= 30 ? 2 : 0);
        const std::string where = "phase " + std::to_string(c.phase) + " gold " + std::to_string(c.gold);
        const std::vector<drawn::Picture> monsters = items.of_kind(kMonsterKind);  // pic points into it
        ASSERT_EQ(monsters.size(), c.tiles.size()) << where;
        for (const Tile& t : c.tiles) {
            const float left = kPanelX + 13 + 87 * t.position, top = kPanelY + kPanelH - 118;
            const drawn::Picture* pic = nullptr;
            for (const drawn::Picture& p : monsters)
                if (p.sub == t.id) pic = &p;
            ASSERT_NE(pic, nullptr) << where << " monster " << t.id;
            EXPECT_TRUE(items.has_picture(kMonsterKind, t.id, left + 4, top + 4, 72, 72)) << where << " " << t.id;
            if (t.grey != 0) {
                EXPECT_EQ(pic->colour[0], t.grey) << where << " " << t.id;
                EXPECT_EQ(pic->colour[1], t.grey) << where << " " << t.id;
            } else {
                EXPECT_TRUE(pic->colour[0] == 75 || pic->colour[0] == 85) << where << ": blinks from 80 by 5";
                EXPECT_EQ(pic->colour[1], 128) << where;
                EXPECT_EQ(pic->colour[2], pic->colour[0]) << where;
            }
            const drawn::Frame* frame = nullptr;
            for (const drawn::Frame& f : items.frames)
                if (f.style == kCellStyle && drawn::Items::near(f.x, left) && drawn::Items::near(f.y, top) &&
                    drawn::Items::near(f.w, 80) && drawn::Items::near(f.h, 80))
                    frame = &f;
            ASSERT_NE(frame, nullptr) << where << " " << t.id;
            EXPECT_GT(frame->order, pic->order) << where << ": the frame lies over the picture";
            EXPECT_EQ(std::memcmp(frame->colour, pic->colour, 4), 0) << where << ": in the picture's colour";
        }
    }
}

// The text area's labels are grey 96 like its texts; each card row's icon, count
// and name take the row's colour: marked (64, 128, 64), refillable grey 96,
// otherwise grey 48.
TEST_F(BaseWindowDraw, TheTextAreaLabelsAndCardRowsTakeTheirColours) {
    struct Label {
        uint32_t phase;
        uint8_t kind;
        float x;
    } labels[] = {{0, 0, 89}, {10, 0, 89}, {31, 2, 116}, {32, 2, 116}, {40, 3, 82}, {41, 3, 89}};
    for (const Label& l : labels) {
        const drawn::Items items = phase(l.phase, l.kind);
        const drawn::Picture* glyph = small_text(items, kPanelX + l.x, kPanelY + 193);
        ASSERT_NE(glyph, nullptr) << "phase " << l.phase;
        EXPECT_EQ(glyph->colour[0], 96) << "phase " << l.phase;
        EXPECT_EQ(glyph->w, 18) << "phase " << l.phase;
    }

    SkillDef& s = game_skill_defs[kRefillSkill];
    s = SkillDef{};
    s.category_target = 1;                           // a card with uses: icon 65
    s.refill_uses = uint16_t((3u << 13) | 40u);      // three uses, 40 gold each
    BattleUnitMonster& mon = map_unit(0, 0)->unit->monster[0];  // display position 1
    mon.stats.card[0] = CardSlot{kRefillSkill, 1};   // 80 to refill
    mon.stats.card[1] = CardSlot{kRefillSkill, 3};   // full
    mon.stats.card[2] = CardSlot{kRefillSkill, 0};   // marked
    BaseWindow& w = map_base_window();
    w.mmon = 1, w.picks = 0b100, w.gold_left = 500;
    const uint8_t rows[3][3] = {{96, 96, 96}, {48, 48, 48}, {64, 128, 64}};
    for (uint32_t p : {31u, 32u, 33u}) {
        const drawn::Items items = phase(p, 2);
        const std::vector<drawn::Text> names = items.message(1362 + kRefillSkill);
        ASSERT_EQ(names.size(), 3u) << "phase " << p;
        for (int32_t r = 0; r < 3; ++r) {
            const std::vector<int32_t> rgb = {rows[r][0], rows[r][1], rows[r][2]};
            EXPECT_EQ(icon_colour(items, kPanelX + 20, kPanelY + 226 + 28 * r), rgb) << "phase " << p << " row " << r;
            const drawn::Picture* count = small_text(items, kPanelX + 32, kPanelY + 220 + 28 * r);
            ASSERT_NE(count, nullptr) << "phase " << p << " row " << r;
            EXPECT_EQ(std::vector<int32_t>(count->colour, count->colour + 3), rgb) << "phase " << p << " row " << r;
            bool name = false;
            for (const drawn::Text& t : names)
                name |= drawn::Items::near(t.x, kPanelX + 52) && drawn::Items::near(t.y, kPanelY + 214 + 28 * r) &&
                        std::vector<int32_t>(t.colour, t.colour + 3) == rgb;
            EXPECT_TRUE(name) << "phase " << p << " row " << r;
        }
    }
}

// The panel's head: the owner's mark in the owner's colour, one size mark for
// each step below the largest kinds (none from kind 7), and the heal rule's name
// in its colour with five pips, 5 - rule of them bright.
TEST_F(BaseWindowDraw, ThePanelsHeadShowsOwnerSizeAndHealRule) {
    struct Case {
        uint8_t owner, kind, rule;
        uint8_t mark[3];
        size_t marks;
        int32_t bright;
    } cases[] = {
        {0, 0, 0, {16, 128, 16}, 4, 5}, {1, 4, 5, {128, 16, 16}, 3, 0}, {2, 6, 2, {128, 96, 16}, 1, 3},
        {3, 3, 4, {128, 96, 16}, 1, 1}, {0, 7, 1, {16, 128, 16}, 0, 4},
    };
    const float pips[5][2] = {{148, 54}, {164, 54}, {180, 54}, {164, 70}, {180, 70}};
    for (const Case& c : cases) {
        MapBase& b = *map_base_get(0);
        b.owner = c.owner, b.kind = c.kind, b.heal_rule = c.rule;
        const drawn::Items items = phase(0, 0);
        const std::string where = "owner " + std::to_string(c.owner) + " kind " + std::to_string(c.kind);
        const auto mark = icons(items, 30);
        ASSERT_EQ(mark.size(), 1u) << where;
        EXPECT_TRUE(drawn::Items::near(mark[0].cx, kPanelX + 24) && drawn::Items::near(mark[0].cy, kPanelY + 24) &&
                    drawn::Items::near(mark[0].w, 32) && drawn::Items::near(mark[0].h, 32))
            << where;
        EXPECT_EQ(std::memcmp(mark[0].colour, c.mark, 3), 0) << where;
        const auto sizes = icons(items, 59);
        ASSERT_EQ(sizes.size(), c.marks) << where;
        for (size_t k = 0; k < c.marks; ++k)
            EXPECT_TRUE(items.has_icon(59, kPanelX + 20 + 24 * float(k), kPanelY + 64, 24, 24)) << where << " mark " << k;
        const auto found = icons(items, 32);
        ASSERT_EQ(found.size(), 5u) << where;
        int32_t bright = 0;
        for (int32_t j = 0; j < 5; ++j) {
            const drawn::Quad* pip = nullptr;
            for (const drawn::Quad& q : found)
                if (drawn::Items::near(q.cx, kPanelX + pips[j][0]) && drawn::Items::near(q.cy, kPanelY + pips[j][1]) &&
                    drawn::Items::near(q.w, 16))
                    pip = &q;
            ASSERT_NE(pip, nullptr) << where << " pip " << j + 1;
            EXPECT_EQ(pip->colour[3], 128) << where;
            // Bright pips come first: pip j dims once the rule passes 5 - j.
            const uint8_t grey = j + 1 <= 5 - c.rule ? 128 : 64;
            EXPECT_EQ(pip->colour[0], grey) << where << " pip " << j + 1;
            bright += pip->colour[0] == 128;
        }
        EXPECT_EQ(bright, c.bright) << where;
        const auto rule = items.message(1460 + c.rule);
        ASSERT_EQ(rule.size(), 1u) << where;
        EXPECT_TRUE(drawn::Items::near(rule[0].x, kPanelX + 192) && drawn::Items::near(rule[0].y, kPanelY + 50)) << where;
        const uint8_t colour[3] = {uint8_t(48 + 16 * c.rule), uint8_t(128 - 24 * c.rule), uint8_t(128 - 16 * c.rule)};
        EXPECT_EQ(std::memcmp(rule[0].colour, colour, 3), 0) << where;
    }
}

// The tick on which the closing slide arrives is finished like any other: the
// window closes, and the cursor box, which the slide leaves where it stood, is
// drawn once more.
TEST_F(BaseWindowDraw, TheClosingSlidesLastTickStillDrawsTheCursorBox) {
    BaseWindow& w = map_base_window();
    w.flags = kWinShown | kBaseClosing;
    w.fx = -270.0f;  // within one step of -280
    w.cursor_alpha = 128;
    hud_box_init(&w.cursor, 420, 128, 120, 24);
    state().hud_counter = 1;
    const drawn::Items items = phase(0, 0);
    EXPECT_EQ(w.flags & kWinShown, 0u) << "closed";
    EXPECT_EQ(w.x, -280);
    EXPECT_EQ(state().hud_counter, 0);
    bool top = false, bottom = false;
    for (const drawn::Strip& l : items.strips) {
        top |= drawn::Items::near(l.x0, 420) && drawn::Items::near(l.y0, 128) && drawn::Items::near(l.x1, 540) &&
               drawn::Items::near(l.y1, 128);
        bottom |= drawn::Items::near(l.x0, 540) && drawn::Items::near(l.y0, 152) && drawn::Items::near(l.x1, 420) &&
                  drawn::Items::near(l.y1, 152);
    }
    EXPECT_TRUE(top && bottom) << "the cursor box at (420, 128), 120 x 24";
}

}  // namespace

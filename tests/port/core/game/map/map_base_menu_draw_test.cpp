// The base command window's phases: the facility pictures in their frames, the
// prompts and sum lines, and the rows a finished command lists.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_hud_draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

// Checks the base command window by drawing it once in a chosen phase and looking up the pictures,
// frames, texts and arrows by position. The fixture sets up one base with a garrisoned unit of
// three monsters and a command window at rest at (304, 120). Tests then write to the shared map
// state, base and window before drawing, because the draw reads its input from there. Most go
// through phase(), which draws the command window; the arrow test draws the status panel instead.
// Expected positions are mostly offsets from the command window's corner.
constexpr int32_t kCmdX = 304, kCmdY = 120;
constexpr int32_t kPlace = 6, kCell = 2;

class BaseMenuDraw : public MapHudDraw {
public:
    void SetUp() override {
        MapHudDraw::SetUp();
        state().mission = 1;
        base(0, Vec{-300, 0, 0}, 4, 0);
        // Entry 0 keeps the id that unit() gives it, which the healed list below shows to be 1;
        // the other two get distinct ids so that their names can be told apart.
        MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
        u.unit->monster[1].id = 2;
        u.unit->monster[2].id = 3;
        garrison(0, 0, 0);
        BaseWindow& w = map_base_window();
        w.base = 0;
        w.cmd_x = kCmdX, w.cmd_y = kCmdY, w.cmd_w = 320, w.cmd_h = 156;
        // The float position and sizes equal their integer targets, so the window is not sliding
        // and the offsets from kCmdX hold on the first draw.
        w.cmd_fx = kCmdX, w.cmd_fw = 320, w.cmd_fh = 156;
        w.cmd_alpha = w.head_alpha = 128;
    }
    // The phase's tens follow the command: 10 for kind 0, 20 for kind 1, up to 50 for kind 4, with
    // phase 0 as the menu. A call can also change the window, since a menu draw lowers the panel
    // alphas, so repeated calls are not independent.
    drawn::Items phase(uint32_t phase, uint8_t kind) {
        state().phase = phase;
        map_base_window().kind = kind;
        return draw(map_hud_base_menu);
    }
};

// An expected facility picture: x and y are offsets from the command window's corner, size is both
// width and height, and grey is compared with the first colour byte only.
struct Pic {
    int32_t sub;
    float x, y, size;
    uint8_t grey;
};
struct Cell {
    float x, y, size;
};
struct Msg {
    int32_t id;
    float x, y;
};

TEST_F(BaseMenuDraw, EachPhaseDrawsItsFacilityPicturesFramesAndTexts) {
    map_base_get(0)->facility[0] = 3;  // a built slot for the replacement phase
    // Slot 2 offers picture 13, just as slot 0 offers 11 in the next test. Facility 3 in the base
    // also draws 13, so phase 22 expects that picture twice: the old one at x 20, 56 wide, and the
    // new one at x 92, 88 wide.
    map_base_window().slot = 2;
    struct Case {
        uint32_t phase;
        uint8_t kind;
        std::vector<Pic> pictures;
        std::vector<Cell> cells;
        std::vector<Msg> texts;
    } cases[] = {
        // Phase 20 with no gold: the new facility is dimmed.
        {20, 1, {{13, 12, 52, 88, 64}}, {{8, 48, 96}}, {{1430, 128, 40}, {2504, 108, 76}}},
        {22, 1, {{13, 20 + 72, 52, 88, 128}, {13, 20, 52, 56, 128}}, {{16, 48, 64}, {88, 48, 96}}, {{1430, 192, 64}}},
        {29, 1, {{13, 12, 12, 132, 128}}, {{8, 8, 140}}, {{1430, 176, 40}, {1466, 157, 117}}},
        {30, 2, {{17, 9, 9, 56, 128}}, {{5, 5, 64}}, {{1434, 71, 5}, {1444, 71, 26}, {143, 32, 73}, {145, 32, 125}}},
        {40, 3, {{10, 9, 9, 56, 128}}, {{5, 5, 64}}, {{1426, 71, 5}, {1437, 71, 26}}},
        {50, 4, {{14, 9, 9, 56, 128}}, {{5, 5, 64}}, {{1431, 71, 5}, {1444, 71, 26}, {148, 32, 73}, {150, 32, 99}, {152, 32, 125}}},
    };
    for (const Case& c : cases) {
        const drawn::Items items = phase(c.phase, c.kind);
        const auto places = items.of_kind(kPlace);
        // The lookups below only prove that the expected pictures exist; this count catches extra
        // ones.
        EXPECT_EQ(places.size(), c.pictures.size()) << "phase " << c.phase;
        for (const Pic& p : c.pictures) {
            bool found = false;
            for (const drawn::Picture& d : places)
                found |= d.sub == p.sub && drawn::Items::near(d.x, kCmdX + p.x) && drawn::Items::near(d.y, kCmdY + p.y) &&
                         drawn::Items::near(d.w, p.size) && drawn::Items::near(d.h, p.size) && d.colour[0] == p.grey;
            EXPECT_TRUE(found) << "phase " << c.phase << " picture " << p.sub << " at " << p.x << ", " << p.y;
        }
        for (const Cell& f : c.cells)
            EXPECT_TRUE(items.has_frame(kCell, kCmdX + f.x, kCmdY + f.y, f.size, f.size))
                << "phase " << c.phase << " frame at " << f.x << ", " << f.y;
        for (const Msg& t : c.texts)
            EXPECT_TRUE(items.has_text(t.id, kCmdX + t.x, kCmdY + t.y)) << "phase " << c.phase << " message " << t.id;
    }
}

TEST_F(BaseMenuDraw, AnEmptySlotToReplaceShowsItsFrameWithoutAPicture) {
    // Facility slot 0 is left unbuilt, so message 142 stands in for the old picture while its 64 x
    // 64 frame stays. The one picture left is that of the new facility.
    map_base_window().slot = 0;
    const drawn::Items items = phase(22, 1);
    EXPECT_EQ(items.message(142).size(), 1u);
    EXPECT_TRUE(items.has_frame(kCell, kCmdX + 16, kCmdY + 48, 64, 64));
    ASSERT_EQ(items.of_kind(kPlace).size(), 1u);
    EXPECT_EQ(items.of_kind(kPlace)[0].sub, 11);
}

// The finished commands list only what was marked: unmarked rows at alpha 0.
TEST_F(BaseMenuDraw, FinishedCommandsListTheRefilledCardsAndTheHealedMonsters) {
    test_support::FakePortServices port;
    // Whatever message is asked for, monster 3 gets 2600, so finding 183 + 3 would mean that the
    // name was drawn without asking the mods.
    port.services.newmon_text_id = [](int32_t monster, int32_t message) { return monster == 3 ? 2600 : message; };
    BaseWindow& w = map_base_window();
    BattleUnit& unit = *map_unit(0, 0)->unit;
    unit.monster[0].stats.card[0].skill = 5;
    // Skill 255 is an empty card slot. It lists nothing but keeps its row, so card 2 stands two
    // rows of 28 down, at 12 + 56.
    unit.monster[0].stats.card[1].skill = 255;
    unit.monster[0].stats.card[2].skill = 9;
    w.slot = 0, w.mmon = 1;  // display position 1 is entry 0
    // Bit 0 marks the first row in both lists: card 0 in phase 39 and display position 0, which is
    // entry 1, in phase 59.
    w.picks = 0b001;
    struct Row {
        int32_t message;
        float x, y;
        uint8_t alpha;
    };
    struct Case {
        uint32_t phase;
        std::vector<Row> rows;
        int32_t closing;
    } cases[] = {
        {39, {{1362 + 5, 40, 12, 128}, {1362 + 9, 40, 12 + 56, 0}}, 147},
        // Position 0 shows entry 1 (monster 2), 1 entry 0, 2 entry 2 (a mod's monster 3 with its own name).
        {59, {{183 + 2, 12, 12, 128}, {183 + 1, 12, 40, 0}, {2600, 12, 68, 0}}, 154},
    };
    for (const Case& c : cases) {
        const drawn::Items items = phase(c.phase, 1);
        for (const Row& r : c.rows) {
            const auto found = items.message(r.message);
            // An unmarked row is still queued, so each message must be found once and only its
            // alpha tells whether it shows. The assert also guards the found[0] reads below.
            ASSERT_EQ(found.size(), 1u) << "phase " << c.phase << " message " << r.message;
            EXPECT_FLOAT_EQ(found[0].x, kCmdX + r.x) << r.message;
            EXPECT_FLOAT_EQ(found[0].y, kCmdY + r.y) << r.message;
            EXPECT_EQ(found[0].colour[3], r.alpha) << r.message;
        }
        EXPECT_TRUE(items.has_text(c.closing, kCmdX + 32, kCmdY + 125)) << "phase " << c.phase;
        EXPECT_EQ(items.message(183 + 3).size(), 0u) << "the mod's monster keeps its own name";
    }
    const drawn::Items cards = phase(39, 1);
    // Icons are placed by their centre and texts by their corner: a 24-unit icon centred at 24 has
    // its top at 12, level with its row's name.
    EXPECT_TRUE(cards.has_icon(hud_card_icon(5), kCmdX + 24, kCmdY + 24, 24, 24));
    EXPECT_TRUE(cards.has_icon(hud_card_icon(9), kCmdX + 24, kCmdY + 24 + 56, 24, 24));
}

// The arrows around what the pad moves through: the garrison grid, the monster
// row, the facility slots (with the command window's own pair around the new
// facility) and the card rows.
TEST_F(BaseMenuDraw, TheBaseWindowsScrollArrowsFollowThePhase) {
    BaseWindow& w = map_base_window();
    // This test draws the status panel, so that panel is set up here as well: shown, opaque and at
    // rest, with fx equal to x.
    w.flags = kWinShown;
    w.x = 16, w.fx = 16, w.y = 16, w.h = 448;
    w.alpha = 128;
    // The area a pair of arrows surrounds, in screen coordinates: sideways puts them to its left
    // and right, otherwise above and below.
    struct Box {
        bool sideways;
        float x, y, w, h;
    };
    struct Case {
        uint32_t phase;
        uint8_t kind;
        std::vector<Box> boxes;
    } cases[] = {
        {0, 0, {}},
        {10, 0, {{true, 16 + 13, 16 + 96, 256, 96}}},
        {30, 2, {{true, 16 + 13, 16 + 96, 256, 96}}},
        {31, 2, {{true, 16 + 13, 16 + 448 - 118, 254, 80}}},
        {51, 4, {{true, 16 + 13, 16 + 448 - 118, 254, 80}}},
        {20, 1, {{true, 16 + 13, 16 + 448 - 118, 167, 80}, {false, kCmdX + 8, kCmdY + 48, 96, 96}}},
        {32, 2, {{false, 16 + 8, 16 + 214, 24, 80}}},
    };
    for (const Case& c : cases) {
        state().phase = c.phase;
        w.kind = c.kind;
        const auto arrows = draw(map_hud_base_window).arrows();
        // Two arrows belong to each box, so phase 0 must draw none and phase 20, with its second
        // box in the command window, four.
        EXPECT_EQ(arrows.size(), 2 * c.boxes.size()) << "phase " << c.phase;
        for (const Box& b : c.boxes) {
            size_t seen = 0;
            for (const drawn::Quad& q : arrows) {
                // An arrow's centre lies half its own width outside the edge, so the check reads
                // the size from the quad. For the garrison box at (29, 112), 256 x 96, the centres
                // are at y 160 and at x 29 - s / 2 and 285 + s / 2.
                const float s = q.w;
                if (b.sideways)
                    seen += drawn::Items::near(q.cy, b.y + b.h / 2) &&
                            (drawn::Items::near(q.cx, b.x - s / 2) || drawn::Items::near(q.cx, b.x + b.w + s / 2));
                else
                    seen += drawn::Items::near(q.cx, b.x + b.w / 2) &&
                            (drawn::Items::near(q.cy, b.y - s / 2) || drawn::Items::near(q.cy, b.y + b.h + s / 2));
            }
            EXPECT_EQ(seen, 2u) << "phase " << c.phase << " box at " << b.x << ", " << b.y;
        }
    }
}

// Every facility picture of the command window lies under its frame: the frame
// is queued after the picture it surrounds.
TEST_F(BaseMenuDraw, FacilityPicturesLieUnderTheirFrames) {
    map_base_get(0)->facility[0] = 3;
    map_base_window().slot = 2;
    struct Case {
        uint32_t phase;
        uint8_t kind;
        // Only position and width are compared in this test, so the picture number in each Pic is
        // informative and its grey is left at 0.
        std::vector<std::pair<Pic, Cell>> pairs;
    } cases[] = {
        {20, 1, {{{13, 12, 52, 88, 0}, {8, 48, 96}}}},
        {22, 1, {{{13, 20, 52, 56, 0}, {16, 48, 64}}, {{13, 92, 52, 88, 0}, {88, 48, 96}}}},
        {29, 1, {{{13, 12, 12, 132, 0}, {8, 8, 140}}}},
        {30, 2, {{{17, 9, 9, 56, 0}, {5, 5, 64}}}},
        {40, 3, {{{10, 9, 9, 56, 0}, {5, 5, 64}}}},
        {50, 4, {{{14, 9, 9, 56, 0}, {5, 5, 64}}}},
    };
    for (const Case& c : cases) {
        const drawn::Items items = phase(c.phase, c.kind);
        const std::vector<drawn::Picture> places = items.of_kind(kPlace);  // pic points into it
        for (const auto& [p, f] : c.pairs) {
            // Both pointers start as null so that the asserts stop the test before a missing
            // picture or frame is dereferenced.
            const drawn::Picture* pic = nullptr;
            for (const drawn::Picture& d : places)
                if (drawn::Items::near(d.x, kCmdX + p.x) && drawn::Items::near(d.y, kCmdY + p.y) &&
                    drawn::Items::near(d.w, p.size))
                    pic = &d;
            const drawn::Frame* frame = nullptr;
            for (const drawn::Frame& d : items.frames)
                if (d.style == kCell && drawn::Items::near(d.x, kCmdX + f.x) && drawn::Items::near(d.y, kCmdY + f.y) &&
                    drawn::Items::near(d.w, f.size))
                    frame = &d;
            ASSERT_NE(pic, nullptr) << "phase " << c.phase << " picture at " << p.x << ", " << p.y;
            ASSERT_NE(frame, nullptr) << "phase " << c.phase << " frame at " << f.x << ", " << f.y;
            EXPECT_GT(frame->order, pic->order) << "phase " << c.phase << " frame at " << f.x << ", " << f.y;
        }
    }
}

// The shop's rows: icon, name and price in the row's colour, marked (64, 128,
// 64), affordable grey 128, otherwise grey 64.
TEST_F(BaseMenuDraw, ShopRowsDrawIconNameAndPriceInTheRowsColour) {
    std::memset(save_ctx().skill_stock, 0xFF, sizeof save_ctx().skill_stock);
    // Marking entry 0 leaves 1000 - 300 = 700. Entry 1 at 500 still fits, but entry 2 at 900 does
    // not, although it is below the full 1000; comparing with the total would colour it wrongly.
    state().gold = 1000;
    MapBase& b = *map_base_get(0);
    b.facility[0] = 6;
    b.shop[0] = {20, 0, 300};
    b.shop[1] = {21, 0, 500};
    b.shop[2] = {22, 0, 900};  // more than the 700 left once entry 0 is marked
    map_base_window().picks = 0b001;
    const drawn::Items items = phase(40, 3);
    // One colour for each state, in row order: marked, affordable, too dear.
    const uint8_t rows[3][3] = {{64, 128, 64}, {128, 128, 128}, {64, 64, 64}};
    for (int32_t i = 0; i < 3; ++i) {
        // The icon's centre is 12 below the top of its row's name, and rows are 28 apart: row 2
        // has its centre at 120 + 81 + 56 = 257.
        const float cy = kCmdY + 81 + 28 * i;
        bool icon = false;
        for (const drawn::Quad& q : items.quads)
            icon |= q.index == drawn::Items::kIconSheet && drawn::Items::near(q.cx, kCmdX + 20) &&
                    drawn::Items::near(q.cy, cy) && std::memcmp(q.colour, rows[i], 3) == 0;
        EXPECT_TRUE(icon) << "row " << i << " icon";
        // A card's name is message 1362 plus its skill number, so skills 20 to 22 give 1382 to
        // 1384.
        const auto name = items.message(1362 + 20 + i);
        ASSERT_EQ(name.size(), 1u) << "row " << i;
        EXPECT_TRUE(drawn::Items::near(name[0].x, kCmdX + 36) && drawn::Items::near(name[0].y, kCmdY + 69 + 28 * i));
        EXPECT_EQ(std::memcmp(name[0].colour, rows[i], 3), 0) << "row " << i << " name";
        bool price = false;  // "%4d": its first glyph at x + 252
        for (const drawn::Picture& p : items.pictures)
            price |= p.kind == 0 && p.index == 6 && drawn::Items::near(p.x, kCmdX + 252) &&
                     drawn::Items::near(p.y, kCmdY + 75 + 28 * i) && std::memcmp(p.colour, rows[i], 3) == 0;
        EXPECT_TRUE(price) << "row " << i << " price";
    }
}

// The base menu greys the commands the base cannot offer: every command needs a
// garrison, building a mission under way, refilling an armoury, the shop a shop
// (or the base's own sale) and healing a hospital.
TEST_F(BaseMenuDraw, TheMenuGreysTheCommandsTheBaseCannotOffer) {
    struct Case {
        uint32_t mission;
        // Facility 7 enables refilling, 4 healing and 6 the shop, and shop flag 16 enables the
        // shop without facility 6. Either facility slot counts, as the pair 7 and 4 shows.
        uint8_t facility[2], shop_flags;
        bool garrison;
        // Expected greys in menu order, 128 for offered and 64 for not. With mission 0 and
        // facilities 7 and 4, building and the shop are grey; in the last case nothing is offered,
        // because the garrison is missing.
        uint8_t grey[5];
    } cases[] = {
        {1, {0, 0}, 0, true, {128, 128, 64, 64, 64}},   {0, {7, 4}, 0, true, {128, 64, 128, 64, 128}},
        {1, {6, 0}, 0, true, {128, 128, 64, 128, 64}},  {1, {0, 0}, 16, true, {128, 128, 64, 128, 64}},
        {1, {7, 4}, 16, false, {64, 64, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        MapBase& b = *map_base_get(0);
        state().mission = c.mission;
        // The base persists from case to case, so each one writes every field the menu depends on.
        b.facility[0] = c.facility[0], b.facility[1] = c.facility[1], b.shop_flags = c.shop_flags;
        b.garrison_count = c.garrison ? 1 : 0;
        const drawn::Items items = phase(0, 0);
        for (int32_t k = 0; k < 5; ++k) {
            const auto found = items.message(1423 + k);
            ASSERT_EQ(found.size(), 1u) << "command " << k;
            EXPECT_TRUE(drawn::Items::near(found[0].x, kCmdX + 8) && drawn::Items::near(found[0].y, kCmdY + 8 + 28 * k))
                << "command " << k;
            EXPECT_EQ(found[0].colour[0], c.grey[k]) << "mission " << c.mission << " facilities " << int(c.facility[0])
                                                     << "," << int(c.facility[1]) << " command " << k;
        }
    }
}

// Below the window, the gold panel shows for the four commands that spend gold
// and the card-stock panel for the shop only; both fade out in the menu.
TEST_F(BaseMenuDraw, TheGoldAndStockPanelsBelongToTheirCommands) {
    constexpr int32_t kFrameStyle = 1;
    for (uint8_t kind = 0; kind < 5; ++kind) {
        BaseWindow& w = map_base_window();
        // Both panels start fully shown, so whether one is drawn depends on the command and not on
        // a fade still under way.
        w.gold_alpha = w.stock_alpha = 128;
        const drawn::Items items = phase(10 * (kind + 1), kind);
        const bool gold = kind >= 1, stock = kind == 3;
        // The two panels stand side by side under the window: stock from 304 to 464 and gold from
        // 464 to 624. Their top at 120 + 164 = 284 is 8 below the window's bottom edge at 276.
        EXPECT_EQ(items.has_frame(kFrameStyle, 464, kCmdY + 164, 160, 48), gold) << "kind " << int(kind);
        EXPECT_EQ(items.has_icon(73, 488, kCmdY + 188, 32, 32), gold) << "kind " << int(kind);
        EXPECT_EQ(items.has_frame(kFrameStyle, 304, kCmdY + 164, 160, 48), stock) << "kind " << int(kind);
        EXPECT_EQ(items.has_icon(65, 328, kCmdY + 188, 32, 32), stock) << "kind " << int(kind);
        EXPECT_EQ(w.gold_alpha, 128) << "shown in a command";
    }
    // Kind 3 would show both panels in its own phase, so it is phase 0 that makes them fade: one
    // draw takes 16 off each, from 128 to 112.
    phase(0, 3);
    EXPECT_EQ(map_base_window().gold_alpha, 112) << "fading out in the menu";
    EXPECT_EQ(map_base_window().stock_alpha, 112);
}

}  // namespace

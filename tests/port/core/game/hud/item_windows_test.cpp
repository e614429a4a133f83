// The item description window's texts, word wrapping and fitting, card lines and
// the ranking window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/hud/item_windows.h"
#include "port/core/src/game/hud/ranking_window.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

// Covers the path from a monster's data to the text on screen: choosing message ids, breaking
// glyphs into lines, fitting them to a box and drawing them in the item, card and ranking windows.
// An id of -1 means there is nothing to show, and the description panel accepts it as an empty
// entry. Ids and lines are compared directly, while drawing is judged from recorded primitives,
// with text recognised by its textured rectangles. Skill definitions and team records are global,
// so the tests that use them put them into a known state first.
TEST(ItemTextIds, OnlyReachedThingsHaveTexts) {
    MonsterDef def{};
    def.ability[1] = MonsterAbility{5, 3, 0};
    def.ability[2] = MonsterAbility{20, 3, 0};
    def.battle_art.req_level = 1;
    def.special.req_level = 0;
    RosterEntry roster{};
    roster.card[0].skill = 7;
    roster.card[1].skill = 255;
    // The last value is the monster's number, which enters the text ids. The unit holds pointers
    // to def and roster, so both have to outlive it.
    BattleUnitMonster m{&def, &roster, {}, 12};
    m.stats.level = 10;
    // Ability names take three ids per monster: 801 + 3 x 12 + 1 = 838. The description follows
    // the ability's own kind instead, 2046 + 3. A card's name result is its skill number itself,
    // and skill 255 means an empty slot.
    struct Case {
        int32_t kind, index, name, description;
    } cases[] = {
        {0, 1, 801 + 36 + 1, 2046 + 3}, {0, 2, -1, -1},  // level 20 not reached
        {0, 0, -1, -1},                                  // no ability
        {1, 0, 427 + 12, 1680 + 12},    {1, 1, -1, -1},  // no special
        {1, 2, -1, -1},                 {2, 0, 7, 2073 + 7},
        {2, 1, -1, -1},                 {2, 3, -1, -1},  {3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from 0 shows that -1 is really written when there is no text.
        int32_t name = 0, description = 0;
        hud_item_text_ids(&m, c.kind, c.index, &name, &description);
        EXPECT_EQ(name, c.name) << c.kind << " " << c.index;
        EXPECT_EQ(description, c.description) << c.kind << " " << c.index;
    }
    // Without a roster entry even the battle art, found in the table above, has no text.
    m.roster = nullptr;
    int32_t name = 0, description = 0;
    hud_item_text_ids(&m, 1, 0, &name, &description);
    EXPECT_EQ(name, -1);
}

TEST(ItemTextIds, AModsNewMonsterTakesItsTextsFromItsMod) {
    test_support::FakePortServices port;
    // The service receives the monster and the ordinary id and returns the id to use. Here only
    // monster 260 is shifted, by 5000, so an id that skipped the service is easy to spot.
    port.services.newmon_text_id = [](int32_t monster, int32_t message) {
        return monster == 260 ? 5000 + message : message;
    };
    MonsterDef def{};
    def.ability[0] = MonsterAbility{1, 3, 0};
    def.battle_art.req_level = 1;
    def.special.req_level = 1;
    RosterEntry roster{};
    BattleUnitMonster m{&def, &roster, {}, 260};
    m.stats.level = 10;
    // The first name is 801 + 3 x 260 = 1581, shifted to 6581. Its description stays at 2049
    // because it depends on the ability kind and not on the monster.
    struct Case {
        int32_t kind, index, name, description;
    } cases[] = {
        {0, 0, 5000 + 801 + 3 * 260, 2046 + 3},  // the ability kind's description is shared
        {1, 0, 5000 + 427 + 260, 5000 + 1680 + 260},
        {1, 1, 5000 + 614 + 260, 5000 + 1863 + 260},
    };
    for (const Case& c : cases) {
        int32_t name = 0, description = 0;
        hud_item_text_ids(&m, c.kind, c.index, &name, &description);
        EXPECT_EQ(name, c.name) << c.kind << " " << c.index;
        EXPECT_EQ(description, c.description) << c.kind << " " << c.index;
    }
}

using test_glyphs::kNewline, test_glyphs::kSpace, test_glyphs::kLetter;
// Serves as the one glyph that may not begin a line. Its code must differ from the letter, space
// and newline codes, or the wrapping would confuse them.
constexpr uint16_t kComma = 90;

// Gives the lines as pairs of start and length. All letters share one glyph, since only breaks,
// newlines and the comma affect the wrapping.
std::vector<std::pair<int32_t, int32_t>> wrap(const std::string& text, int32_t per_line) {
    std::vector<uint16_t> g;
    for (char c : text) g.push_back(c == ' ' ? kSpace : c == '\n' ? kNewline : c == ',' ? kComma : kLetter);
    ItemTextLines lines{};
    const int32_t n = hud_wrap_lines(int32_t(g.size()), g.data(), per_line, &kComma, 1, kNewline, kSpace, &lines);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < n; ++i) out.emplace_back(lines.starts[i], lines.lengths[i]);
    return out;
}

TEST(ItemTextWrap, WholeWordsMoveToTheNextLine) {
    using L = std::vector<std::pair<int32_t, int32_t>>;
    // The first line is the eight glyphs of "aaa bbb " with its closing space, so the next starts
    // at 8 with no gap.
    EXPECT_EQ(wrap("aaa bbb ccc", 8), (L{{0, 8}, {8, 3}}));           // breaks stay in the text
    EXPECT_EQ(wrap("aa\nbb", 8), (L{{0, 2}, {3, 2}}));                // the newline is not drawn
    EXPECT_EQ(wrap("aaaa ,bb", 5), (L{{0, 8}}));                      // a no-start word stays past the limit
    // The word does not fit even on an empty line, so that line is closed with length 0 and the
    // word follows on its own, taking its space along: 10 + 1 = 11.
    EXPECT_EQ(wrap("aaaaaaaaaa bb", 4), (L{{0, 0}, {0, 11}, {11, 2}}));  // a long word is never broken
    std::string many;
    for (int i = 0; i < 12; ++i) many += "aaa ";
    EXPECT_EQ(wrap(many, 3).size(), 10u);  // the rest after the tenth line is dropped
    EXPECT_TRUE(wrap("", 3).empty());
}

class ItemWindowsTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        draw_set_asset_source([](int32_t kind, int32_t, int32_t index) -> const GfxTexture* {
            static TestTexture page(240, 240, 6), sheet(256, 256, 6);
            if (kind == 8) return &page.texture;
            return kind == 0 && index == 7 ? &sheet.texture : nullptr;
        });
        // Skill definitions outlast a test, so they are cleared to keep earlier values from
        // changing the card lines.
        for (SkillDef& s : game_skill_defs) s = SkillDef{};
    }
};

TEST_F(ItemWindowsTest, FittedTextsShrinkToTheirBox) {
    const std::vector<uint16_t> glyphs(20, kLetter);
    const uint8_t colour[4] = {128, 128, 128, 128}, shadow[4] = {0, 0, 48, 128};
    PrimRecorder rec;
    hud_draw_text_fitted(20, glyphs.data(), colour, shadow, 0, 0, 24, 24, 0, 240, 12);
    ASSERT_EQ(PrimRecorder::prims().size(), 40u);
    // Primitives 0 to 19 are the shadow and 20 to 39 the text, so this is the first glyph of the
    // text itself.
    const auto& g = PrimRecorder::prims()[20];
    EXPECT_FLOAT_EQ(g.x1 - g.x0, 12);  // 480 wide in 240
    EXPECT_FLOAT_EQ(g.y1 - g.y0, 12);
    EXPECT_EQ(PrimRecorder::prims()[0].colour[2], 48);
    // A count of zero draws neither text nor shadow, so the total stays at 40.
    hud_draw_text_fitted(0, glyphs.data(), colour, shadow, 0, 0, 24, 24, 0, 240, 12);
    EXPECT_EQ(PrimRecorder::prims().size(), 40u);
}

TEST_F(ItemWindowsTest, ACardWithoutUsesShowsADashBeforeItsName) {
    const std::vector<uint16_t> name(3, kLetter);
    // A card's name is message 1362 plus the card number.
    ASSERT_EQ(textbank_set(1362 + 9, nullptr, name.data(), 3, 0), 1);
    game_skill_defs[9].refill_uses = 0;  // max_uses 0
    const uint8_t colour[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    EXPECT_EQ(hud_draw_card_name(9, 100, 50, 20, 20, colour, 1), 1);
    std::vector<float> text_x;
    // Keeps only the text: the low byte of the tag picks primitives of the textured rectangle's
    // size, and a blue of 48 marks a shadow glyph. Adding 320 turns x back into a screen position.
    for (const auto& p : PrimRecorder::prims())
        if ((p.tag & 0xFF) == sizeof(GfxRectTex) && p.colour[2] != 48) text_x.push_back(p.x0 + 320);
    ASSERT_EQ(text_x.size(), 4u);  // the dash, then three glyphs of the name
    EXPECT_FLOAT_EQ(text_x[0], 124);
    EXPECT_FLOAT_EQ(text_x[1], 140);  // x + w x (1 character + 1)
    // Card 61 is turned down with 0, where a drawn card returns 1.
    EXPECT_EQ(hud_draw_card_name(61, 100, 50, 20, 20, colour, 1), 0);
}

TEST_F(ItemWindowsTest, ALockedEntryLeavesTheDescriptionWindowEmpty) {
    PrimRecorder rec;
    // The two -1 values are the ids given for an entry without text. Other primitives may still be
    // drawn; only textured rectangles, the glyphs, must be absent.
    hud_draw_item_panel(0, 0, -1, -1, 128);
    for (const auto& p : PrimRecorder::prims()) EXPECT_NE(p.tag & 0xFF, sizeof(GfxRectTex));
}

TEST_F(ItemWindowsTest, RankingRowsWithoutAMarshalStayEmpty) {
    save_team_records_reset();
    // Marshal 255 marks an empty record. With all five empty the window reports 0.
    for (int i = 0; i < 5; ++i) save_team_record_get(i)->marshal = 255;
    EXPECT_EQ(battle_open_marshal_window(), 0);
    save_team_record_get(1)->marshal = 4;
    save_team_record_get(1)->score = 1234;
    // The recorder starts only now, so the empty window opened above adds nothing to the list.
    PrimRecorder rec;
    EXPECT_EQ(battle_open_marshal_window(), 1);
    bool second_row = false, other_rows = false;
    // Each text glyph below the title sets one of two flags, depending on whether its top lies in
    // the second row's band from 116 up to 216. Record 1 must fill that band, and a glyph
    // elsewhere would mean that an empty record was drawn.
    for (const auto& p : PrimRecorder::prims()) {
        if ((p.tag & 0xFF) != sizeof(GfxRectTex) || p.y0 + 240 < 40) continue;  // below the title
        const float y = p.y0 + 240;
        (y >= 116 && y < 216 ? second_row : other_rows) = true;
    }
    EXPECT_TRUE(second_row);
    EXPECT_FALSE(other_rows);
}

}  // namespace

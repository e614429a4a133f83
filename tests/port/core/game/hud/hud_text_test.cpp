// HUD texts: line breaking of the text boxes, fitted and centred widths, numbers
// in messages, shadows, and the notice list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/saved_tables.h"

namespace {

using test_glyphs::kLetter, test_glyphs::kNewline, test_glyphs::kSpace;

// 'a'..'z' are letters, ' ' the word break, '\n' the newline.
std::vector<uint16_t> glyphs_of(const std::string& text) {
    std::vector<uint16_t> out;
    for (char c : text) out.push_back(c == ' ' ? kSpace : c == '\n' ? kNewline : uint16_t(kLetter + (c - 'a')));
    return out;
}

using LineList = std::vector<std::pair<int32_t, int32_t>>;

LineList lines_of(const std::string& text, int32_t limit) {
    const std::vector<uint16_t> g = glyphs_of(text);
    HudLineBreaks breaks{kNewline, kSpace, {}, {}};
    const int32_t n = hud_text_box_lines(int32_t(g.size()), g.data(), limit, &breaks);
    LineList out;
    for (int32_t k = 0; k < n; ++k) out.emplace_back(breaks.starts[k], breaks.lengths[k]);
    return out;
}

TEST(HudTextLines, WordsWrapAtTheirBreaks) {
    struct Case {
        const char* what;
        std::string text;
        int32_t limit;
        LineList lines;
    } cases[] = {
        {"a line of exactly 20 at a break drops the break", "aaaaaaaaa aaaaaaaaaa bbb", 20, {{0, 20}, {21, 3}}},
        {"one short of full also ends at the break", "aaaa bbb", 5, {{0, 4}, {5, 3}}},
        {"the last word moves to a line of its own", "aaa aaaa", 6, {{0, 4}, {4, 4}}},
        {"a word passing the line at a break starts the next", "aa aaaaa aa", 6, {{0, 3}, {3, 5}, {9, 2}}},
        {"a newline ends the line", "aa\nbb", 20, {{0, 2}, {3, 2}}},
        {"a word longer than the line stands alone", "aaaaaaaaaa bb", 4, {{0, 10}, {11, 2}}},
        {"a long last word too (the break stays on the line)", "bb aaaaaaaaaa", 4, {{0, 3}, {3, 10}}},
        {"a long word without breaks", "aaaaaaaaaa", 4, {{0, 10}}},
        {"nothing", "", 4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text, c.limit), c.lines) << c.what;
    EXPECT_EQ(lines_of("a b c d e f g h i j k l", 2).size(), 10u);  // the table's ten lines; the rest is dropped
}

class HudTextDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        draw_set_asset_source([](int32_t kind, int32_t, int32_t) -> const GfxTexture* {
            static TestTexture page(240, 240, 6);
            return kind == 8 ? &page.texture : nullptr;
        });
    }
    static void message(int32_t id, int32_t glyphs) {
        const std::vector<uint16_t> codes(size_t(glyphs), kLetter);
        ASSERT_EQ(textbank_set(id, nullptr, codes.data(), glyphs, 0), 1);
    }
    static constexpr uint8_t kWhite[4] = {128, 128, 128, 100};
};

TEST_F(HudTextDraw, FittedTextsSqueezePastTheirWidthAndDrawTheShadowFirst) {
    message(5000, 15);
    PrimRecorder rec;
    hud_draw_text_fit(100, 50, 6, 24, kWhite, 5000);
    const auto& prims = PrimRecorder::prims();
    ASSERT_EQ(prims.size(), 30u);
    EXPECT_FLOAT_EQ(prims[0].x1 - prims[0].x0, 12.0f * 24 / 15);
    EXPECT_EQ(prims[0].colour[2], 48);  // shadow (0, 0, 48) at the text's alpha, 2 right and down
    EXPECT_EQ(prims[0].colour[3], 100);
    EXPECT_FLOAT_EQ(prims[0].x0, 102 - 320);
    EXPECT_FLOAT_EQ(prims[15].x0, 100 - 320);
    EXPECT_EQ(prims[15].colour[0], 128);

    PrimRecorder::prims().clear();
    message(5001, 10);
    EXPECT_FLOAT_EQ(hud_draw_text_centered_fit(320, 50, 6, 24, kWhite, 5001), 60);
    EXPECT_FLOAT_EQ(prims[10].x0, 260 - 320);
    EXPECT_FLOAT_EQ(prims[10].x1 - prims[10].x0, 24);
    PrimRecorder::prims().clear();
    message(5002, 15);
    EXPECT_FLOAT_EQ(hud_draw_text_centered_fit(320, 50, 6, 24, kWhite, 5002), 72);  // c d / 2
}

TEST_F(HudTextDraw, ANumberFollowsMessageAUnlessItIsOnlyAWordBreak) {
    const uint16_t space = text_glyph_space();
    ASSERT_EQ(textbank_set(5003, nullptr, &space, 1, 0), 1);
    message(5004, 3);
    PrimRecorder rec;
    hud_draw_text_number(10, 10, 20, kWhite, 5003, 7, 5004);
    EXPECT_EQ(PrimRecorder::prims().size(), 2u * 4);  // "7" and three glyphs, each with its shadow
    EXPECT_FLOAT_EQ(PrimRecorder::prims()[4].x0, 10 - 320);
}

TEST_F(HudTextDraw, TheTextBoxShrinksItsLinesToTheBoxHeight) {
    // With no breaks in the bank every message is one word: a long one keeps its own line.
    message(5005, 30);
    PrimRecorder rec;
    hud_draw_text_box(0, 0, 3, 10, 24, kWhite, 5005);
    EXPECT_EQ(PrimRecorder::prims().size(), 60u);  // drawn, not lost, and no endless walk
}

TEST_F(HudTextDraw, NoticeEntriesCountAtMostTwentyGlyphsAndDrawTheirMessageFitted) {
    HudNoticeList list;
    hud_notice_list_init(&list, 10, 20, 64);
    EXPECT_EQ(list.color[3], 64);
    message(5006, 25);
    EXPECT_EQ(hud_notice_list_set(&list, 2, 30, 5006), 20);
    EXPECT_EQ(hud_notice_list_set(&list, 6, 30, 5006), 0);  // no seventh entry
    EXPECT_EQ(list.icons[2], 30);
    EXPECT_EQ(list.lengths[0], 0);
    PrimRecorder rec;
    hud_notice_list_draw(&list);
    size_t glyphs = 0;
    for (const auto& p : PrimRecorder::prims()) {
        if (p.y0 != 20 + 32 * 2 + 4 - 240) continue;  // the entry's text at y + 32 i + 4
        ++glyphs;
        EXPECT_NEAR(p.x1 - p.x0, 12.0f * 24 / 25, 1e-3);  // the whole message, fitted to six characters
    }
    EXPECT_EQ(glyphs, 25u);
}

}  // namespace

namespace {

// The hub's own sentences for an army of no unit, in the warning's box (three lines of
// 17 wide glyphs, 34 half-width ones): each takes no more lines than the box holds, so
// none is squeezed or dropped. The longest names all ten teams of a mission none of
// whose teams the player owns.
TEST(HudTextLines, TheHubsSentencesForNoUnitFitTheWarningBox) {
    test_support::SavedTables tables;
    tables.keep(mission_defs);
    tables.keep(game_mission_counts);
    std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
    game_mission_counts[0] = 1;
    mission_defs[0] = MissionDef{};
    mission_defs[0].allowed = 0x3FF;
    for (const HubWarning reason : {HubWarning::no_unit, HubWarning::no_team_allowed, HubWarning::map_without_unit}) {
        char sentence[kHubWarningSentenceBytes];
        ASSERT_TRUE(hub_warning_sentence(reason, sentence, sizeof sentence));
        SCOPED_TRACE(sentence);
        std::vector<uint16_t> glyphs;
        for (const char* p = sentence; *p; ++p) glyphs.push_back(*p == ' ' ? kSpace : kLetter);
        const int32_t n = int32_t(glyphs.size());
        HudLineBreaks breaks{kNewline, kSpace, {}, {}};
        const int32_t lines = hud_text_box_lines(n, glyphs.data(), 2 * 17, &breaks);
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 3);
        const int32_t last = std::clamp(lines, 1, 3) - 1;
        EXPECT_EQ(breaks.starts[last] + breaks.lengths[last], n) << "the sentence's end is on its last line";
    }
}

}  // namespace

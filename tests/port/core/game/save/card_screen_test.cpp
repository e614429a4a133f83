// The card screen: its window around the message, a prompt's two answers with the
// cursor box under the chosen one, the error state's single answer, and the mark
// beside a message that waits for A.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

constexpr uint32_t kCursorLineTag = 0x2148;  // the cursor box's four line strips

// The asset source below is a lambda without captures, so it reaches the textures through these
// two pointers. The fixture owns the objects, and SetUp points here at the current test's pair.
SystemTextures* g_card_textures = nullptr;
TestTexture* g_font = nullptr;

// The tests write the card work's fields directly and draw once, without stepping the save or load
// machine. A field that a case does not set keeps its value from the drawing before.
class CardScreen : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textures_ = std::make_unique<SystemTextures>();
        font_ = std::make_unique<TestTexture>(240, 240, 6);
        g_card_textures = textures_.get();
        g_font = font_.get();
        // Kind 8 gives the font whatever the other two arguments are. Kind 0 takes indices 0 to
        // 11: sub 0 gives the system textures, sub 1 only the cursor at index 4. Other requests
        // get null.
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            if (kind == 8) return &g_font->texture;
            if (kind != 0 || index < 0 || index >= 12) return nullptr;
            if (sub == 1) return index == 4 ? &g_card_textures->cursor->texture : nullptr;
            return sub == 0 ? &g_card_textures->textures[index]->texture : nullptr;
        });
        cursor_box_clear_all();
        textbank_install();
        const struct {
            int32_t id;
            const char* text;
        } texts[] = {{1604, "Overwrite?"}, {1442, "Yes"},  {1443, "No"},    {1448, "Format"}, {1449, "Back"},
                     {1450, "Delete"},     {1451, "Keep"}, {1595, "Broken"}, {1597, "Sure?"},  {1593, "No card"}};
        for (const auto& t : texts) ASSERT_EQ(textbank_set_text(t.id, t.text, nullptr, 0), 1) << t.id;
        card_prepare();
    }
    void TearDown() override {
        textbank_install();
        DrawTest::TearDown();
    }
    static CardWork& work() { return save_get_card_work(); }
    // The prims of one drawing of the screen.
    static std::vector<PrimRecorder::Prim> draw() {
        // The recorder has to be alive while the screen draws, and the prims are returned as a
        // separate vector before it goes out of scope.
        PrimRecorder recorder;
        card_screen_draw();
        return PrimRecorder::prims();
    }
    static size_t cursor_lines(const std::vector<PrimRecorder::Prim>& prims) {
        return std::count_if(prims.begin(), prims.end(),
                             [](const PrimRecorder::Prim& p) { return (p.tag & 0xFFFF) == kCursorLineTag; });
    }
    // Half-width glyphs (12 x 24) drawn on the answers' line, below the text room.
    static size_t answer_glyphs(const std::vector<PrimRecorder::Prim>& prims) {
        return std::count_if(prims.begin(), prims.end(), [](const PrimRecorder::Prim& p) {
            // Prims count y from the middle of the screen, so adding 240 measures from the top. A
            // glyph with y0 = 0 is at 240 and counts; one at -24 is at 216 and is left out as
            // message text.
            return p.x1 - p.x0 == 12 && p.y1 - p.y0 == 24 && p.y0 + 240 >= 144 + 96;
        });
    }
    std::unique_ptr<SystemTextures> textures_;
    std::unique_ptr<TestTexture> font_;
};

TEST_F(CardScreen, APromptShowsItsAnswersWithTheCursorUnderTheChosenOne) {
    struct Case {
        const char* what;
        int32_t state, operation, message, choice;
        size_t glyphs;  // of the two answers
    } cases[] = {
        {"overwrite", 21, 1, 1604, -1, 3 + 2},
        {"format", 20, 1, 1595, 1, 6 + 4},
        {"damaged data", 40, 2, 1595, -1, 6 + 4},
    };
    for (const Case& c : cases) {
        work().state = c.state;
        work().operation = c.operation;
        work().message = c.message;
        work().prompt_phase = 1;
        work().choice = c.choice;
        const std::vector<PrimRecorder::Prim> prims = draw();
        ASSERT_GE(prims.size(), kWindowParts) << c.what;
        // The count is the letters of both answers, "Yes" and "No" giving 3 + 2, so it depends on
        // the texts set in SetUp.
        EXPECT_EQ(answer_glyphs(prims), c.glyphs) << c.what;
        EXPECT_EQ(cursor_lines(prims), 4u) << c.what;
    }
}

TEST_F(CardScreen, TheErrorStateShowsOneAnswerAndLongTextsGrowTheWindow) {
    work().state = 23;
    work().operation = 2;
    work().message = 1593;
    // State 23 draws its answer even in phase 0, where state 20 draws none.
    work().prompt_phase = 0;
    std::vector<PrimRecorder::Prim> prims = draw();
    EXPECT_EQ(answer_glyphs(prims), 4u) << "Keep";
    EXPECT_EQ(cursor_lines(prims), 4u);
    work().operation = 1;
    EXPECT_EQ(answer_glyphs(draw()), 4u) << "Back";

    // A message wider than the text room widens the window by its excess, half on each side.
    ASSERT_EQ(textbank_set_text(1593, std::string(50, 'W').c_str(), nullptr, 0), 1);  // 50 x 12 = 600 units
    prims = draw();
    float left = 640, right = -640;
    // This takes the first prims recorded as the window, so the window must be drawn before its
    // text.
    for (size_t i = 0; i < kWindowParts; ++i) left = std::min(left, prims[i].x0), right = std::max(right, prims[i].x1);
    // The excess is 600 - 504 = 96: the width grows from 536 to 632 and the left edge moves 48
    // units, from 64 to 16.
    EXPECT_FLOAT_EQ(right - left, 536 + (600 - 504));
    EXPECT_FLOAT_EQ(left + 320, 64 - (600 - 504) / 2.0f);
}

TEST_F(CardScreen, AMessageThatWaitsForAHasItsMarkAndNoAnswers) {
    work().state = 20;
    work().step = 1;
    work().prompt_phase = 0;
    work().message = 1597;
    const std::vector<PrimRecorder::Prim> marked = draw();
    EXPECT_EQ(answer_glyphs(marked), 0u);
    EXPECT_EQ(cursor_lines(marked), 0u);
    work().message = 1595;
    // "Broken" has one letter more than "Sure?", so at one prim a letter the marked drawing leads
    // by 3 - 1 = 2.
    EXPECT_GT(marked.size(), draw().size()) << "the mark's three parts";
}

}  // namespace

// What the debug menu draws: each row's label at x 0 and its value at x 320, in
// its digit count, on rows 24 apart, and the cursor's bars under the label and the
// digit being edited.
#include "port/core/src/game/flow/debug_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

TestTexture* g_font = nullptr;

class DebugMenuDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        kept_ = game_state();
        font_ = std::make_unique<TestTexture>(256, 256, 6);
        g_font = font_.get();
        draw_set_asset_source([](int32_t kind, int32_t, int32_t) -> const GfxTexture* {
            return kind == 8 ? &g_font->texture : nullptr;  // every font page
        });
        textbank_install();
    }
    void TearDown() override {
        textbank_install();
        game_state() = kept_;
        DrawTest::TearDown();
    }
    GameState kept_{};
    std::unique_ptr<TestTexture> font_;
};

TEST_F(DebugMenuDraw, RowsShowTheirLabelValueAndTheCursorsBars) {
    // Row r's label: 1 + r % 4 letters.
    for (int32_t row = 0; row < 16; ++row) {
        const std::string label(static_cast<size_t>(1 + row % 4), 'A');
        ASSERT_EQ(textbank_set_text(5 + row, label.c_str(), nullptr, 0), 1) << row;
    }
    game_config_init();
    GameState& game = game_state();
    game.config[3] = 7;
    game.menu_row = 3;
    game.menu_digit = 1;

    PrimRecorder recorder;
    debug_menu_draw();
    // Glyphs by row (y) and column (label at x 0, value at x 320); the untextured bars apart.
    struct Row {
        int label = 0, value = 0;
    };
    std::map<int, Row> rows;
    std::vector<PrimRecorder::Prim> bars;
    for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
        if ((p.tag & 0xFFFF) == 0x7130) {
            bars.push_back(p);
            continue;
        }
        Row& row = rows[static_cast<int>(p.y0) + 240];
        (p.x0 + 320 < 320 ? row.label : row.value) += 1;
    }
    // Each value shows its digit count: 2, 1, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 1, 4, 2, 2.
    const int digits[16] = {2, 1, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 1, 4, 2, 2};
    ASSERT_EQ(rows.size(), 16u);
    for (int32_t row = 0; row < 16; ++row) {
        const int y = 24 * (row + 1);
        EXPECT_EQ(rows[y].label, 1 + row % 4) << row;
        EXPECT_EQ(rows[y].value, digits[row]) << row;
    }
    // The cursor row: a bar 24 a glyph under its label, one 24 wide under digit 1.
    ASSERT_EQ(bars.size(), 2u);
    const float y = 24 * 4 - 240;
    const float label_bar[4] = {-320, y, -320 + 24 * 4, y + 24};
    const float digit_bar[4] = {320 + 24 - 320, y, 320 + 48 - 320, y + 24};
    for (int i = 0; i < 2; ++i) {
        const float* want = i == 0 ? label_bar : digit_bar;
        EXPECT_FLOAT_EQ(bars[i].x0, want[0]) << i;
        EXPECT_FLOAT_EQ(bars[i].y0, want[1]) << i;
        EXPECT_FLOAT_EQ(bars[i].x1, want[2]) << i;
        EXPECT_FLOAT_EQ(bars[i].y1, want[3]) << i;
        EXPECT_EQ(std::vector<uint8_t>(bars[i].colour, bars[i].colour + 4),
                  (std::vector<uint8_t>{0x40, 0x20, 0x20, 0x80}))
            << i;
    }
}

}  // namespace

// The title's drawing: menu texts squeezed to 180 units and shadowed, pictures
// placed by their own size or a source rectangle, and the HUD step's overlays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/title/title_draw.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/title/title_state.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

using test_glyphs::kLetter;

class TitleDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture page(240, 240, 6), picture(64, 32, 6);
            if (kind == 8) return &page.texture;
            static TestTexture shine(32, 32, 6);
            if (kind == 0 && sub == 5 && index == 16) return &shine.texture;
            return kind == 0 && sub == 5 && index == 11 ? &picture.texture : nullptr;
        });
        title_state() = TitleState{};
    }
    using Prim = PrimRecorder::Prim;
    std::vector<Prim>& prims_ = PrimRecorder::prims();
};

TEST_F(TitleDrawTest, AMenuTextWiderThan180IsSqueezedTo180AndShadowed) {
    const uint8_t colour[4] = {128, 96, 96, 100};
    for (int count : {4, 20}) {
        const std::vector<uint16_t> glyphs(count, kLetter);
        PrimRecorder rec;
        float width = 0, height = 0;
        text_measure(count, glyphs.data(), &width, &height, 24, 24, 0);
        title_draw_text_shadowed(count, glyphs.data(), colour, 320, 200);
        ASSERT_EQ(prims_.size(), 2u * count);
        const Prim& shadow = prims_.front();
        const Prim& first = prims_[count];
        const Prim& last = prims_.back();
        const float drawn = last.x1 - first.x0;
        if (width > 180) EXPECT_NEAR(drawn, 180, 0.01) << count;
        else EXPECT_NEAR(drawn, width, 0.01) << count;
        EXPECT_NEAR(first.x0 + 320, 320 - drawn / 2, 0.01) << "centred on 320";
        EXPECT_FLOAT_EQ(shadow.x0, first.x0 + 2);
        EXPECT_FLOAT_EQ(shadow.y0, first.y0 + 2);
        EXPECT_EQ(std::vector<uint8_t>(shadow.colour, shadow.colour + 4), (std::vector<uint8_t>{0, 0, 64, 100}));
    }
}

TEST_F(TitleDrawTest, PicturesTakeTheirSizeOrTheSourceRectangleAndMissingOnesDrawNothing) {
    const uint8_t grey[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    EXPECT_EQ(title_draw_picture(3, prim_blend_word(0), grey, {10, 20, -1, -1}), 0);
    EXPECT_TRUE(prims_.empty());
    EXPECT_EQ(title_draw_picture(11, prim_blend_word(0), grey, {10, 20, -1, -1}), 1);
    EXPECT_EQ(title_draw_picture(11, prim_blend_word(0), grey, {10, 20, -1, 100}, {-5, 8, 40, -1}), 1);
    ASSERT_EQ(prims_.size(), 2u);
    const auto whole = prims_[0].as<GfxRectTex>();
    EXPECT_FLOAT_EQ(whole.x0, 10 - 320.0f);
    EXPECT_FLOAT_EQ(whole.x1 - whole.x0, 64);
    EXPECT_FLOAT_EQ(whole.y1 - whole.y0, 32);
    EXPECT_FLOAT_EQ(whole.z0, 633.0f);
    const auto part = prims_[1].as<GfxRectTex>();
    EXPECT_FLOAT_EQ(part.s0, 0.0f);  // a negative sx0 counts as 0
    EXPECT_FLOAT_EQ(part.s1, 40.0f / 64);
    EXPECT_FLOAT_EQ(part.t0, 8.0f / 32);
    EXPECT_FLOAT_EQ(part.t1, 1.0f);
    EXPECT_FLOAT_EQ(part.x1 - part.x0, 40);  // sx1 - sx0 after the replacements
    EXPECT_FLOAT_EQ(part.y1 - part.y0, 100);
}

TEST_F(TitleDrawTest, TheShineIsASecondLayerPlacedByScreenPositionLessItsScroll) {
    const uint8_t grey[4] = {128, 128, 128, 128};
    PrimRecorder rec;
    EXPECT_EQ(title_draw_picture_shine(11, 3, prim_blend_word(0), 0x1FF03FE0, grey, {64, 48, -1, -1}, 0.25f, 0), 0)
        << "a missing shine draws nothing";
    EXPECT_EQ(title_draw_picture_shine(11, 16, prim_blend_word(0), 0x1FF03FE0, grey, {64, 48, 320, -1}, 0.25f, 0.5f),
              1);
    ASSERT_EQ(prims_.size(), 1u);
    const std::vector<uint8_t>& b = prims_[0].bytes;
    ASSERT_EQ(b.size(), 0x5Cu);
    const auto word = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    const auto real = [&](size_t at) {
        float v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    EXPECT_EQ((word(0) >> 10) & 3, 1u) << "one extra layer";
    EXPECT_NE(word(0x44), 0u) << "the shine's texture";
    EXPECT_EQ(word(0x48), 0x1FF03FE0u);
    EXPECT_FLOAT_EQ(real(0x4C), 64.0f / 640 - 0.25f);
    EXPECT_FLOAT_EQ(real(0x50), 48.0f / 480 - 0.5f);
    EXPECT_FLOAT_EQ(real(0x54), 384.0f / 640 - 0.25f);
    EXPECT_FLOAT_EQ(real(0x58), 80.0f / 480 - 0.5f);
}

TEST_F(TitleDrawTest, TheCoverAndTheBlackQuadDrawFullScreenInTheirAlphas) {
    TitleState& t = title_state();
    t.cover = 128;
    t.backdrop_fade = 128;
    t.black = 48;
    {
        PrimRecorder rec;
        title_draw_hud();
        ASSERT_EQ(prims_.size(), 1u);
        EXPECT_EQ(prims_[0].colour[3], 48);
        EXPECT_FLOAT_EQ(prims_[0].x0, -320);
        EXPECT_FLOAT_EQ(prims_[0].y1, 240);
    }
    t.cover = 28;
    t.black = 0;
    PrimRecorder rec;
    title_draw_hud();
    ASSERT_EQ(prims_.size(), 1u);
    EXPECT_EQ(prims_[0].colour[3], 100) << "the cover draws 128 - cover";
}

}  // namespace

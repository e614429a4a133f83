// The menu's fonts: loaded on whole pixels with light hinting, their start-up and
// rebuild lines, text that follows a new scale at once through the library's global
// font scale, and a rebuild that waits for the mouse button's release.

// The overlays stacked over the game: each frame starts them 12 x scale from the
// top, and each one that draws puts the next 8 x scale below itself, so that the
// replay banner and the fast-forward indicator never cover each other.
#include "port/src/menu/menu_look.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_freetype.h"
#include "port/src/settings/settings.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"

namespace {

// The height whose window scale is the one the menu uses before a window exists.
constexpr float kNoWindowPoints = 960;

class MenuFonts : public ::testing::Test {
protected:
    const test_support::MenuContext context_{ImVec2(1280, 960)};
    static void frame(bool mouse_down) {
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, mouse_down);
        ImGui::NewFrame();
        menu::menu_style_apply_scale();
        ImGui::EndFrame();
    }
};

TEST_F(MenuFonts, LoadOnWholePixelsWithLightHintingAndSayWhatWasBuilt) {
    const std::string out = test_support::capture_stdout([] { menu::menu_fonts_build(kNoWindowPoints, 1); });
    EXPECT_NE(out.find("[menu] fonts built for scale 1.067, 1.00 pixels per point (body 22.0 px, an em of 16.9 px)\n"),
              std::string::npos)
        << out;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas->ConfigData.Size, menu::kFontRoleCount);
    for (const ImFontConfig& config : atlas->ConfigData) {
        EXPECT_TRUE(config.PixelSnapH) << config.Name;
        EXPECT_EQ(config.OversampleH, 1) << config.Name;
        EXPECT_EQ(config.OversampleV, 1) << config.Name;
        EXPECT_EQ(config.FontBuilderFlags, static_cast<unsigned>(ImGuiFreeTypeBuilderFlags_LightHinting)) << config.Name;
    }
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
}

// Where the ink of a glyph's lower third lies across its width in the atlas: 0 at its
// left edge, 1 at its right.
float lower_ink_centre(const ImFontGlyph& glyph) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    const int x0 = static_cast<int>(std::lround(glyph.U0 * width)), x1 = static_cast<int>(std::lround(glyph.U1 * width));
    const int y0 = static_cast<int>(std::lround(glyph.V0 * height)), y1 = static_cast<int>(std::lround(glyph.V1 * height));
    double ink = 0, moment = 0;
    for (int y = y1 - (y1 - y0) / 3; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ink += pixels[y * width + x];
            moment += pixels[y * width + x] * (x - x0 + 0.5);
        }
    return ink > 0 && x1 > x0 ? static_cast<float>(moment / ink / (x1 - x0)) : 0.5f;
}

// Every printable character of the text set has a glyph of its own in each text font,
// the title font's set too: none draws as the missing glyph. U+201B is U+2019 turned
// left to right, in the same box.
TEST_F(MenuFonts, EveryCharacterOfTheTextSetHasItsGlyph) {
    test_support::capture_stdout([] { menu::menu_fonts_build(kNoWindowPoints, 1); });
    ImGui::GetIO().Fonts->Build();
    std::vector<ImWchar> text_set;
    for (ImWchar c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c > 0x9F) text_set.push_back(c);
    for (ImWchar c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC,
                      0x2122})
        text_set.push_back(c);
    std::vector<ImWchar> title_set = {0xD7, 0x2013, 0x2014, 0x2026};
    for (ImWchar c = 0x20; c <= 0x7E; ++c) title_set.push_back(c);
    const struct {
        int32_t role;
        const std::vector<ImWchar>& set;
    } fonts[] = {{menu::kFontBody, text_set},
                 {menu::kFontBodyStrong, text_set},
                 {menu::kFontSmall, text_set},
                 {menu::kFontSmallStrong, text_set},
                 {menu::kFontTitle, title_set}};
    for (const auto& f : fonts) {
        const ImFont* font = menu::menu_font(f.role);
        ASSERT_NE(font, nullptr);
        for (const ImWchar c : f.set)
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "role " << f.role << " U+" << std::hex << c;
        if (&f.set != &text_set) continue;
        const ImFontGlyph* quote = font->FindGlyphNoFallback(0x2019);
        const ImFontGlyph* reversed = font->FindGlyphNoFallback(0x201B);
        ASSERT_TRUE(quote && reversed);
        EXPECT_EQ(reversed->AdvanceX, quote->AdvanceX);
        EXPECT_EQ(reversed->X1 - reversed->X0, quote->X1 - quote->X0);
        EXPECT_EQ(reversed->Y0, quote->Y0);
        EXPECT_NE(font->FindGlyphNoFallback(0xAD)->AdvanceX, 0) << "the soft hyphen draws as the hyphen";
        // Turned left to right: the quote's tail runs down to the left, the reversed one's
        // to the right, so the ink of the lower third sits well right of the quote's.
        EXPECT_GT(lower_ink_centre(*reversed) - lower_ink_centre(*quote), 0.1f) << "role " << f.role;
    }
}

TEST_F(MenuFonts, TextFollowsANewScaleAtOnceAndTheRebuildWaitsForTheRelease) {
    test_support::capture_stdout([] { menu::menu_fonts_build(kNoWindowPoints, 1); });
    ImGui::GetIO().Fonts->Build();
    frame(false);
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
    settings_set_float("menu.scale", 1.5f);
    frame(true);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.5f) << "the text keeps its old size";

    const ImFont* before = menu::menu_font(menu::kFontBody);
    std::string out = test_support::capture_stdout(menu::menu_fonts_check);  // the change is noted
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    out += test_support::capture_stdout(menu::menu_fonts_check);
    EXPECT_EQ(out.find("[menu] fonts rebuilt"), std::string::npos) << "rebuilt while the button is held";
    EXPECT_EQ(menu::menu_font(menu::kFontBody), before);

    frame(false);
    out = test_support::capture_stdout(menu::menu_fonts_check);
    EXPECT_NE(out.find("[menu] fonts rebuilt for scale 1.600, 1.00 pixels per point (body 33.0 px)\n"),
              std::string::npos)
        << out;
    ImGui::GetIO().Fonts->Build();
    frame(false);
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f) << "the rebuilt fonts carry the scale";
}

// A modal question dims the game behind it in black at 45 %, and selected text sits on
// the accent at 35 %, not on the library's own grey and blue.
TEST_F(MenuFonts, AModalDimsTheGameInBlackAndSelectionsTakeTheAccent) {
    test_support::capture_stdout([] { menu::menu_fonts_build(kNoWindowPoints, 1); });
    ImGui::GetIO().Fonts->Build();
    for (int frame = 0; frame < 30; ++frame) {
        ImGui::NewFrame();
        menu::menu_style_apply_scale();
        ImGui::Begin("##behind");
        ImGui::TextUnformatted("the game");
        ImGui::End();
        if (frame == 0) ImGui::OpenPopup("Reset controls?");
        if (ImGui::BeginPopupModal("Reset controls?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted("Every keyboard and gamepad binding goes back to its default.");
            ImGui::EndPopup();
        }
        ImGui::Render();
    }
    const ImU32 dim = IM_COL32(0, 0, 0, 115);
    int32_t dim_vertices = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (const ImDrawList* list : data->CmdLists)
        for (const ImDrawVert& v : list->VtxBuffer) dim_vertices += v.col == dim ? 1 : 0;
    EXPECT_GE(dim_vertices, 4) << "no black dim at 45 % behind the modal";

    const ImVec4 selected = ImGui::GetStyle().Colors[ImGuiCol_TextSelectedBg];
    const ImVec4 accent = menu::menu_colour_accent();
    EXPECT_EQ(selected.x, accent.x);
    EXPECT_EQ(selected.y, accent.y);
    EXPECT_EQ(selected.z, accent.z);
    EXPECT_FLOAT_EQ(selected.w, 0.35f);
}

TEST(MenuLook, OverlaysStackDownwardsFromTheTopOfEachFrame) {
    const test_support::MenuContext context;
    settings_set_float("menu.scale", 2.0f);
    for (int frame = 0; frame < 2; ++frame) {
        menu::menu_style_apply_scale();
        const float s = menu::menu_scale();
        const float banner = menu::menu_overlay_take(30);
        const float indicator = menu::menu_overlay_take(20);
        EXPECT_EQ(banner, std::round(12 * s)) << frame;
        EXPECT_EQ(indicator, std::round(banner + 30 + 8 * s)) << frame;
    }
}

}  // namespace

// What the menu draws over the game outside its window: where the toasts stand (the
// oldest in the bottom-right corner, each newer one above it, the whole stack lifted
// above the shader preparation box), when the fast-forward box shows, and the boxes of
// the shader preparation and of the card jumps, placed and coloured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/display/shader_message.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/card_jumps.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/settings/settings.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/run_program.h"

namespace {

class MenuOverlays : public ::testing::Test {
protected:
    static constexpr float kWidth = 1280, kHeight = 720;
    void SetUp() override {
        settings_clear();
        port_register_settings();
        menu_toasts_clear();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60;
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
        // Without the soft edge a filled box's vertices lie on its corners.
        ImGui::GetStyle().AntiAliasedFill = false;
        ImGui::GetStyle().AntiAliasedLines = false;
    }
    void TearDown() override {
        ff_reset();
        ImGui::DestroyContext();
        menu_toasts_clear();
        settings_clear();
    }
    static void draw(float shader_top) {
        ImGui::NewFrame();
        menu_draw_toasts(shader_top);
        ImGui::EndFrame();
    }
    // The foreground layer's vertices by colour: one rectangle per colour drawn.
    static std::map<ImU32, ImRect> foreground_by_colour() {
        std::map<ImU32, ImRect> out;
        for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
            auto [it, fresh] = out.try_emplace(v.col, ImRect(v.pos, v.pos));
            if (!fresh) it->second.Add(v.pos);
        }
        return out;
    }
    static ImRect toast_rect(int index) {
        char name[32];
        std::snprintf(name, sizeof name, "##toast%d", index);
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window ? window->Rect() : ImRect();
    }
};

TEST_F(MenuOverlays, TheOldestToastSitsInTheCornerAndNewerOnesStackAboveTheShaderBox) {
    struct Case {
        const char* name;
        float shader_top;
        float bottom;  // where the oldest toast's bottom edge lies, scale s units aside
    };
    const float s = menu::menu_scale();
    const Case cases[] = {
        {"no shader box", 0, std::round(kHeight - 8 * s)},
        {"under a shader box", 600, std::round(600 - 8 * s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_toasts_clear();
        test_support::capture_stdout([] {
            menu_toast("Saved");
            menu_notice("The memory card folder\nis missing", 10.0);
        });
        ASSERT_EQ(menu_toast_at(1)->expires_ns, 0u);
        for (int i = 0; i < 3; ++i) draw(c.shader_top);
        const ImRect oldest = toast_rect(0), newer = toast_rect(1);
        // The menu library puts a window on a whole pixel: a corner may fall short by less than one.
        EXPECT_NEAR(oldest.Max.x, std::round(kWidth - 8 * s), 1.0f);
        EXPECT_NEAR(oldest.Max.y, c.bottom, 1.0f);
        EXPECT_NEAR(newer.Max.x, oldest.Max.x, 1.0f);
        EXPECT_NEAR(newer.Max.y, oldest.Min.y - 8 * s, 1.0f) << "the newer toast stands 8 s above the older";
        EXPECT_GT(newer.GetHeight(), oldest.GetHeight()) << "the notice keeps its line break";
        EXPECT_NE(menu_toast_at(1)->expires_ns, 0u) << "a notice's clock starts when it is drawn";
    }
}

// A toast that names a saved file breaks its path only between folders, never in a
// name.
TEST_F(MenuOverlays, AToastBreaksAPathOnlyAfterAFolder) {
    const std::string text = "Screenshot saved: /home/player/.local/share/talvor_qz/screenshots/talvor_0001.png";
    test_support::capture_stdout([&] { menu_toast("%s", text.c_str()); });
    for (int i = 0; i < 3; ++i) draw(0);
    const ImGuiWindow* toast = ImGui::FindWindowByName("##toast0");
    ASSERT_NE(toast, nullptr);
    const std::vector<size_t> ends = test_support::drawn_line_ends(
        *toast->DrawList, ImGui::GetColorU32(ImGuiCol_Text), toast->Rect(), text);
    ASSERT_FALSE(ends.empty()) << "the toast should need two lines";
    for (size_t end : ends)
        EXPECT_TRUE(test_support::breaks_between_words_or_folders(text, end))
            << "a line ends in the middle of \"" << text.substr(end - 5, 10) << "\"";
}

// The box stands 12 s right of the menu's edge (the left edge with the menu closed),
// as wide as "Fast forward ×N" plus 14 s on each side.
TEST_F(MenuOverlays, TheFastForwardBoxShowsWhileFastForwardRunsWithItsIndicatorOn) {
    struct Case {
        const char* name;
        int running;
        int indicator;
        bool shown;
    };
    const Case cases[] = {
        {"running, indicator on", 1, 1, true},
        {"running, indicator off", 1, 0, false},
        {"stopped, indicator on", 0, 1, false},
    };
    const float s = menu::menu_scale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ff_force(c.running);
        ff_tick_kind(0);  // a game tick takes the forced state up
        settings_set_int("ff.indicator", c.indicator);
        ImGui::NewFrame();
        menu_draw_ff_indicator();
        const ImVector<ImDrawVert>& vertices = ImGui::GetForegroundDrawList()->VtxBuffer;
        ImVec2 low(FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : vertices) {
            low = ImVec2(std::min(low.x, v.pos.x), std::min(low.y, v.pos.y));
            high = ImVec2(std::max(high.x, v.pos.x), std::max(high.y, v.pos.y));
        }
        char text[32];
        std::snprintf(text, sizeof text, "Fast forward \xC3\x97%d", ff_speed());
        const float text_width =
            menu::menu_font(menu::kFontBodyStrong)
                ->CalcTextSizeA(menu::menu_font_size(menu::kFontBodyStrong), FLT_MAX, 0, text)
                .x;
        ImGui::EndFrame();
        EXPECT_EQ(!vertices.empty(), c.shown);
        if (!c.shown || vertices.empty()) continue;
        // The filled box's soft edge reaches a pixel past it.
        EXPECT_NEAR(low.x, std::round(menu::menu_window_right_edge() + 12 * s), 1.0f);
        EXPECT_NEAR(high.x - low.x, text_width + 2 * std::round(14 * s), 2.0f);
    }
}

// The shader box stands g = 8 s from the bottom-right corner, as wide as the text
// measured with all / all plus 3 d and the bar's f, and fades its box and text with the
// message; the bar, f wide and max(e, 2) high, stands d from the right, centred.
TEST_F(MenuOverlays, TheShaderBoxSitsInTheCornerWithItsBarFilledToTheCount) {
    struct Case {
        const char* name;
        ShaderMessageOutput state;
        bool drawn;
    };
    const Case cases[] = {
        {"counting", {1, 1.0f, 3, 40}, true},
        {"fading", {1, 0.5f, 40, 40}, true},
        {"nothing to count yet", {1, 1.0f, 0, 0}, true},
        {"faded out", {1, 0.0f, 3, 40}, false},
        {"not shown", {0, 1.0f, 3, 40}, false},
    };
    const float s = menu::menu_scale();
    const float g = std::round(8 * s), d = std::round(10 * s), e = std::round(4 * s), f = std::round(90 * s);
    const menu::MenuPalette& p = menu::menu_palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImGui::NewFrame();
        const float top = menu_draw_shader_box(c.state);
        const auto drawn = foreground_by_colour();
        char widest[64];
        std::snprintf(widest, sizeof widest, "Preparing shaders  %u / %u", c.state.total, c.state.total);
        const ImVec2 t = menu::menu_font(menu::kFontSmall)
                             ->CalcTextSizeA(menu::menu_font_size(menu::kFontSmall), FLT_MAX, 0, widest);
        const ImU32 box_colour = menu::menu_colour_faded(p.panel, 0.96f * c.state.alpha);
        const ImU32 text_colour = menu::menu_colour_faded(menu::menu_colour_text(), c.state.alpha);
        const ImU32 track_colour = menu::menu_colour_faded(p.frame_active, c.state.alpha);
        const ImU32 fill_colour = menu::menu_colour_faded(p.muted_text, c.state.alpha);
        ImGui::EndFrame();
        if (!c.drawn) {
            EXPECT_EQ(top, 0.0f);
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        const ImVec2 br(std::round(kWidth - g), std::round(kHeight - g));
        const ImVec2 tl(br.x - (t.x + 3 * d + f), br.y - (t.y + 2 * e));
        ASSERT_TRUE(drawn.count(box_colour));
        const ImRect box = drawn.at(box_colour);
        EXPECT_NEAR(box.Max.x, br.x, 0.5f);
        EXPECT_NEAR(box.Max.y, br.y, 0.5f);
        EXPECT_NEAR(box.Min.x, tl.x, 0.5f);
        EXPECT_NEAR(box.Min.y, tl.y, 0.5f);
        EXPECT_NEAR(top, tl.y, 0.5f) << "the toasts stack from the box's top";
        ASSERT_TRUE(drawn.count(text_colour));
        EXPECT_NEAR(drawn.at(text_colour).Min.x, tl.x + d, 2.0f) << "the text starts d inside the box";
        const float bar_h = std::max(e, 2.0f);
        ASSERT_TRUE(drawn.count(track_colour));
        const ImRect track = drawn.at(track_colour);
        EXPECT_NEAR(track.Min.x, br.x - d - f, 0.5f);
        EXPECT_NEAR(track.GetWidth(), f, 0.5f);
        EXPECT_NEAR(track.GetHeight(), bar_h, 0.5f);
        EXPECT_NEAR(track.GetCenter().y, box.GetCenter().y, 0.5f);
        const float fraction = c.state.total ? static_cast<float>(c.state.done) / c.state.total : 0.0f;
        if (fraction == 0) {
            EXPECT_FALSE(drawn.count(fill_colour)) << "an empty count fills nothing";
        } else {
            ASSERT_TRUE(drawn.count(fill_colour));
            EXPECT_NEAR(drawn.at(fill_colour).GetWidth(), std::max(f * fraction, bar_h), 0.5f);
        }
    }
}

// The prompt's box is centred on the game point (-164, -40), the position's box hangs
// left of and below (-37, -225); game points map through the window's pixels to the
// menu library's display, here half as large as the window.
TEST_F(MenuOverlays, TheCardJumpBoxesStandAtTheirGamePoints) {
    const float window_w = 2 * kWidth, window_h = 2 * kHeight;
    const auto display_point = [&](float gx, float gy) {
        float x = 0, y = 0;
        mouse_game_to_window(gx, gy, window_w, window_h, display_aspect_mode(), &x, &y);
        return ImVec2(x * kWidth / window_w, y * kHeight / window_h);
    };
    const float s = menu::menu_scale();
    const menu::MenuPalette& p = menu::menu_palette();
    const ImU32 box_colour = menu::menu_colour_faded(p.panel, 0.96f);
    const ImU32 text_colour = menu::menu_colour_u32(menu::menu_colour_text());
    const ImU32 border_colour = menu::menu_colour_u32(menu::menu_colour_accent());

    CardJumpsOverlay prompt{};
    prompt.show_prompt = 1;
    std::snprintf(prompt.text, sizeof prompt.text, "Go to No.: 12_");
    ImGui::NewFrame();
    menu_draw_card_jump_boxes(prompt, window_w, window_h);
    auto drawn = foreground_by_colour();
    ImVec2 t = menu::menu_font(menu::kFontTitle)
                   ->CalcTextSizeA(menu::menu_font_size(menu::kFontTitle), FLT_MAX, 0, prompt.text);
    ImGui::EndFrame();
    const ImVec2 centre = display_point(-164, -40);
    ASSERT_TRUE(drawn.count(box_colour));
    ImRect box = drawn.at(box_colour);
    EXPECT_NEAR(box.GetCenter().x, centre.x, 1.0f);
    EXPECT_NEAR(box.GetCenter().y, centre.y, 1.0f);
    EXPECT_NEAR(box.GetWidth(), t.x + 2 * std::round(16 * s), 0.5f);
    EXPECT_NEAR(box.GetHeight(), t.y + 2 * std::round(8 * s), 0.5f);
    ASSERT_TRUE(drawn.count(border_colour)) << "an accent border";
    EXPECT_TRUE(drawn.count(text_colour));

    CardJumpsOverlay position{};
    position.show_position = 1;
    position.position = 1234;
    position.total = 56789;
    ImGui::NewFrame();
    menu_draw_card_jump_boxes(position, window_w, window_h);
    drawn = foreground_by_colour();
    t = menu::menu_font(menu::kFontSmall)
            ->CalcTextSizeA(menu::menu_font_size(menu::kFontSmall), FLT_MAX, 0, "1,234 / 56,789");
    ImGui::EndFrame();
    const ImVec2 corner = display_point(-37, -225);
    ASSERT_TRUE(drawn.count(box_colour));
    box = drawn.at(box_colour);
    EXPECT_NEAR(box.Max.x, std::round(corner.x), 0.5f);
    EXPECT_NEAR(box.Min.y, std::round(corner.y), 0.5f);
    EXPECT_NEAR(box.GetWidth(), t.x + 2 * std::round(8 * s), 0.5f) << "the counts are written with commas";
    EXPECT_NEAR(box.GetHeight(), t.y + 2 * std::round(2 * s), 0.5f);
    EXPECT_FALSE(drawn.count(border_colour));

    ImGui::NewFrame();
    menu_draw_card_jump_boxes(position, 0, 0);
    EXPECT_TRUE(foreground_by_colour().empty()) << "no window size, no boxes";
    ImGui::EndFrame();
}

}  // namespace

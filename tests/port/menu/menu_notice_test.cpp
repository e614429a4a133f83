// What the menu draws over the game outside its window: where the toasts stand (the
// oldest in the bottom-right corner, each newer one above it, the whole stack lifted
// above the shader preparation box) and when the fast-forward box shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/settings/settings.h"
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

}  // namespace

// The menu's fonts across library contexts: each context the menu is set up in
// gets fonts of its own atlas, and a context it was not set up in gets the
// library's font, never one of a destroyed context.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

bool font_in_current_atlas(const ImFont* font) {
    return ImGui::GetIO().Fonts->Fonts.contains(const_cast<ImFont*>(font));
}

// One frame with the Help page in a window, as the menu draws it.
void draw_help_page_frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 960);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::Begin("##look_context_page");
    test_support::capture_stdout(menu::menu_page_help);
    ImGui::End();
    ImGui::EndFrame();
}

class MenuLookContexts : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
        settings_clear();
    }
};

TEST_F(MenuLookContexts, FontsFollowTheContextThatOwnsThem) {
    float first_title_size = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ImGui::CreateContext();
        test_support::capture_stdout([] { menu::menu_imgui_setup(nullptr); });
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
        draw_help_page_frame();
        for (int32_t role = 0; role < menu::kFontRoleCount; ++role)
            EXPECT_TRUE(font_in_current_atlas(menu::menu_font(role))) << "role " << role;
        EXPECT_GT(menu::menu_font_size(menu::kFontTitle), menu::menu_font_size(menu::kFontBody));
        if (round == 0) first_title_size = menu::menu_font_size(menu::kFontTitle);
        else EXPECT_EQ(menu::menu_font_size(menu::kFontTitle), first_title_size);
        ImGui::DestroyContext();
    }

    // A context that has only the library's own font.
    ImGui::CreateContext();
    ImGui::GetIO().Fonts->AddFontDefault();
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    ImGui::GetIO().DisplaySize = ImVec2(1280, 960);
    ImGui::NewFrame();
    EXPECT_EQ(menu::menu_font(menu::kFontTitle), ImGui::GetFont());
    EXPECT_EQ(menu::menu_font(menu::kFontBody), ImGui::GetFont());
    ImGui::EndFrame();
    draw_help_page_frame();
}

}  // namespace

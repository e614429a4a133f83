// The menu across library contexts: each context the menu is set up in gets fonts
// of its own atlas, a context it was not set up in gets the library's font, what
// the window remembers (the focused item of each tab) is found again in a new
// context, never looked up in a destroyed one, and the versus overlay's still
// picture is made again rather than drawn from a freed texture.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_versus_overlay.h"
#include "port/src/menu/menu_window.h"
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

// One frame of the menu window, with a key pressed in it when one is given.
void menu_window_frame(ImGuiKey key = ImGuiKey_None) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 960);
    io.DeltaTime = 1.0f / 60;
    if (key != ImGuiKey_None) io.AddKeyEvent(key, true);
    ImGui::NewFrame();
    menu::menu_style_apply_scale();
    test_support::capture_stdout(menu::menu_window);
    ImGui::EndFrame();
    if (key != ImGuiKey_None) io.AddKeyEvent(key, false);
}

// A context set up as the program sets up the menu's, its atlas built.
bool new_menu_context() {
    ImGui::CreateContext();
    test_support::capture_stdout([] { menu::menu_imgui_setup(nullptr); });
    return ImGui::GetIO().Fonts->Build();
}

// Textures as the platform layer hands them out: a new handle for each.
intptr_t g_context_textures_made = 0;
ImTextureID make_numbered_texture(uint32_t, uint32_t, const uint8_t*) {
    return reinterpret_cast<ImTextureID>(++g_context_textures_made);
}

class MenuContexts : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() != nullptr) {
            test_support::capture_stdout([] { menu::menu_set_open(false); });
            ImGui::DestroyContext();
        }
        menu::menu_window_reset();  // the pages' remembered items outlive the context
        settings_clear();
    }
    test_support::TempDir dir_;
};

TEST_F(MenuContexts, FontsFollowTheContextThatOwnsThem) {
    float first_title_size = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(new_menu_context());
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
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().Fonts->AddFontDefault();
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    ImGui::GetIO().DisplaySize = ImVec2(1280, 960);
    ImGui::NewFrame();
    EXPECT_EQ(menu::menu_font(menu::kFontTitle), ImGui::GetFont());
    EXPECT_EQ(menu::menu_font(menu::kFontBody), ImGui::GetFont());
    ImGui::EndFrame();
    draw_help_page_frame();
}

TEST_F(MenuContexts, TheFocusOfATabIsFoundAgainInANewContext) {
    ASSERT_TRUE(new_menu_context());
    test_support::capture_stdout([] { menu::menu_set_open(true); });
    for (int i = 0; i < 3; ++i) menu_window_frame();
    menu_window_frame(ImGuiKey_RightArrow);  // into the page, on its first item
    for (int i = 0; i < 3; ++i) menu_window_frame();
    menu_window_frame(ImGuiKey_DownArrow);
    for (int i = 0; i < 3; ++i) menu_window_frame();
    const ImGuiID kept = GImGui->NavId;
    ASSERT_NE(kept, 0u);
    const std::string kept_window = GImGui->NavWindow->Name;
    menu_window_frame(ImGuiKey_Escape);  // back to the tabs
    for (int i = 0; i < 3; ++i) menu_window_frame();
    ASSERT_NE(GImGui->NavId, kept);
    test_support::capture_stdout([] { menu::menu_set_open(false); });
    ImGui::DestroyContext();

    ASSERT_TRUE(new_menu_context());
    test_support::capture_stdout([] { menu::menu_set_open(true); });
    for (int i = 0; i < 3; ++i) menu_window_frame();
    menu_window_frame(ImGuiKey_RightArrow);  // back into the page, on the item it had
    for (int i = 0; i < 3; ++i) menu_window_frame();
    EXPECT_EQ(GImGui->NavId, kept);
    ASSERT_NE(GImGui->NavWindow, nullptr);
    EXPECT_EQ(GImGui->NavWindow->Name, kept_window);
}

TEST_F(MenuContexts, TheWaitingPictureIsMadeAgainInANewContext) {
    const uint8_t picture[2 * 2 * 4] = {};
    ASSERT_TRUE(new_menu_context());
    vso_set_wait_background(picture, 2, 2);
    const ImTextureID first = vso_wait_picture_texture(make_numbered_texture);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vso_wait_picture_texture(make_numbered_texture), first) << "no new picture, the same texture";
    ImGui::DestroyContext();

    ASSERT_TRUE(new_menu_context());
    EXPECT_EQ(vso_wait_picture_texture(make_numbered_texture), nullptr) << "the old texture went with its context";
    vso_set_wait_background(picture, 2, 2);
    const ImTextureID second = vso_wait_picture_texture(make_numbered_texture);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

}  // namespace

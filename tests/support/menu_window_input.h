#pragma once
// The menu window driven by keys and gamepad buttons as the program's event pump
// hands them to the menu library: the menu open on its first tab with the menu's own
// fonts and the program's settings, one frame at a time; all of it given back after
// each test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/run_program.h"

namespace test_support {

class MenuWindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Every case starts on the first tab with no search, whatever ran before.
        display_size() = kDisplaySize;
        menu::menu_state() = menu::MenuState{};
        menu::menu_window_reset();
        capture_stdout([] { menu::menu_set_search(""); });
        settings_clear();
        port_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        ImGui::CreateContext();
        capture_stdout([] { menu::menu_imgui_setup(nullptr); });
        ImGuiIO& io = ImGui::GetIO();
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        io.Fonts->Build();
        failures_ = talvor_imgui_check_failures();
        printed().clear();
        capture_stdout([] { menu::menu_set_open(true); });
        frames(3);
    }
    void TearDown() override {
        EXPECT_EQ(talvor_imgui_check_failures(), failures_) << "the menu library's checks failed";
        press(ImGuiKey_LeftShift);  // the keyboard is the last input again
        capture_stdout([] { menu::menu_set_open(false); });
        menu::menu_state() = menu::MenuState{};
        menu::menu_window_reset();
        menu::menu_set_search("");
        ImGui::DestroyContext();
        trace_set_developer_mode(0);
        settings_clear();
    }
    // The game window's size in the frames that follow (1280 x 960 in each case's start).
    static constexpr ImVec2 kDisplaySize = ImVec2(1280, 960);
    static ImVec2& display_size() {
        static ImVec2 size = kDisplaySize;
        return size;
    }
    static void frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = display_size();
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        menu::menu_style_apply_scale();
        printed() += capture_stdout([] {
            menu_capture_poll();  // as the menu's frame does, before the window
            menu::menu_window();
        });
        ImGui::EndFrame();
    }
    static std::string& printed() {
        static std::string text;
        return text;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A key pressed for one frame and released, with modifiers held around it; a
    // letter also brings its typed character, as the text input event does.
    static void press(ImGuiKey key, ImGuiKey mod = ImGuiKey_None, char typed = 0) {
        // The platform layer sends the modifiers as the library's modifier keys.
        ImGuiIO& io = ImGui::GetIO();
        if (mod != ImGuiKey_None) io.AddKeyEvent(mod, true);
        io.AddKeyEvent(key, true);
        if (typed) io.AddInputCharacter(static_cast<unsigned>(typed));
        frame();
        io.AddKeyEvent(key, false);
        if (mod != ImGuiKey_None) io.AddKeyEvent(mod, false);
        frame();
    }
    static ImGuiWindow* page_window() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string(w->Name).find("##content_") != std::string::npos) return w;
        return nullptr;
    }
    static bool search_field_edited() {
        return GImGui->ActiveId != 0 && GImGui->InputTextState.ID == GImGui->ActiveId;
    }
    static bool nav_in_page() {
        const ImGuiWindow* page = page_window();
        for (const ImGuiWindow* w = GImGui->NavWindow; w && page; w = w->ParentWindow)
            if (w == page) return GImGui->NavId != 0;
        return false;
    }
    static bool nav_in_sidebar() {
        return GImGui->NavWindow && std::string(GImGui->NavWindow->Name).find("##sidebar") != std::string::npos;
    }
    // Whether the navigation is on the item of id text, under these pushed integer ids,
    // in any of the menu's windows.
    static bool nav_on(const char* text, std::initializer_list<int> scopes = {}) {
        for (const ImGuiWindow* w : GImGui->Windows) {
            ImGuiID seed = w->ID;
            for (const int scope : scopes) seed = ImHashData(&scope, sizeof scope, seed);
            if (GImGui->NavId != 0 && GImGui->NavId == ImHashStr(text, 0, seed)) return true;
        }
        return false;
    }
    TempDir dir_;
    int failures_ = 0;
};

}  // namespace test_support

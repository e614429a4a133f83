#pragma once
// The menu library's context and the program's settings for one test that draws
// menu pages or overlays off screen, with the library's default font; both are
// gone again when it ends, and so are the characters of players' names it met.
#include "imgui.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/settings/settings.h"

namespace test_support {

class MenuContext {
public:
    explicit MenuContext(ImVec2 display = ImVec2(1280, 4000)) {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60;
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
    }
    ~MenuContext() {
        ImGui::DestroyContext();
        menu::menu_name_glyphs_reset();
        settings_clear();
    }
    MenuContext(const MenuContext&) = delete;
    MenuContext& operator=(const MenuContext&) = delete;
};

}  // namespace test_support

#pragma once
// A menu page laid out as the menu window lays it out on a display of a given size,
// at a menu size (the menu.scale setting): the menu laid out for a window of that
// size, the menu's own fonts built at the scale it gives, and the page's cards as
// wide as the window's page column. The page stands in a window as tall as it needs,
// so that no card is clipped away. The library's context, the window size, the
// settings and the characters of players' names it met are gone again when it ends.
#include <functional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace test_support {

class MenuPageLayout {
public:
    MenuPageLayout(float display_width, float display_height, float menu_size = 1)
        : width_(display_width) {
        settings_clear();
        port_register_settings();
        settings_set_float("menu.scale", menu_size);
        menu::menu_layout_window_set(display_width, display_height);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60;
        io.DisplaySize = ImVec2(display_width, kTallPx);
        capture_stdout([&] { menu::menu_fonts_build(display_height, 1); });
        io.Fonts->Build();
    }
    ~MenuPageLayout() {
        ImGui::DestroyContext();
        menu::menu_name_glyphs_reset();
        menu::menu_layout_window_set(0, 0);
        settings_clear();
    }
    MenuPageLayout(const MenuPageLayout&) = delete;
    MenuPageLayout& operator=(const MenuPageLayout&) = delete;

    // The page column's width (the cards' width) on this display.
    float content() const {
        return column_units_ > 0 ? column_units_ * menu::menu_scale() : menu::menu_layout(width_, menu::menu_scale()).content;
    }
    // A page column this many menu units wide instead of the window's: cards narrower
    // than any window gives, for what a page does where its text does not fit.
    void narrow_column(float units) { column_units_ = units; }

    // Frames of the page of this tab (a few, since the sliders of a card line up by
    // what the frame before drew); answers what they printed.
    std::string draw(int32_t tab, const std::function<void()>& page, int frames = 3) {
        std::string printed;
        for (int i = 0; i < frames; ++i) {
            ImGui::NewFrame();
            menu::menu_style_apply_scale();
            const menu::MenuLayout layout = menu::menu_layout(width_, menu::menu_scale());
            const float column = content();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(column + 0.8f * layout.margin, kTallPx));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("##page_layout", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PopStyleVar();
            page_ = ImGui::GetCurrentWindow();
            printed += capture_stdout([&] {
                menu::menu_page_begin(tab, column);
                page();
                menu::menu_page_end();
            });
            ImGui::End();
            ImGui::EndFrame();
        }
        return printed;
    }

    // The card under this heading (the first one of that heading), null when the last
    // frame drew none.
    ImGuiWindow* card(const char* heading) const {
        if (page_ == nullptr) return nullptr;
        int32_t count = 0;
        const ImGuiID id = ImHashData(&count, sizeof count, ImHashStr(heading, 0, page_->ID));
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->ParentWindow == page_ && w->ChildId == id && w->WasActive) return w;
        return nullptr;
    }

    // Every card the last frame drew, in drawing order.
    std::vector<ImGuiWindow*> cards() const {
        std::vector<ImGuiWindow*> found;
        for (ImGuiWindow* w : GImGui->Windows)
            if (page_ != nullptr && w->ParentWindow == page_ && w->WasActive) found.push_back(w);
        return found;
    }

private:
    static constexpr float kTallPx = 30000;
    float width_;
    float column_units_ = 0;
    ImGuiWindow* page_ = nullptr;
};

}  // namespace test_support

#include "port/src/menu/menu_notice.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"

namespace {

constexpr float kToastAlpha = 0.96f;

}  // namespace

void menu_draw_toasts(float shader_top) {
    uint64_t now = SDL_GetTicksNS();
    menu_toasts_expire(now);
    if (menu::menu_ui_hidden()) return;
    float s = menu::menu_scale();
    ImVec2 display = ImGui::GetIO().DisplaySize;
    ImVec2 anchor(std::round(display.x - 8 * s), std::round(display.y - 8 * s));
    if (shader_top > 0) anchor.y = std::min(anchor.y, std::round(shader_top - 8 * s));
    // A fixed wrap: wrapping at the window's edge, as the kit's text does, would narrow
    // a window sized to its text to one word a line. Past the open menu's edge + 8 s
    // (the window is the wrap plus its 16 s of right padding), never under 120 s.
    const float menu_edge = menu::menu_window_right_edge();
    float wrap = 0.4f * display.x;
    if (menu_edge > 0) wrap = std::max(std::min(wrap, anchor.x - menu_edge - 24 * s), 120 * s);
    for (int32_t i = 0; i < menu_toast_count(); ++i) {
        const MenuToast& t = *menu_toast_at(i);
        char name[32];
        std::snprintf(name, sizeof name, "##toast%d", i);
        ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, ImVec2(1, 1));
        ImGui::SetNextWindowBgAlpha(kToastAlpha);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, menu::menu_palette().panel);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10 * s);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16 * s, 10 * s));
        ImGui::Begin(name, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
        ImGui::PushTextWrapPos(wrap);
        menu::menu_text_wrapped(t.text.c_str(), t.paths);  // a saved file's path breaks between its folders
        ImGui::PopTextWrapPos();
        float height = ImGui::GetWindowHeight();
        ImGui::End();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
        anchor.y -= height + 8 * s;
    }
    menu_toasts_shown(now);
}

#include "port/src/menu/menu_notice.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"

namespace {

constexpr float kToastAlpha = 0.96f;

// The widest folder's or file's name in the toast's paths, in the current font: a
// line at least this wide keeps each of them whole.
float widest_name(const MenuToast& t) {
    float widest = 0;
    for (const TextSpan& p : t.paths) {
        const std::string_view path = std::string_view(t.text).substr(p.begin, p.end - p.begin);
        for (size_t begin = 0; begin < path.size();) {
            const size_t slash = path.find('/', begin);
            const size_t end = slash == std::string_view::npos ? path.size() : slash + 1;
            const std::string_view name = path.substr(begin, end - begin);
            widest = std::max(widest, ImGui::CalcTextSize(name.data(), name.data() + name.size()).x);
            begin = end;
        }
    }
    return widest;
}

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
        // Above the menu, which goes in front of every window when it takes the focus
        // (a toast shown while it was hidden would lie under it once it is back).
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        // Wider where a name would not fit, up to the screen's left margin (the window
        // is its left padding, the line and its right padding).
        const float padding = 16 * s;
        const float widest_wrap = anchor.x - 8 * s - padding;
        const float widest = std::min(padding + widest_name(t) + 1, widest_wrap);
        float toast_wrap = std::max(wrap, widest);
        // A toast taller than the room above its corner takes the window's width, then
        // a smaller font (never under the size-1 font): its end is read too.
        const float room = anchor.y - 8 * s - 2 * 10 * s;
        const auto text_height = [&](float font_scale, float line_wrap) {
            const float size = ImGui::GetFontSize() * font_scale;
            return size * static_cast<float>(
                              menu::menu_wrap_lines(ImGui::GetFont(), size, t.text, line_wrap - padding, t.paths).size());
        };
        if (text_height(1, toast_wrap) > room) toast_wrap = std::max(toast_wrap, widest_wrap);
        const float smallest = std::min(1.0f, 1.0f / s);
        float font_scale = 1;
        while (font_scale > smallest && text_height(font_scale, toast_wrap) > room)
            font_scale = std::max(smallest, font_scale - 0.05f);
        ImGui::SetWindowFontScale(font_scale);
        ImGui::PushTextWrapPos(toast_wrap);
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

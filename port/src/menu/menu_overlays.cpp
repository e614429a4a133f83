// The small boxes the menu draws over the game whether it is open or not: the
// fast-forward indicator and the shader preparation box.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "port/src/app/shader_message.h"
#include "port/src/frame/fast_forward.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"

namespace {

constexpr float kPanelAlpha = 0.96f;

}  // namespace

void menu_draw_ff_indicator() {
    if (!ff_is_active() || !settings_get_int("ff.indicator") || menu::menu_ui_hidden()) return;
    float s = menu::menu_scale();
    char text[48];
    std::snprintf(text, sizeof text, "Fast forward \xC3\x97%d", ff_speed());
    ImFont* font = menu::menu_font(menu::kFontBodyStrong);
    float size = menu::menu_font_size(menu::kFontBodyStrong);
    ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    ImVec2 pad(std::round(14 * s), std::round(8 * s));
    ImVec2 at(std::round(menu::menu_window_right_edge() + 12 * s), menu::menu_overlay_margin());
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const menu::MenuPalette& p = menu::menu_palette();
    list->AddRectFilled(at, ImVec2(at.x + t.x + 2 * pad.x, at.y + t.y + 2 * pad.y),
                        menu::menu_colour_faded(p.panel, kPanelAlpha), std::round(10 * s));
    list->AddText(font, size, ImVec2(at.x + pad.x, at.y + pad.y), menu::menu_colour_u32(p.text), text);
}

float menu_draw_shader_progress() {
    ShaderMessageOutput state{};
    shader_message_frame(&state);
    if (!state.show || state.alpha <= 0 || menu::menu_ui_hidden()) return 0;
    float s = menu::menu_scale();
    const menu::MenuPalette& p = menu::menu_palette();
    ImFont* font = menu::menu_font(menu::kFontSmall);
    float size = menu::menu_font_size(menu::kFontSmall);
    char text[64], widest[64];
    std::snprintf(text, sizeof text, "Preparing shaders  %u / %u", state.done, state.total);
    // Measured with all / all so the box keeps its width while it counts.
    std::snprintf(widest, sizeof widest, "Preparing shaders  %u / %u", state.total, state.total);
    ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, widest);
    float g = std::round(8 * s), d = std::round(10 * s), e = std::round(4 * s), f = std::round(90 * s);
    ImVec2 display = ImGui::GetIO().DisplaySize;
    ImVec2 br(std::round(display.x - g), std::round(display.y - g));
    ImVec2 tl(br.x - (t.x + 3 * d + f), br.y - (t.y + 2 * e));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(tl, br, menu::menu_colour_faded(p.panel, kPanelAlpha * state.alpha), d);
    list->AddText(font, size, ImVec2(tl.x + d, tl.y + e), menu::menu_colour_faded(p.text, state.alpha), text);
    float thickness = std::max(e, 2.0f);
    float bar_x = br.x - d - f, bar_y = tl.y + (br.y - tl.y - thickness) / 2;
    float fraction = state.total ? static_cast<float>(state.done) / state.total : 0.0f;
    list->AddRectFilled(ImVec2(bar_x, bar_y), ImVec2(bar_x + f, bar_y + thickness),
                        menu::menu_colour_faded(p.frame_active, state.alpha), thickness / 2);
    if (fraction > 0)
        list->AddRectFilled(ImVec2(bar_x, bar_y), ImVec2(bar_x + std::max(f * std::min(fraction, 1.0f), thickness),
                                                         bar_y + thickness),
                            menu::menu_colour_faded(p.muted_text, state.alpha), thickness / 2);
    return tl.y;
}

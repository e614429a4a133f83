// The small boxes the menu draws over the game whether it is open or not: the
// fast-forward indicator, the shader preparation box and the card-jump boxes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "platform/base/grouped_digits.h"
#include "port/src/display/shader_message.h"
#include "port/src/display/display.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/card_jumps.h"
#include "port/src/menu/menu_game_point.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"

namespace {

constexpr float kPanelAlpha = 0.96f;
// Points for menu_game_point, which turns them into window pixels. The prompt is centred on its
// point; the position box has its top right corner on its own.
constexpr float kPromptX = -164.0f, kPromptY = -40.0f;
constexpr float kPositionX = -37.0f, kPositionY = -225.0f;

}  // namespace

// The size starts at 0 x 0, for which menu_draw_card_jump_boxes draws nothing, so a size that was
// not filled in needs no check here.
void menu_draw_card_jump_overlay() {
    CardJumpsOverlay o{};
    card_jumps_overlay(&o);
    float w = 0, h = 0;
    mouse_get_window_size(&w, &h);
    menu_draw_card_jump_boxes(o, w, h);
}

// Takes the state and the size as arguments instead of asking for them, so it can draw any state
// at any size. The two boxes are independent of each other: either, both or none may be shown.
void menu_draw_card_jump_boxes(const CardJumpsOverlay& o, float window_w, float window_h) {
    if ((!o.show_prompt && !o.show_position) || menu::menu_ui_hidden()) return;
    if (window_w <= 0 || window_h <= 0) return;
    const float s = menu::menu_scale();
    const menu::MenuPalette& p = menu::menu_palette();
    const ImU32 text_colour = menu::menu_colour_u32(menu::menu_colour_text());
    ImDrawList* list = ImGui::GetForegroundDrawList();
    if (o.show_prompt) {
        const ImVec2 at = menu_game_point(kPromptX, kPromptY, window_w, window_h);
        ImFont* font = menu::menu_font(menu::kFontTitle);
        const float size = menu::menu_font_size(menu::kFontTitle);
        const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, o.text);
        const ImVec2 pad(std::round(16 * s), std::round(8 * s));
        // The corner is half the text and one padding away from the point. At scale 1, with the
        // point at x 400 and a text 100 wide, the left edge is 400 - 50 - 16 = 334 and the right
        // one 334 + 100 + 32 = 466, which leaves 400 in the middle.
        const ImVec2 tl(std::round(at.x - t.x / 2 - pad.x), std::round(at.y - t.y / 2 - pad.y));
        const ImVec2 br(tl.x + t.x + 2 * pad.x, tl.y + t.y + 2 * pad.y);
        list->AddRectFilled(tl, br, menu::menu_colour_faded(p.panel, kPanelAlpha), std::round(8 * s));
        // The outline scales with the menu but is never thinner than one pixel.
        list->AddRect(tl, br, menu::menu_colour_u32(menu::menu_colour_accent()), std::round(8 * s), 0,
                      std::max(1.5f * s, 1.0f));
        list->AddText(font, size, ImVec2(tl.x + pad.x, tl.y + pad.y), text_colour, o.text);
    }
    if (o.show_position) {
        const ImVec2 at = menu_game_point(kPositionX, kPositionY, window_w, window_h);
        // Two numbers of at most 15 characters, the three characters between them and the
        // terminator take 34 bytes, so 40 hold the whole line. Larger number buffers need a larger
        // text buffer too.
        char position[16], total[16], text[40];
        platform::grouped_digits(o.position, position, sizeof position);
        platform::grouped_digits(o.total, total, sizeof total);
        std::snprintf(text, sizeof text, "%s / %s", position, total);
        ImFont* font = menu::menu_font(menu::kFontSmall);
        const float size = menu::menu_font_size(menu::kFontSmall);
        const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, text);
        const ImVec2 pad(std::round(8 * s), std::round(2 * s));
        // The right edge is fixed and the left one is derived from it, so the box grows to the
        // left as the numbers get longer.
        const ImVec2 br(std::round(at.x), std::round(at.y) + t.y + 2 * pad.y);
        const ImVec2 tl(br.x - t.x - 2 * pad.x, std::round(at.y));
        list->AddRectFilled(tl, br, menu::menu_colour_faded(p.panel, kPanelAlpha), std::round(6 * s));
        list->AddText(font, size, ImVec2(tl.x + pad.x, tl.y + pad.y), text_colour, text);
    }
}

void menu_draw_ff_indicator() {
    if (!ff_is_active() || !settings_get_int("ff.indicator") || menu::menu_ui_hidden()) return;
    float s = menu::menu_scale();
    char text[48];
    // The two escaped bytes are the multiplication sign in UTF-8: at a speed of 4 the text ends in
    // that sign and a 4.
    std::snprintf(text, sizeof text, "Fast forward \xC3\x97%d", ff_speed());
    ImFont* font = menu::menu_font(menu::kFontBodyStrong);
    float size = menu::menu_font_size(menu::kFontBodyStrong);
    ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    ImVec2 pad(std::round(14 * s), std::round(8 * s));
    // The height is taken from menu_overlay_take only after the early return above, so an
    // indicator that is not drawn asks for no room. Its left edge follows the right edge of the
    // menu window.
    ImVec2 at(std::round(menu::menu_window_right_edge() + 12 * s), menu::menu_overlay_take(t.y + 2 * pad.y));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const menu::MenuPalette& p = menu::menu_palette();
    list->AddRectFilled(at, ImVec2(at.x + t.x + 2 * pad.x, at.y + t.y + 2 * pad.y),
                        menu::menu_colour_faded(p.panel, kPanelAlpha), std::round(10 * s));
    list->AddText(font, size, ImVec2(at.x + pad.x, at.y + pad.y), menu::menu_colour_u32(menu::menu_colour_text()),
                  text);
}

float menu_draw_shader_progress() {
    ShaderMessageOutput state{};
    shader_message_frame(&state);
    return menu_draw_shader_box(state);
}

// The top it returns is what menu_draw_toasts takes as shader_top to stack above the box. The 0 of
// the early return stands for no box, so the toasts then start from the screen's corner.
float menu_draw_shader_box(const ShaderMessageOutput& state) {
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
    // From the left the box holds a padding, the text, a padding, the bar and a padding, hence
    // three times d plus f. At scale 1 a text 150 wide gives 150 + 30 + 90 = 270.
    ImVec2 tl(br.x - (t.x + 3 * d + f), br.y - (t.y + 2 * e));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The message's own alpha multiplies the panel's, and the text and the bar get it as well, so
    // that the whole box fades together.
    list->AddRectFilled(tl, br, menu::menu_colour_faded(p.panel, kPanelAlpha * state.alpha), d);
    list->AddText(font, size, ImVec2(tl.x + d, tl.y + e), menu::menu_colour_faded(menu::menu_colour_text(), state.alpha),
                  text);
    const float thickness = std::max(e, 2.0f);
    // A total of 0 gives an empty bar instead of a division by zero; 3 of 12 gives 0.25.
    const float fraction = state.total ? static_cast<float>(state.done) / state.total : 0.0f;
    // The bar ends one padding before the right edge and is centred in the height: in a box 24
    // high, a bar 4 thick starts 10 below the top.
    menu::menu_draw_progress(list, ImVec2(br.x - d - f, tl.y + (br.y - tl.y - thickness) / 2), f, fraction,
                             state.alpha);
    return tl.y;
}

// The kit's drawing on a draw list, for overlays drawn outside the menu window:
// icons, text by font role, wrapped text blocks, key hints and progress bars.
// Main thread only, inside the menu library's frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"

namespace menu {
namespace {

// Draws straight onto a caller's draw list at absolute positions, so no layout cursor is moved.
// Sizes given in units are multiplied by the menu scale, while text is measured with its role's
// font at that role's size. Icons and key hints go through the same measuring and drawing helpers,
// and text blocks are first split into lines. Scale, fonts and palette are looked up on each call
// and nothing is kept here between calls.
float s() { return menu_scale(); }

// On whole pixels of the display, so that glyphs stay sharp at any density.
ImVec2 snapped(ImVec2 at) {
    // At a density of 2, a y of 10.3 becomes 20.6, rounds to 21 and gives 10.5, which is a whole
    // display pixel. A density of zero or less counts as 1, which avoids dividing by zero.
    const float scale = ImGui::GetIO().DisplayFramebufferScale.y;
    const float d = scale > 0 ? scale : 1.0f;
    return ImVec2(std::round(at.x * d) / d, std::round(at.y * d) / d);
}

}  // namespace

float menu_icon_size(bool small) { return menu_font_size(small ? kFontSmallIcons : kFontIcons); }

void menu_draw_icon(ImDrawList* list, int32_t icon, ImVec2 centre, ImU32 colour, bool small) {
    const char* glyph = menu_icon_text(icon);
    if (*glyph == '\0') return;
    const int32_t role = small ? kFontSmallIcons : kFontIcons;
    const ImVec2 size = menu_text_size(role, glyph, -1);
    menu_draw_text(list, role, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), colour, glyph);
}

ImVec2 menu_text_size(int32_t role, const char* text, float wrap_width) {
    // A wrap width of zero or less measures without wrapping; only line breaks in the text start a
    // new line.
    return menu_font(role)->CalcTextSizeA(menu_font_size(role), FLT_MAX, wrap_width, text);
}

void menu_draw_text(ImDrawList* list, int32_t role, ImVec2 at, ImU32 colour, const char* text) {
    list->AddText(menu_font(role), menu_font_size(role), snapped(at), colour, text);
}

std::vector<TextLine> menu_wrap_lines(ImFont* font, float size, std::string_view text, float width,
                                      const std::vector<TextSpan>& paths) {
    return text_wrap_lines(
        text, width,
        [font, size](std::string_view piece) {
            // A piece is a slice of the text with no terminator of its own, so its end must be
            // passed.
            return font->CalcTextSizeA(size, FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x;
        },
        paths);
}

float menu_draw_text_lines(ImDrawList* list, int32_t role, float x, float y, float wrap_width, float alignment,
                           ImU32 colour, const char* text) {
    ImFont* font = menu_font(role);
    const float size = menu_font_size(role);
    const std::vector<TextLine> lines = menu_wrap_lines(font, size, text, wrap_width);
    // A null list skips only the drawing; the height below comes from the line count either way.
    for (size_t i = 0; list != nullptr && i < lines.size(); ++i) {
        const char* begin = text + lines[i].begin;
        const char* end = text + lines[i].end;
        // An empty line draws nothing but still takes up its height, since y follows the index.
        if (begin == end) continue;
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0, begin, end).x;
        list->AddText(font, size, ImVec2(std::round(x - width * alignment), std::round(y + static_cast<float>(i) * size)),
                      colour, begin, end);
    }
    return static_cast<float>(lines.size()) * size;
}

float menu_draw_key_hint(ImDrawList* list, float x, float centre_y, const char* key, const char* action) {
    const float cap_h = 4 * s() + menu_font_size(kFontSmallStrong);
    const float key_w = menu_text_size(kFontSmallStrong, key, -1).x;
    // Never narrower than high, so a one-letter key still gets a round cap.
    const float cap_w = std::max(key_w + 10 * s(), cap_h);
    const ImVec2 action_size = menu_text_size(kFontSmall, action, -1);
    if (list != nullptr) {
        const MenuPalette& p = menu_palette();
        const ImVec2 top(x, centre_y - cap_h / 2);
        list->AddRectFilled(snapped(top), snapped(ImVec2(x + cap_w, top.y + cap_h)), menu_colour_u32(p.frame_active),
                            cap_h / 2);
        menu_draw_text(list, kFontSmallStrong, ImVec2(x + (cap_w - key_w) / 2, top.y + 2 * s()),
                       menu_colour_u32(menu_colour_text()), key);
        menu_draw_text(list, kFontSmall, ImVec2(x + cap_w + 5 * s(), centre_y - action_size.y / 2),
                       menu_colour_u32(p.muted_text), action);
    }
    // The 5 units are the gap drawn between cap and action; both places must agree or measured
    // hints will not match drawn ones.
    return 5 * s() + cap_w + action_size.x;
}

void menu_draw_progress(ImDrawList* list, ImVec2 at, float width, float fraction, float alpha) {
    const MenuPalette& p = menu_palette();
    const float t = std::max(std::round(4 * s()), 2.0f);
    list->AddRectFilled(at, ImVec2(at.x + width, at.y + t), menu_colour_faded(p.frame_active, alpha), t / 2);
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    // Zero leaves the track empty. Any other fraction fills at least the bar's thickness, so the
    // rounded ends keep their shape: 0.01 of 100 with thickness 4 draws 4, not 1.
    if (f > 0)
        list->AddRectFilled(at, ImVec2(at.x + std::max(width * f, t), at.y + t), menu_colour_faded(p.muted_text, alpha),
                            t / 2);
}

}  // namespace menu

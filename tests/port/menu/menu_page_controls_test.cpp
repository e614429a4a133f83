// The Controls page as it is drawn: a running capture's button reads as one in every
// state of the pointer, and a binding too long for its button ends in an ellipsis.
#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "platform/input/gamepad.h"
#include "port/src/input/input.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/input_settings.h"
#include "tests/support/menu_context.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_input.h"

namespace {

constexpr ImVec2 kPageSize(700, 4000);

void page_frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(kPageSize);
    ImGui::Begin("##controls", nullptr, ImGuiWindowFlags_NoDecoration);
    test_support::capture_stdout(menu::menu_page_controls);
    ImGui::End();
    ImGui::EndFrame();
}

// The box of the vertices of one colour over every window drawn this frame.
ImRect colour_box(ImU32 colour) {
    ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == colour) box.Add(v.pos);
    return box;
}

// The colours of what lies inside a box (the button's fill under its text).
std::vector<ImU32> colours_within(const ImRect& box) {
    std::vector<ImU32> found;
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (box.Contains(v.pos) && std::find(found.begin(), found.end(), v.col) == found.end())
                    found.push_back(v.col);
    return found;
}

TEST(MenuPageControls, ARunningCaptureIsAccentWithDeepTextWhetherIdleHoveredOrHeld) {
    test_support::MenuContext context;
    const menu::MenuPalette& p = menu::menu_palette();
    const ImU32 deep = menu::menu_colour_u32(p.deep_accent);
    const ImU32 accent_fill = menu::menu_colour_u32(menu::menu_colour_accent());
    test_support::capture_stdout([] { menu_capture_start(menu::kCaptureMenuKey, true); });
    page_frame();
    const ImRect text = colour_box(deep);
    ASSERT_LT(text.Min.x, text.Max.x) << "no \"Press a key…\" in the deep accent";
    const float em = ImGui::GetFontSize();
    // The button is 9 ems wide around its centred text and a frame high: its fill's
    // corners lie within a couple of pixels of that box.
    const ImVec2 centre = text.GetCenter();
    const float half_w = 4.5f * em + 2, half_h = ImGui::GetFrameHeight() / 2 + 2;
    const ImRect button(ImVec2(centre.x - half_w, centre.y - half_h), ImVec2(centre.x + half_w, centre.y + half_h));

    ImGuiIO& io = ImGui::GetIO();
    const struct {
        const char* state;
        ImVec2 mouse;
        bool down;
    } states[] = {
        {"idle", ImVec2(-100, -100), false},
        {"hovered", centre, false},
        {"held", centre, true},
    };
    for (const auto& st : states) {
        io.AddMousePosEvent(st.mouse.x, st.mouse.y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, st.down);
        page_frame();
        page_frame();
        ASSERT_TRUE(menu_capture_active()) << st.state;
        bool filled = false;
        for (ImU32 c : colours_within(button)) {
            if ((c & IM_COL32_A_MASK) == 0) continue;  // an edge's smoothing
            const bool accent = c == accent_fill;
            filled = filled || accent;
            EXPECT_TRUE(accent || c == deep) << st.state << ": the button has colour " << std::hex << c;
        }
        EXPECT_TRUE(filled) << st.state << ": the button is not filled with the accent ";
    }
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    menu_capture_cancel();
}

// What a button shows: its characters (blanks draw nothing), whether an ellipsis ends
// them, and the right end of its last glyph.
struct ButtonText {
    std::string shown;
    bool ellipsis = false;
    float right = -FLT_MAX;
};

struct CornerOrder {
    bool operator()(const std::pair<ImVec2, ImVec2>& a, const std::pair<ImVec2, ImVec2>& b) const {
        const auto key = [](const std::pair<ImVec2, ImVec2>& c) {
            return std::make_tuple(c.first.x, c.first.y, c.second.x, c.second.y);
        };
        return key(a) < key(b);
    }
};

ButtonText button_text(const ImDrawList& list, ImU32 colour, const ImRect& button) {
    // By both corners in the atlas: glyphs of two fonts may begin at one corner.
    std::map<std::pair<ImVec2, ImVec2>, ImWchar, CornerOrder> by_corner;
    std::vector<ImWchar> ellipses;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible)
                by_corner.emplace(std::make_pair(ImVec2(g.U0, g.V0), ImVec2(g.U1, g.V1)),
                                  static_cast<ImWchar>(g.Codepoint));
        ellipses.push_back(font->EllipsisChar);
    }
    ButtonText text;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
        if (v[i].col != colour || v[i + 1].col != colour || v[i + 2].col != colour || v[i + 3].col != colour) continue;
        const ImVec2 middle((v[i].pos.x + v[i + 2].pos.x) / 2, (v[i].pos.y + v[i + 2].pos.y) / 2);
        const auto glyph = by_corner.find(std::make_pair(v[i].uv, v[i + 2].uv));
        if (!button.Contains(middle) || glyph == by_corner.end()) continue;
        const bool dots = std::find(ellipses.begin(), ellipses.end(), glyph->second) != ellipses.end();
        text.ellipsis = text.ellipsis || dots;
        if (!dots && glyph->second < 128) text.shown += static_cast<char>(glyph->second);
        text.right = std::max({text.right, v[i].pos.x, v[i + 2].pos.x});
        i += 3;
    }
    return text;
}

// The boxes of a button colour's fills in a draw list: each fill is one run of
// vertices of that colour (its edge's smoothing too, at no alpha).
std::vector<ImRect> fills(const ImDrawList& list, ImU32 colour) {
    std::vector<ImRect> found;
    bool in_run = false;
    for (const ImDrawVert& v : list.VtxBuffer) {
        const bool of_colour = (v.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK);
        if (of_colour && !in_run) found.emplace_back(v.pos, v.pos);
        if (of_colour) found.back().Add(v.pos);
        in_run = of_colour;
    }
    for (ImRect& box : found) box.Expand(-0.5f);  // the smoothing's half pixel
    return found;
}

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// A player opens the page to change a key: the Bindings are the card right after the
// menu key's, before fast forward, the mouse and the card jumps, on a small and a large
// display alike.
TEST(MenuPageControls, TheBindingsComeRightAfterTheMenuKey) {
    for (const ImVec2 display : {ImVec2(640, 480), ImVec2(1280, 960)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(display.x)));
        test_support::MenuPageLayout layout(display.x, display.y);
        layout.draw(menu::kTabControls, menu::menu_page_controls);
        const std::vector<ImGuiWindow*> cards = layout.cards();
        ASSERT_GE(cards.size(), 3u);
        EXPECT_EQ(cards[0], layout.card("Menu key"));
        EXPECT_EQ(cards[1], layout.card("Bindings"));
        EXPECT_EQ(cards[2], layout.card("Fast forward (hold)"));
    }
}

// With a gamepad connected each binding shows the controller's own button and that it
// is the default ("Right stick up  (Default)"): on the narrowest page, at the largest
// menu size, a binding too long for its button is cut with an ellipsis at the button's
// padding, not inside a letter at its edge.
TEST(MenuPageControls, ABindingTooLongForItsButtonEndsInAnEllipsis) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    test_support::TempDir folder;
    platform::gamepad::set_user_folder(folder.path());
    {
        test_support::MenuPageLayout layout(640, 480, 2.5f);
        test_support::VirtualPad pad;
        ASSERT_TRUE(pad.attached()) << SDL_GetError();
        test_support::pump_input();
        pad.set_port(0);
        input_refresh_bindings();
        std::vector<std::string> bindings;
        for (int slot = 0; slot < kInputSlotCount; ++slot) {
            char text[96];
            menu::menu_pad_binding_text(slot, text, sizeof text);
            bindings.push_back(without_blanks(text));
        }
        ASSERT_NE(bindings[kInputSlotCount - 1].find("(Default)"), std::string::npos)
            << "the pad's defaults are not shown as such: " << bindings[kInputSlotCount - 1];
        layout.draw(menu::kTabControls, menu::menu_page_controls);
        const ImGuiWindow* card = layout.card("Bindings");
        ASSERT_NE(card, nullptr);
        const float padding = ImGui::GetStyle().FramePadding.x;
        const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
        // The gamepad's buttons stand right of the keyboard's, one a slot, top to bottom.
        std::vector<ImRect> buttons = fills(*card->DrawList, ImGui::GetColorU32(ImGuiCol_Button));
        ASSERT_FALSE(buttons.empty());
        float pad_column = -FLT_MAX;
        for (const ImRect& b : buttons) pad_column = std::max(pad_column, b.Min.x);
        std::erase_if(buttons, [&](const ImRect& b) { return b.Min.x < pad_column - 1; });
        ASSERT_EQ(buttons.size(), size_t{kInputSlotCount});
        std::sort(buttons.begin(), buttons.end(), [](const ImRect& a, const ImRect& b) { return a.Min.y < b.Min.y; });
        int cut = 0;
        for (int slot = 0; slot < kInputSlotCount; ++slot) {
            const std::string& binding = bindings[slot];
            SCOPED_TRACE(binding);
            const ImRect& button = buttons[slot];
            const ButtonText text = button_text(*card->DrawList, ink, button);
            EXPECT_LE(text.right, button.Max.x - padding + 1) << "the text runs into the button's edge";
            if (text.shown == binding) continue;
            ++cut;
            EXPECT_TRUE(text.ellipsis) << "cut to \"" << text.shown << "\" without an ellipsis";
            EXPECT_EQ(binding.compare(0, text.shown.size(), text.shown), 0) << "shows \"" << text.shown << "\"";
        }
        EXPECT_GT(cut, 0) << "no binding was too long for its button: the case tests little";
        // Under the pointer, a cut binding is read whole in the help line.
        for (int slot = 0; slot < kInputSlotCount; ++slot) {
            const ImVec2 centre = buttons[slot].GetCenter();
            if (button_text(*card->DrawList, ink, buttons[slot]).shown == bindings[slot]) continue;
            ImGui::GetIO().AddMousePosEvent(centre.x, centre.y);
            layout.draw(menu::kTabControls, menu::menu_page_controls);
            const std::string help = without_blanks(menu::menu_help_line_take());
            EXPECT_EQ(help.rfind(bindings[slot] + ".Click,", 0), 0u) << help;
            break;
        }
        pad.detach();
        test_support::pump_input();
        input_refresh_bindings();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

}  // namespace

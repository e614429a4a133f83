// The Controls page as it is drawn: a running capture's button reads as one in every
// state of the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"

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

}  // namespace

// The rows of a page in the menu window as the pointer and the keys meet them: a row
// shows its help wherever it lights, the page keeps its place as the help comes and
// goes and the help never covers the row it is for, a right-click anywhere on a
// setting's row offers its reset, and the ring of a focused button scrolled out of the
// page's view is not drawn outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_window_input.h"
#include "tests/support/run_program.h"

namespace {

class MenuRowsInTheWindow : public test_support::MenuWindowInput {
protected:
    void TearDown() override {
        ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        frames(2);
        MenuWindowInput::TearDown();
    }
    // Frames with the pointer at a point, as a moved mouse leaves the keys' cursor.
    static void point_at(ImVec2 at, int n = 3) {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        for (int i = 0; i < n; ++i) {
            GImGui->NavDisableHighlight = true;
            frame();
        }
    }
    static void click(ImGuiMouseButton button) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMouseButtonEvent(button, true);
        frame();
        io.AddMouseButtonEvent(button, false);
        frames(2);
    }
    // The box of the row the pointer lights (its faint fill), empty when none lights.
    static ImRect lit_row() {
        ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active)
                for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                    if (v.col == IM_COL32(255, 255, 255, 9)) box.Add(v.pos);
        return box;
    }
    // The first row that lights under the pointer over the labels, down from the page's top.
    static ImRect first_lit_row() {
        const ImRect page = page_window()->Rect();
        for (float y = page.Min.y + 4; y < page.Max.y; y += 4) {
            point_at(ImVec2(page.Min.x + 24, y), 2);
            const ImRect row = lit_row();
            if (row.Min.x < row.Max.x) return row;
        }
        return ImRect();
    }
    // The help line's text (its blanks left out) as the footer drew it under the page,
    // in the room it took from a page of this height without help; none without room.
    static std::string help_shown(float bare_height) {
        const ImGuiWindow* menu = ImGui::FindWindowByName("##settings_menu");
        const ImGuiWindow* page = page_window();
        const float bottom = page->Pos.y + page->Size.y;
        const ImRect band(page->Pos.x, bottom, page->Pos.x + page->Size.x, page->Pos.y + bare_height);
        std::string text;
        for (const std::string& line : test_support::drawn_lines(
                 *menu->DrawList, menu::menu_colour_u32(menu::menu_palette().muted_text), band))
            text += line;
        return text;
    }
    // Frames enough for a label's hover to show its help.
    static constexpr int kHoverFrames = 15;
};

// The points of a lit row that are neither its label nor its control.
struct RowPoint {
    const char* what;
    ImVec2 (*at)(const ImRect& row);
};

const RowPoint kOffTheLabelAndControl[] = {
    {"left of its label", [](const ImRect& r) { return ImVec2(r.Min.x + 3, r.GetCenter().y); }},
    {"under its label", [](const ImRect& r) { return ImVec2(r.Min.x + 24, r.Max.y - 3); }},
    {"right of its control", [](const ImRect& r) { return ImVec2(r.Max.x - 3, r.GetCenter().y); }},
};

// Wherever a row lights, its help shows; as the pointer goes down the page, over rows,
// the gaps between cards and rows without help, the page neither grows back nor moves.
TEST_F(MenuRowsInTheWindow, ARowShowsItsHelpWhereverItLightsAndThePageHoldsStill) {
    display_size() = ImVec2(1280, 720);  // a page that scrolls
    point_at(ImVec2(1270, 10));          // over the game beside the panel
    const float bare = page_window()->Size.y;
    const ImRect row = first_lit_row();
    ASSERT_LT(row.Min.x, row.Max.x) << "no row lights under the pointer";
    point_at(ImVec2(row.Min.x + 24, row.GetCenter().y), kHoverFrames);  // over its label
    const std::string help = help_shown(bare);
    ASSERT_FALSE(help.empty()) << "the row shows no help over its label";
    for (const RowPoint& p : kOffTheLabelAndControl) {
        SCOPED_TRACE(p.what);
        point_at(ImVec2(1270, 10));
        point_at(p.at(row), kHoverFrames);
        ASSERT_EQ(lit_row().Min.y, row.Min.y) << "the row does not light there";
        EXPECT_EQ(help_shown(bare), help);
    }

    // The page at its end, where a page that grows would scroll its rows down.
    menu::menu_state().scroll_request = 100000;
    point_at(ImVec2(1270, 10));
    point_at(row.GetCenter());
    const ImGuiWindow* page = page_window();
    ASSERT_GT(page->Scroll.y, 0) << "the page does not scroll";
    const float scroll = page->Scroll.y;
    float height = page->Size.y;
    for (float y = page->Pos.y + 2; y < page->Pos.y + page->Size.y; y += 5) {
        point_at(ImVec2(row.Min.x + 24, y), 2);
        ASSERT_LE(page->Size.y, height) << "the page grew back under the pointer at y " << y;
        ASSERT_EQ(page->Scroll.y, scroll) << "the rows moved under the pointer at y " << y;
        height = page->Size.y;
    }
}

// A row at the bottom of the view stays under the pointer that comes onto it: its help
// takes no room from the page that would cover it, so a click there still reaches it.
TEST_F(MenuRowsInTheWindow, ARowAtTheBottomOfTheViewIsNotCoveredByItsOwnHelp) {
    display_size() = ImVec2(1280, 720);  // a page that scrolls
    const ImVec2 away(1270, 10);         // over the game beside the panel
    point_at(away, 8);
    const ImRect view = page_window()->InnerClipRect;
    // The lowest point of the view where a row lights as the pointer arrives.
    ImVec2 at(view.Min.x + 24, view.Max.y - 4);
    for (; at.y > view.GetCenter().y; at.y -= 4) {
        point_at(away);
        point_at(at, 1);
        const ImRect row = lit_row();
        if (row.Min.x < row.Max.x && row.Min.y <= at.y && at.y <= row.Max.y) break;
    }
    ASSERT_GT(at.y, view.GetCenter().y) << "no row lights in the lower half of the view";
    point_at(away);
    point_at(at, kHoverFrames);
    const ImRect row = lit_row();
    EXPECT_TRUE(row.Min.x < row.Max.x && row.Min.y <= at.y && at.y <= row.Max.y)
        << "the row at y " << at.y << " went under the help line";
    EXPECT_GT(page_window()->InnerClipRect.Max.y, at.y) << "the pointer is on the help line, off the page";
}

// The keys' focused row shows its whole help wherever the pointer rests: a pointer left
// low on the page is not what the help line is for, and takes none of its room.
TEST_F(MenuRowsInTheWindow, TheFocusedRowShowsItsWholeHelpWithThePointerRestingLowOnThePage) {
    display_size() = ImVec2(1280, 720);  // a page that scrolls
    const ImVec2 away(1270, 10);         // over the game beside the panel
    point_at(away, 8);
    const float bare = page_window()->Size.y;
    const ImRect view = page_window()->InnerClipRect;
    press(ImGuiKey_RightArrow);  // into the page, on its first row
    frames(kHoverFrames);
    ASSERT_TRUE(nav_in_page());
    const std::string whole = help_shown(bare);
    ASSERT_FALSE(whole.empty()) << "the first row shows no help";
    const ImVec2 resting[] = {{view.Min.x + 24, view.Max.y - 4}, {view.Min.x + 24, view.GetCenter().y}};
    for (const ImVec2& at : resting) {
        SCOPED_TRACE("the pointer resting at y " + std::to_string(at.y));
        point_at(away);
        point_at(at, kHoverFrames);
        press(ImGuiKey_DownArrow);  // the keys take the focus back with the pointer still
        press(ImGuiKey_UpArrow);
        frames(kHoverFrames);
        ASSERT_FALSE(GImGui->NavDisableHighlight);
        EXPECT_EQ(help_shown(bare), whole);
    }
}

// On every page, each row that lights shows one help wherever the pointer is on it:
// over its label, over its control and left of its label, where neither is.
TEST_F(MenuRowsInTheWindow, OnEveryPageARowShowsOneHelpOverItsLabelItsControlAndBesideThem) {
    trace_set_developer_mode(1);  // its page too
    display_size() = ImVec2(1920, 1080);
    const ImVec2 away(1910, 10);  // over the game beside the panel
    int32_t tabs[menu::kTabCount];
    const int32_t count = menu::menu_visible_tabs(tabs);
    int checked = 0;
    for (int32_t t = 0; t < count; ++t) {
        const char* id = menu::menu_tab_info(tabs[t]).id;
        SCOPED_TRACE(id);
        test_support::capture_stdout([&] { menu::menu_open_tab(id); });
        point_at(away, 8);
        const float bare = page_window()->Size.y;
        for (float scroll = 0;; scroll += bare / 2) {
            menu::menu_state().scroll_request = scroll;
            point_at(away);
            const ImGuiWindow* page = page_window();
            const ImRect view = page->InnerClipRect;
            // The page's end is in this view: the page scrolls no further.
            const bool last = page->Scroll.y + 1 >= page->ScrollMax.y || page->Scroll.y + 1 < scroll;
            float below = view.Min.y;  // the rows above this are checked
            for (float y = view.Min.y + 4; y < view.Min.y + 0.6f * bare; y += 6) {
                if (y < below) continue;
                point_at(ImVec2(view.Min.x + 24, y), 2);
                const ImRect row = lit_row();
                if (row.Min.x >= row.Max.x || row.Min.y < view.Min.y) continue;
                below = row.Max.y + 1;
                // From beside the panel each time: the help line keeps the last text a
                // row gave while the pointer stays over the page.
                const auto help_at = [&](ImVec2 at) {
                    point_at(away);
                    point_at(at, kHoverFrames);
                    return help_shown(bare);
                };
                const float middle = row.GetCenter().y;
                const std::string control = help_at(ImVec2(row.Max.x - 40 * menu::menu_scale(), middle));
                const std::string label = help_at(ImVec2(row.Min.x + 24, middle));
                if (control.empty() && label.empty()) continue;  // a row without help
                const std::string beside = help_at(ImVec2(row.Min.x + 3, middle));
                SCOPED_TRACE("the row at y " + std::to_string(row.Min.y) + ", scrolled by " + std::to_string(scroll));
                EXPECT_EQ(label, control) << "over its label";
                EXPECT_EQ(beside, control) << "left of its label";
                ++checked;
            }
            if (last) break;
        }
    }
    EXPECT_GT(checked, count) << "few rows were found";
}

// A right-click anywhere on a changed setting's row offers its reset, over its label and
// the row's blank parts as over its control; the reset puts the default back.
TEST_F(MenuRowsInTheWindow, ARightClickAnywhereOnARowOffersItsReset) {
    const SettingDesc* aspect = settings_find_descriptor("display.aspect");
    ASSERT_NE(aspect, nullptr);
    const int32_t changed = aspect->int_default == 2 ? 1 : 2;
    settings_set_int("display.aspect", changed);  // the Graphics page's first row
    point_at(ImVec2(1270, 10));
    const ImRect row = first_lit_row();
    ASSERT_LT(row.Min.x, row.Max.x) << "no row lights under the pointer";
    std::vector<RowPoint> points = {
        {"its label", [](const ImRect& r) { return ImVec2(r.Min.x + 24, r.GetCenter().y); }},
        {"its control", [](const ImRect& r) { return ImVec2(r.Max.x - 40 * menu::menu_scale(), r.GetCenter().y); }},
    };
    points.insert(points.end(), std::begin(kOffTheLabelAndControl), std::end(kOffTheLabelAndControl));
    for (const RowPoint& p : points) {
        SCOPED_TRACE(p.what);
        settings_set_int("display.aspect", changed);
        point_at(p.at(row));
        click(ImGuiMouseButton_Right);
        ASSERT_EQ(GImGui->OpenPopupStack.Size, 1) << "no menu opened";
        const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        ASSERT_NE(popup, nullptr);
        point_at(popup->Rect().GetCenter());
        click(ImGuiMouseButton_Left);
        EXPECT_EQ(settings_get_int("display.aspect"), aspect->int_default) << "the row was not reset";
        EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    }
}

// The part of a triangle of the focus ring's colour that shows, past the page's top.
bool ring_shows_above(float top, float left, float right) {
    const ImU32 ring = ImGui::GetColorU32(ImGuiCol_NavHighlight) & ~IM_COL32_A_MASK;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active) continue;
        const ImDrawList& list = *w->DrawList;
        for (const ImDrawCmd& cmd : list.CmdBuffer)
            for (unsigned k = 0; k + 2 < cmd.ElemCount; k += 3) {
                ImRect shown(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
                bool coloured = true, seen = false;
                for (unsigned c = 0; c < 3; ++c) {
                    const ImDrawVert& v = list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + k + c]];
                    coloured = coloured && (v.col & ~IM_COL32_A_MASK) == ring;
                    seen = seen || (v.col & IM_COL32_A_MASK) != 0;
                    shown.Add(v.pos);
                }
                if (!coloured || !seen) continue;
                shown.ClipWithFull(ImRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w));
                shown.ClipWithFull(ImRect(left, -FLT_MAX, right, top - 0.5f));
                if (shown.Min.x < shown.Max.x && shown.Min.y < shown.Max.y) return true;
            }
    }
    return false;
}

// A focused button scrolled past the page's top, a little or half: its ring shows
// nowhere above the page's view (under the page's title).
TEST_F(MenuRowsInTheWindow, TheRingOfAButtonScrolledAboveThePageIsNotDrawnOutsideIt) {
    press(ImGuiKey_DownArrow);  // Audio
    press(ImGuiKey_DownArrow);  // Controls, whose first item is the menu key's button
    press(ImGuiKey_RightArrow);
    frames(8);
    ASSERT_TRUE(nav_in_page());
    ASSERT_FALSE(GImGui->NavDisableHighlight);
    const struct {
        const char* what;
        float past;  // how much of the button is above the view, in its heights
    } cases[] = {{"half of it", 0.5f}, {"all of it", 1.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu::menu_state().scroll_request = 0;
        frames(3);
        const ImGuiWindow* page = page_window();
        const ImRect button = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
        const float top = page->InnerClipRect.Min.y;
        ASSERT_GT(button.Min.y, top) << "the button is not in view at the page's top";
        menu::menu_state().scroll_request = button.Min.y - top + c.past * button.GetHeight();
        frames(3);
        ASSERT_GT(page->Scroll.y, 0);
        const ImRect now = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
        ASSERT_LT(now.Min.y, top) << "the button is not past the page's top";
        ASSERT_TRUE(nav_in_page()) << "the focus left the button";
        EXPECT_FALSE(ring_shows_above(top, page->Pos.x, page->Pos.x + page->Size.x))
            << "the ring shows above the page";
    }
}

}  // namespace

// The menu window driven by keys and gamepad buttons as the program's event pump hands
// them to the menu library: typing or Ctrl+F from the sidebar puts the text cursor in
// the search field, Esc and B clear the search being edited, left and right step a
// focused slider or list and leave the navigation on it, a remembered item that is
// gone gives way to the page's first item, the footer holds every hint it draws, the
// menu closed and opened with its slide comes back on its page at its scroll, and the
// toasts stand above the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_timer.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "platform/base/start_config.h"
#include "platform/window/events.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_layout.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/menu_window_input.h"
#include "tests/support/run_program.h"


namespace {

using test_support::MenuWindowInput;

// A frame of the menu with the toasts drawn after it, rendered, so that the draw data
// holds the lists in the order the screen is painted.
void frame_with_toasts(ImVec2 display_size, std::string& printed) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    menu::menu_style_apply_scale();
    printed += test_support::capture_stdout([] {
        menu::menu_window();
        menu_draw_toasts(0);
    });
    ImGui::Render();
}

TEST_F(MenuWindowInput, TypingOrCtrlFInTheSidebarPutsTheCursorInTheSearchField) {
    const struct {
        const char* what;
        ImGuiKey key, mod;
        char typed;
        const char* text;
    } cases[] = {
        {"a letter", ImGuiKey_G, ImGuiKey_None, 'g', "g"},
        {"a capital", ImGuiKey_G, ImGuiMod_Shift, 'G', "G"},
        {"Ctrl+F", ImGuiKey_F, ImGuiMod_Ctrl, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(nav_in_sidebar());
        press(c.key, c.mod, c.typed);
        frames(2);
        EXPECT_STREQ(menu::menu_search_text(), c.text);
        EXPECT_TRUE(search_field_edited()) << "the field does not take the keys";
        // Typing goes on in the field: a letter after the first, then Backspace.
        press(ImGuiKey_V, ImGuiKey_None, 'v');
        EXPECT_EQ(std::string(menu::menu_search_text()), std::string(c.text) + "v");
        press(ImGuiKey_Backspace);
        EXPECT_STREQ(menu::menu_search_text(), c.text);
        // Leave the field and the search, back to the sidebar.
        menu::menu_set_search("");
        ImGui::ClearActiveID();
        test_support::capture_stdout([] {
            menu::menu_set_open(false);
            menu::menu_set_open(true);
        });
        frames(3);
    }
}

TEST_F(MenuWindowInput, EscOrBClearTheSearchBeingEditedAndKeepTheMenuOpen) {
    for (const ImGuiKey back : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}) {
        SCOPED_TRACE(ImGui::GetKeyName(back));
        press(ImGuiKey_G, ImGuiKey_None, 'g');
        frames(2);
        press(ImGuiKey_O, ImGuiKey_None, 'o');
        ASSERT_STREQ(menu::menu_search_text(), "go");
        ASSERT_TRUE(search_field_edited());
        press(back);
        frames(1);
        EXPECT_STREQ(menu::menu_search_text(), "") << "the search is still shown";
        EXPECT_TRUE(menu::menu_is_open());
        ImGui::ClearActiveID();
        test_support::capture_stdout([] {
            menu::menu_set_open(false);
            menu::menu_set_open(true);
        });
        frames(3);
    }
}

// From the field, Down goes to the first result (not to the sidebar, which the
// library's scoring favours as an item of the menu window) and Enter chooses it: the
// page of its tab shows with the navigation on the setting's control.
TEST_F(MenuWindowInput, DownAndEnterFromTheFieldChooseTheFirstResult) {
    // A tab the other cases do not enter: the jump leaves its row remembered there.
    for (const char c : std::string("interpolate"))
        press(static_cast<ImGuiKey>(ImGuiKey_A + (c - 'a')), ImGuiKey_None, c);
    frames(2);
    ASSERT_STREQ(menu::menu_search_text(), "interpolate");
    ASSERT_TRUE(search_field_edited());
    press(ImGuiKey_DownArrow);
    frames(2);
    EXPECT_FALSE(search_field_edited());
    EXPECT_TRUE(nav_in_page()) << "Down did not reach the results";
    printed().clear();
    press(ImGuiKey_Enter);
    frames(8);
    EXPECT_STREQ(menu::menu_search_text(), "");
    EXPECT_NE(printed().find("[menu] search: Enhancements > "), std::string::npos) << printed();
    EXPECT_TRUE(nav_in_page());
}

// The search field in the header is part of the page: once the field is left
// (Esc with the text empty), Esc goes on to the sidebar and the category keys work,
// as they do from any item of the page, but the field is not the tab's remembered item.
TEST_F(MenuWindowInput, TheSearchFieldLeftWithEscIsPartOfThePage) {
    const struct {
        const char* what;
        ImGuiKey key, mod;
    } cases[] = {
        {"Esc", ImGuiKey_Escape, ImGuiKey_None},
        {"Ctrl+Tab", ImGuiKey_Tab, ImGuiMod_Ctrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t tab = menu::menu_state().tab;
        press(ImGuiKey_F, ImGuiMod_Ctrl);
        frames(2);
        ASSERT_TRUE(search_field_edited());
        press(ImGuiKey_Escape);  // the text is empty: the field is left, the navigation stays on it
        frames(2);
        ASSERT_FALSE(search_field_edited());
        ASSERT_FALSE(nav_in_sidebar());
        ASSERT_TRUE(menu::menu_is_open());
        press(c.key, c.mod);
        frames(2);
        EXPECT_TRUE(menu::menu_is_open());
        if (c.key == ImGuiKey_Escape) {
            EXPECT_TRUE(nav_in_sidebar()) << "Esc on the left field did nothing";
            EXPECT_EQ(menu::menu_state().tab, tab);
            press(ImGuiKey_RightArrow);
            frames(3);
            EXPECT_TRUE(nav_in_page()) << "Right went back to the field, not into the page";
        } else {
            EXPECT_EQ(menu::menu_state().tab, tab + 1) << "the category keys do nothing on the field";
            EXPECT_TRUE(nav_in_page()) << "the navigation is not on the new page";
        }
        ImGui::ClearActiveID();
        test_support::capture_stdout([] {
            menu::menu_set_open(false);
            menu::menu_set_open(true);
        });
        frames(3);
    }
}

// Typing a letter counts as the frame's sound: the search field that the letter
// focuses is activated by the menu, not by a Select key, so no decide sound follows;
// Select on a page item still plays it.
TEST_F(MenuWindowInput, TypingToSearchPlaysNoDecideSound) {
    static uint64_t now = 1'000'000'000;
    static std::vector<uint16_t> started;
    started.clear();
    settings_set_int("audio.menu_sounds", 1);
    menu_sound_begin_test([] { return now; },
                          [](uint16_t id, uint32_t* handle) -> const char* {
                              started.push_back(id);
                              *handle = 1;
                              return nullptr;
                          });
    const auto decides = [] {
        return std::count(started.begin(), started.end(), menu_sound_id(menu::kMenuSoundDecide));
    };
    const auto step = [](int n) {
        for (int i = 0; i < n; ++i) {
            now += 100'000'000;
            frame();
            menu_sound_tick();
        }
    };
    press(ImGuiKey_DownArrow);  // shows the navigation cursor
    step(3);
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiKey_Enter, true);  // Select on the sidebar's tab enters the page
    step(1);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    step(4);
    ASSERT_GE(decides(), 1) << "Select played no decide sound";
    started.clear();
    io.AddKeyEvent(ImGuiKey_G, true);
    io.AddInputCharacter('g');
    step(1);
    io.AddKeyEvent(ImGuiKey_G, false);
    step(4);
    EXPECT_STREQ(menu::menu_search_text(), "g");
    EXPECT_EQ(decides(), 0) << "typing played the decide sound";
    menu_sound_end_test();
}

// A gamepad button or stick pushed for a binding goes to the capture alone: the menu
// library sees the button a frame later, and must not take it as Select (which would
// press the focused button and start another capture) or Back (to the sidebar), nor
// the stick as a move.
TEST_F(MenuWindowInput, AGamepadInputTakenByTheCaptureDoesNothingElseInTheMenu) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    const struct {
        const char* what;
        int32_t slot;
        platform::binding::PhysicalInput input;
        ImGuiKey key;
        const char* stored;
    } cases[] = {
        {"A", 0, {0, platform::binding::GamepadButtonInput{SDL_GAMEPAD_BUTTON_SOUTH}}, ImGuiKey_GamepadFaceDown, "a"},
        {"B", 0, {0, platform::binding::GamepadButtonInput{SDL_GAMEPAD_BUTTON_EAST}}, ImGuiKey_GamepadFaceRight, "b"},
        {"stick down", 13,
         {0, platform::binding::GamepadAxisInput{SDL_GAMEPAD_AXIS_LEFTY, platform::binding::AxisDirection::positive}},
         ImGuiKey_GamepadLStickDown, "lefty+"},
    };
    press(ImGuiKey_GamepadDpadDown);
    press(ImGuiKey_GamepadDpadDown);  // Controls
    ASSERT_EQ(menu::menu_state().tab, menu::kTabControls);
    press(ImGuiKey_GamepadDpadRight);
    frames(2);
    ASSERT_TRUE(nav_in_page());
    const ImGuiID focused = GImGui->NavId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* setting = input_pad_setting(c.slot);
        settings_set_string(setting, "");
        menu_capture_start(c.slot, false);  // as a click on the slot's gamepad button does
        frames(2);
        menu_capture_deliver(c.input);  // the input layer's capture, during the event pump
        frame();
        // The menu library's own read of the gamepad comes a frame later.
        if (c.key >= ImGuiKey_GamepadLStickLeft) ImGui::GetIO().AddKeyAnalogEvent(c.key, true, 1.0f);
        else ImGui::GetIO().AddKeyEvent(c.key, true);
        frames(3);
        if (c.key >= ImGuiKey_GamepadLStickLeft) ImGui::GetIO().AddKeyAnalogEvent(c.key, false, 0.0f);
        else ImGui::GetIO().AddKeyEvent(c.key, false);
        frames(3);
        EXPECT_STREQ(settings_get_string(setting), c.stored);
        EXPECT_FALSE(menu_capture_active()) << "the press started another capture";
        EXPECT_TRUE(nav_in_page()) << "the press went back to the sidebar";
        EXPECT_EQ(GImGui->NavId, focused) << "the navigation moved";
    }
}

// A binding button keeps its place in the navigation while its text changes ("Default",
// "Press a button…", then the new binding): Select on it again starts another capture.
TEST_F(MenuWindowInput, ABindingButtonKeepsTheNavigationAsItsTextChanges) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    settings_set_string("input.pad.a", "");
    press(ImGuiKey_GamepadDpadDown);
    press(ImGuiKey_GamepadDpadDown);  // Controls
    press(ImGuiKey_GamepadDpadRight);
    frames(2);
    ImGuiID button = 0;
    for (int i = 0; i < 120 && button == 0; ++i) {
        // Down keeps to the column it enters the rows in: from slot A's keyboard
        // button, Right leads to its gamepad button.
        const ImGuiWindow* nav = GImGui->NavWindow;
        press(nav && GImGui->NavId == ImHashStr("###a_kb", 0, nav->ID) ? ImGuiKey_GamepadDpadRight
                                                                      : ImGuiKey_GamepadDpadDown);
        nav = GImGui->NavWindow;
        for (const char* id : {"Default##a_pad", "Default###a_pad"})
            if (nav && GImGui->NavId == ImHashStr(id, 0, nav->ID)) button = GImGui->NavId;
    }
    ASSERT_NE(button, 0u) << "the navigation never reached slot A's gamepad button";
    press(ImGuiKey_GamepadFaceDown);  // Select: the capture starts
    frames(2);
    ASSERT_TRUE(menu_capture_active());
    EXPECT_EQ(GImGui->NavId, button);
    EXPECT_TRUE(GImGui->NavIdIsAlive) << "the navigation is on a button that is no longer drawn";
    menu_capture_deliver({0, platform::binding::GamepadButtonInput{SDL_GAMEPAD_BUTTON_NORTH}});
    frames(3);
    ASSERT_STREQ(settings_get_string("input.pad.a"), "y");
    EXPECT_TRUE(GImGui->NavIdIsAlive) << "the navigation is on a button that is no longer drawn";
    press(ImGuiKey_GamepadFaceDown);
    frames(2);
    EXPECT_TRUE(menu_capture_active()) << "Select on the button again did nothing";
    menu_capture_cancel();
}

// An open drop-down list (Graphics' first row) closes with Esc or B, as the library
// closes its popups; the menu stays open with the navigation on the list.
TEST_F(MenuWindowInput, EscOrBCloseAnOpenList) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    press(ImGuiKey_RightArrow);
    frames(2);
    ASSERT_FALSE(nav_in_sidebar());
    for (const ImGuiKey back : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}) {
        SCOPED_TRACE(ImGui::GetKeyName(back));
        press(ImGuiKey_Enter);
        frames(2);
        ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "the list did not open";
        press(back);
        frames(2);
        EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "the list stayed open";
        EXPECT_TRUE(menu::menu_is_open());
        EXPECT_TRUE(nav_in_page());
    }
}

// A slider (Audio's first row) and a closed list (Graphics' first row) take left and
// right from the keyboard and the d-pad: the value steps once per press and the
// navigation stays on the control, never going to the sidebar.
TEST_F(MenuWindowInput, LeftAndRightStepAFocusedControlAndLeaveTheNavigationOnIt) {
    const struct {
        int32_t tab;
        const char* key;
        int32_t start;
        ImGuiKey left, right;
    } cases[] = {
        {menu::kTabGraphics, "display.aspect", 1, ImGuiKey_LeftArrow, ImGuiKey_RightArrow},
        {menu::kTabGraphics, "display.aspect", 1, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight},
        {menu::kTabAudio, "audio.master", 50, ImGuiKey_LeftArrow, ImGuiKey_RightArrow},
        {menu::kTabAudio, "audio.master", 50, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + ImGui::GetKeyName(c.left));
        settings_set_int(c.key, c.start);
        // Down the sidebar to the tab, whose page follows, then into the page on its first item.
        while (menu::menu_state().tab < c.tab) press(ImGuiKey_DownArrow);
        press(ImGuiKey_RightArrow);
        frames(2);
        const ImGuiID control = GImGui->NavId;
        ASSERT_FALSE(nav_in_sidebar());
        // The focused control owns the keys, so the library's navigation does not also
        // move with them (in a row with nothing beside the control it would find no item
        // to go to, and a test of the place alone would not see it try).
        EXPECT_EQ(ImGui::GetKeyOwner(c.left), control);
        EXPECT_EQ(ImGui::GetKeyOwner(c.right), control);
        const auto step = [](ImGuiKey key) {
            ImGui::GetIO().AddKeyEvent(key, true);
            frame();
            EXPECT_EQ(GImGui->NavMoveDir, ImGuiDir_None) << "the library's navigation took " << ImGui::GetKeyName(key);
            ImGui::GetIO().AddKeyEvent(key, false);
            frame();
        };
        step(c.right);
        frames(3);
        EXPECT_EQ(settings_get_int(c.key), c.start + 1);
        step(c.left);
        frames(3);
        EXPECT_EQ(settings_get_int(c.key), c.start) << "left did not step back once";
        EXPECT_EQ(GImGui->NavId, control) << "the navigation left the control";
        EXPECT_FALSE(nav_in_sidebar());
        press(ImGuiKey_Escape);  // back to the sidebar
        frames(2);
        ASSERT_TRUE(nav_in_sidebar());
    }
}

// The Developer page shows "Cancel the request" only while a debug-menu request waits:
// remembered there, and gone when the page is entered again.
TEST_F(MenuWindowInput, ARememberedItemThatIsGoneGivesWayToThePagesFirstItem) {
    trace_set_developer_mode(1);
    debug_menu_request(kDebugMenuOpen);
    menu::menu_select_tab(menu::kTabDeveloper);
    frames(2);
    press(ImGuiKey_RightArrow);
    frames(2);
    const ImGuiID first = GImGui->NavId;
    ASSERT_NE(first, 0u);
    ImGuiID cancel = 0;
    for (int i = 0; i < 120 && cancel == 0; ++i) {
        press(ImGuiKey_DownArrow);
        const ImGuiWindow* nav = GImGui->NavWindow;
        if (nav && GImGui->NavId == ImHashStr("Cancel the request", 0, nav->ID)) cancel = GImGui->NavId;
    }
    ASSERT_NE(cancel, 0u) << "the navigation never reached Cancel the request";
    press(ImGuiKey_Escape);
    frames(2);
    ASSERT_TRUE(nav_in_sidebar());
    debug_menu_request(kDebugMenuNone);
    press(ImGuiKey_RightArrow);
    frames(4);
    EXPECT_EQ(GImGui->NavId, first) << "the navigation is not on the page's first item";
    EXPECT_FALSE(nav_in_sidebar());
}

// With a changed slider focused the footer shows Change and Reset beside the rest: it
// was planned for them, so no hint sits over the help line and the page loses only
// the help line's own room (none in the sidebar, where no help shows); the gamepad's
// longer hints need the second row.
TEST_F(MenuWindowInput, TheFooterIsPlannedForEveryHintItCanShow) {
    const struct {
        const char* what;
        ImGuiKey down, right;
    } devices[] = {
        {"keyboard", ImGuiKey_DownArrow, ImGuiKey_RightArrow},
        {"gamepad", ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadDpadRight},
    };
    settings_set_int("audio.master", 50);
    for (const auto& d : devices) {
        SCOPED_TRACE(d.what);
        press(d.down);  // Graphics to Audio in the sidebar
        frames(2);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabAudio);
        const float page_height_in_sidebar = page_window()->Size.y;
        press(d.right);
        frames(3);
        ASSERT_FALSE(nav_in_sidebar());
        const ImGuiWindow* page = page_window();
        const float s = menu::menu_scale(), small = menu::menu_font(menu::kFontSmall)->FontSize;
        const float help_room = page_height_in_sidebar - page->Size.y;
        bool room_of_lines = false;
        for (int32_t lines = 1; lines <= menu::kHelpLines; ++lines)
            room_of_lines = room_of_lines || std::fabs(help_room - (lines * small + 12 * s)) < 0.5f;
        EXPECT_TRUE(room_of_lines) << "the footer grew by " << help_room << " px, not by lines of help";

        const float help_bottom = page->Pos.y + page->Size.y + 10 * s + menu::menu_font(menu::kFontSmall)->FontSize;
        const ImU32 cap = menu::menu_colour_u32(menu::menu_palette().frame_active);
        const ImGuiWindow* window = ImGui::FindWindowByName("##settings_menu");
        ASSERT_NE(window, nullptr);
        float caps_top = FLT_MAX;
        for (const ImDrawVert& v : window->DrawList->VtxBuffer)
            if (v.col == cap) caps_top = std::min(caps_top, v.pos.y);
        ASSERT_LT(caps_top, FLT_MAX) << "no key hints drawn";
        EXPECT_GE(caps_top, help_bottom) << "a row of key hints covers the help line";
        press(ImGuiKey_Escape);
        while (menu::menu_state().tab > menu::kTabGraphics) press(ImGuiKey_UpArrow);
    }
}

// The help line takes room only while it shows a text: none while nothing is hovered,
// the hovered row's lines while the mouse is on it, kept while the mouse stays over the
// page (the grown footer must not take the row's help away and give the room back
// under the mouse, frame after frame), and none again once the mouse leaves the page.
TEST_F(MenuWindowInput, TheHelpLineTakesRoomOnlyWhileItShowsAText) {
    ASSERT_TRUE(nav_in_sidebar());
    ImGuiIO& io = ImGui::GetIO();
    // Frames with the mouse at a point; answers the page's least height over them.
    const auto mouse_frames = [&](ImVec2 at, int n) {
        io.AddMousePosEvent(at.x, at.y);
        float least = FLT_MAX;
        for (int i = 0; i < n; ++i) {
            GImGui->NavDisableHighlight = true;  // as the mouse leaves it
            frame();
            least = std::min(least, page_window()->Size.y);
        }
        return least;
    };
    mouse_frames(ImVec2(1270, 10), 3);  // beside the panel, over the game
    const ImRect page = page_window()->Rect();
    // A row of the Graphics page just above the page's bottom, which the grown footer covers.
    ImVec2 on_row;
    bool shown = false;
    for (float y = page.Max.y - 4; y > page.Max.y - 60 && !shown; y -= 4) {
        on_row = ImVec2(page.Min.x + 24, y);  // over the rows' labels
        shown = mouse_frames(on_row, 3) < page.GetHeight();
    }
    ASSERT_TRUE(shown) << "no row with help near the page's bottom";
    float least = FLT_MAX, most = 0;
    for (int i = 0; i < 10; ++i) {
        mouse_frames(on_row, 1);
        least = std::min(least, page_window()->Size.y);
        most = std::max(most, page_window()->Size.y);
    }
    EXPECT_EQ(least, most) << "the page's height changed under a still mouse";
    mouse_frames(ImVec2(1270, 10), 3);
    EXPECT_EQ(page_window()->Size.y, page.GetHeight()) << "the room stayed after the mouse left the page";
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
}

// After a key opened the menu (its cursor on the sidebar), a pointer moved over the
// page takes over from the keys without a click: the rows under it light and show
// their help. A pointer over the game beside the panel leaves the keys their cursor.
// The pointer comes as the platform hands it over, with nothing else set by hand.
TEST_F(MenuWindowInput, APointerMovedAfterAKeyOpenedTheMenuLightsRowsAndShowsTheirHelp) {
    test_support::capture_stdout([] {
        menu::menu_set_open(false);
        menu::menu_set_open_ex(true, true);  // as the toggle key does
    });
    // The slide-in, on the clock.
    const auto slid_in = [] {
        const ImGuiWindow* menu = ImGui::FindWindowByName("##settings_menu");
        return menu != nullptr && menu->Pos.x >= 0;
    };
    for (int i = 0; i < 300 && (i < 3 || !slid_in()); ++i) {
        frame();
        SDL_Delay(10);
    }
    frames(2);
    ASSERT_TRUE(nav_in_sidebar());
    ASSERT_FALSE(GImGui->NavDisableHighlight) << "a key opened the menu: its cursor shows";
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(1270, 10);  // the pointer comes into the window over the game
    frames(2);
    io.AddMousePosEvent(1260, 20);
    frames(2);
    EXPECT_FALSE(GImGui->NavDisableHighlight) << "a pointer over the game took the cursor from the keys";
    const ImRect page = page_window()->Rect();
    // Down the page's first rows, the pointer held on each as a reader's is.
    const auto help_shown_at = [&](ImVec2 at) {
        io.AddMousePosEvent(at.x, at.y);
        frames(15);
        return page_window()->Size.y < page.GetHeight();
    };
    ImVec2 helped(0, 0);
    for (float y = page.Min.y + 8; y < page.Min.y + 300 && helped.y == 0; y += 10)
        if (help_shown_at(ImVec2(page.Min.x + 24, y))) helped = ImVec2(page.Min.x + 24, y);  // over the rows' labels
    EXPECT_TRUE(GImGui->NavDisableHighlight) << "the keys kept the cursor under the moving pointer";
    ASSERT_NE(helped.y, 0) << "no row under the pointer showed its help";
    // A click on the row keeps its help shown.
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    EXPECT_TRUE(help_shown_at(helped)) << "the clicked row shows no help";
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    frames(2);
}

// A page opened by a menu script's tab= is the player's own change of page: the help
// a row of the page before gave, under a pointer resting on the page, goes with it.
TEST_F(MenuWindowInput, APageTheMenuScriptOpensDropsTheHelpOfThePageBefore) {
    ASSERT_TRUE(nav_in_sidebar());
    ImGuiIO& io = ImGui::GetIO();
    const ImRect page = page_window()->Rect();
    std::string before;
    for (float y = page.Min.y + 8; y < page.Min.y + 300 && before.empty(); y += 10) {
        io.AddMousePosEvent(page.Min.x + 24, y);  // over the rows' labels
        GImGui->NavDisableHighlight = true;  // as the mouse leaves it
        frames(3);
        before = menu::menu_window_help_text();
    }
    ASSERT_FALSE(before.empty()) << "no row under the pointer showed its help";
    // The Help page's texts give no help of their own.
    const int32_t other = menu::kTabHelp;
    ASSERT_NE(menu::menu_state().tab, other);
    char message[200] = "";
    ASSERT_GE(menu_script_parse("1:tab=help", message, sizeof message), 0) << message;
    printed() += test_support::capture_stdout([] { menu_script_run(1); });
    frames(3);
    ASSERT_EQ(menu::menu_state().tab, other);
    EXPECT_NE(menu::menu_window_help_text(), before) << "the page before's help stayed";
    menu_script_parse("", message, sizeof message);
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    frames(2);
}

// The sounds the menu plays, one game tick per frame, on a clock of 60 frames a second.
uint64_t g_sound_ns = 0;
std::vector<uint16_t> g_sounds;
uint64_t sound_clock() { return g_sound_ns; }
const char* sound_recorder(uint16_t id, uint32_t* handle) {
    g_sounds.push_back(id);
    *handle = static_cast<uint32_t>(g_sounds.size());
    return nullptr;
}

// Holding the gamepad's Y (or Delete) on a changed row resets it once: the press is
// not repeated while held (a repeat on the row, now at its default, would sound the
// error), and the library's checks stay quiet.
TEST_F(MenuWindowInput, HoldingYOrDeleteOnAChangedRowResetsItOnce) {
    press(ImGuiKey_DownArrow);  // Audio, whose first row is the master volume
    press(ImGuiKey_RightArrow);
    frames(2);
    for (const ImGuiKey key : {ImGuiKey_GamepadFaceUp, ImGuiKey_Delete}) {
        SCOPED_TRACE(ImGui::GetKeyName(key));
        settings_set_int("audio.master", 50);
        frames(2);
        printed().clear();
        g_sounds.clear();
        menu_sound_begin_test(sound_clock, sound_recorder);
        ImGui::GetIO().AddKeyEvent(key, true);
        for (int i = 0; i < 120; ++i) {  // two seconds held
            frame();
            g_sound_ns += 16'666'667;
            menu_sound_tick();
        }
        menu_sound_end_test();
        ImGui::GetIO().AddKeyEvent(key, false);
        frames(2);
        EXPECT_EQ(settings_get_int("audio.master"), 100);
        EXPECT_EQ(g_sounds, std::vector<uint16_t>{menu_sound_id(menu::kMenuSoundDecide)})
            << "one decide sound for the reset, no error sound while held";
        size_t resets = 0;
        const std::string line = "[menu] audio.master reset to its default\n";
        for (size_t at = printed().find(line); at != std::string::npos; at = printed().find(line, at + 1)) ++resets;
        EXPECT_EQ(resets, 1u) << printed();
        EXPECT_EQ(menu::menu_input_is_gamepad(), key == ImGuiKey_GamepadFaceUp) << "the device in use";
    }
}

// A row whose control took the focus from a click is not reset by Delete or Y: only a
// focus the keyboard or gamepad moved there is.
TEST_F(MenuWindowInput, DeleteOrYLeaveARowFocusedByAClickAlone) {
    press(ImGuiKey_DownArrow);  // Audio
    press(ImGuiKey_RightArrow);
    frames(2);
    for (int i = 0; i < 10 && !nav_on("##audio.mute"); ++i) press(ImGuiKey_DownArrow);
    ASSERT_TRUE(nav_on("##audio.mute"));
    ASSERT_EQ(settings_get_int("audio.mute"), 0);
    const ImRect box = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(box.GetCenter().x, box.GetCenter().y);
    frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    frames(2);
    ASSERT_EQ(settings_get_int("audio.mute"), 1) << "the click did not reach the toggle";
    ASSERT_TRUE(nav_on("##audio.mute")) << "the click moved the focus elsewhere";
    printed().clear();
    for (const ImGuiKey key : {ImGuiKey_Delete, ImGuiKey_GamepadFaceUp}) {
        press(key);
        EXPECT_EQ(settings_get_int("audio.mute"), 1) << ImGui::GetKeyName(key) << " reset the clicked row";
    }
    EXPECT_EQ(printed().find("reset to its default"), std::string::npos) << printed();
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
}

// Alt+Enter is the window's full-screen key: with the menu open it presses no item,
// tapped or held (also when Alt is let go before Enter); Enter alone still does.
TEST_F(MenuWindowInput, AltEnterPressesNoItemOfTheMenu) {
    press(ImGuiKey_DownArrow);  // Audio
    press(ImGuiKey_RightArrow);
    frames(2);
    for (int i = 0; i < 10 && !nav_on("##audio.mute"); ++i) press(ImGuiKey_DownArrow);
    ASSERT_TRUE(nav_on("##audio.mute"));
    ASSERT_EQ(settings_get_int("audio.mute"), 0);
    ImGuiIO& io = ImGui::GetIO();
    for (const ImGuiKey enter : {ImGuiKey_Enter, ImGuiKey_KeypadEnter}) {
        SCOPED_TRACE(ImGui::GetKeyName(enter));
        press(enter, ImGuiMod_Alt);
        frames(2);
        EXPECT_EQ(settings_get_int("audio.mute"), 0) << "the tap pressed the toggle";
        io.AddKeyEvent(ImGuiMod_Alt, true);
        io.AddKeyEvent(enter, true);
        frames(40);  // past the key's repeat delay
        io.AddKeyEvent(ImGuiMod_Alt, false);
        frames(3);
        io.AddKeyEvent(enter, false);
        frames(2);
        EXPECT_EQ(settings_get_int("audio.mute"), 0) << "the held key pressed the toggle";
        EXPECT_TRUE(nav_on("##audio.mute"));
    }
    press(ImGuiKey_Enter);
    frames(2);
    EXPECT_EQ(settings_get_int("audio.mute"), 1) << "Enter alone no longer presses the toggle";
}

// The Window size list steps through the eight presets with left and right, and from a
// custom size either way to the first; with the size given for this run the row is out
// of the navigation's reach and "Reset graphics to defaults" leaves the size alone.
TEST_F(MenuWindowInput, TheWindowSizeListStepsThroughThePresetsUnlessTheSizeIsSetForThisRun) {
    bool passed_list = false;
    const auto reach = [&](const char* id) {
        press(ImGuiKey_RightArrow);  // from the sidebar onto the Graphics page's first row
        frames(2);
        passed_list = false;
        for (int i = 0; i < 40 && !nav_on(id); ++i) {
            press(ImGuiKey_DownArrow);
            passed_list = passed_list || nav_on("##preset");
        }
        return nav_on(id);
    };
    settings_set_int("display.width", 1281);
    settings_set_int("display.height", 960);
    ASSERT_TRUE(reach("##preset")) << "the navigation never reached the Window size list";
    const struct {
        ImGuiKey key;
        int32_t width, height;
    } steps[] = {
        {ImGuiKey_RightArrow, 640, 480}, {ImGuiKey_RightArrow, 800, 600},  {ImGuiKey_LeftArrow, 640, 480},
        {ImGuiKey_LeftArrow, 640, 480},  {ImGuiKey_GamepadDpadRight, 800, 600},
    };
    for (const auto& step : steps) {
        press(step.key);
        frames(2);
        EXPECT_EQ(settings_get_int("display.width"), step.width) << ImGui::GetKeyName(step.key);
        EXPECT_EQ(settings_get_int("display.height"), step.height) << ImGui::GetKeyName(step.key);
        EXPECT_TRUE(nav_on("##preset")) << "the navigation left the list";
    }
    settings_set_int("display.width", 1281);
    for (int i = 0; i < 6; ++i) press(ImGuiKey_LeftArrow);  // a custom size to the first preset
    EXPECT_EQ(settings_get_int("display.width"), 640);
    // Fullscreen (F11 while the list has the focus) greys the list: it no longer steps.
    settings_set_int("display.fullscreen", 1);
    frames(2);
    ASSERT_TRUE(nav_on("##preset"));
    for (const ImGuiKey key : {ImGuiKey_RightArrow, ImGuiKey_GamepadDpadRight}) press(key);
    EXPECT_EQ(settings_get_int("display.width"), 640) << "the greyed list stepped";
    settings_set_int("display.fullscreen", 0);
    press(ImGuiKey_Escape);
    frames(2);
    ASSERT_TRUE(nav_in_sidebar());

    ASSERT_EQ(settings_set_from_text("display.width", "1281", SettingSource::CommandLine, nullptr, 0), 1);
    ASSERT_EQ(settings_set_from_text("display.height", "961", SettingSource::CommandLine, nullptr, 0), 1);
    const int32_t vsync = settings_find_descriptor("graphics.vsync")->int_default;
    settings_set_int("graphics.vsync", !vsync);
    ASSERT_TRUE(reach("Reset graphics to defaults"));
    EXPECT_FALSE(passed_list) << "the greyed Window size list took the navigation";
    press(ImGuiKey_Enter);
    frames(2);
    EXPECT_EQ(settings_get_int("graphics.vsync"), vsync) << "the button reset nothing";
    EXPECT_EQ(settings_get_int("display.width"), 1281);
    EXPECT_EQ(settings_get_int("display.height"), 961);
}

// A window resized by hand while the game runs has that size on the page at once
// (the settings take it only at exit): the list steps on from the window's size.
TEST_F(MenuWindowInput, TheWindowSizeListShowsTheSizeTheWindowWasResizedTo) {
    settings_set_int("display.width", 1280);
    settings_set_int("display.height", 960);
    PlatformEvent resized{};
    resized.type = kPlatformEventWindowResized;
    const PlatformWindowSize size{800, 600, 800, 600, 800, 600, 1.0f};
    std::memcpy(resized.payload, &size, sizeof size);
    display_on_event(&resized);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(display_window_size(&width, &height));
    press(ImGuiKey_RightArrow);  // onto the Graphics page
    frames(2);
    for (int i = 0; i < 40 && !nav_on("##preset"); ++i) press(ImGuiKey_DownArrow);
    ASSERT_TRUE(nav_on("##preset"));
    press(ImGuiKey_RightArrow);
    frames(2);
    EXPECT_EQ(settings_get_int("display.width"), 960) << "the list stepped from the size in the settings";
    EXPECT_EQ(settings_get_int("display.height"), 720);
    display_reset();
}

// The glyphs drawn in every window of the menu, whatever their colour, as lines of
// text with their boxes: a glyph left of the one before starts a line. ASCII only,
// and blanks draw nothing.
struct GlyphLine {
    std::string text;
    ImRect box;
};
std::vector<GlyphLine> glyph_lines() {
    std::map<std::pair<float, float>, char> by_corner;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible && g.Codepoint < 128) by_corner.emplace(std::make_pair(g.U0, g.V0), static_cast<char>(g.Codepoint));
    std::vector<GlyphLine> lines;
    for (const ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active && !w->WasActive) continue;
        const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
        float last_left = FLT_MAX;
        for (int i = 0; i + 3 < v.Size; ++i) {
            if (v[i].col != v[i + 1].col || v[i].col != v[i + 2].col || v[i].col != v[i + 3].col) continue;
            const auto glyph = by_corner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
            if (glyph == by_corner.end()) continue;
            const float left = std::min(v[i].pos.x, v[i + 2].pos.x);
            if (lines.empty() || left < last_left) lines.push_back({"", ImRect(v[i].pos, v[i].pos)});
            lines.back().text += glyph->second;
            lines.back().box.Add(v[i].pos);
            lines.back().box.Add(v[i + 2].pos);
            last_left = left;
            i += 3;
        }
    }
    return lines;
}

// A window given its size on the command line and then resized by hand: the greyed
// Window size row shows the size the window has now, and its help says the run was
// started at another.
TEST_F(MenuWindowInput, AWindowSizeSetForThisRunShowsTheSizeTheWindowWasResizedTo) {
    ASSERT_EQ(settings_set_from_text("display.width", "640", SettingSource::CommandLine, nullptr, 0), 1);
    ASSERT_EQ(settings_set_from_text("display.height", "480", SettingSource::CommandLine, nullptr, 0), 1);
    PlatformEvent resized{};
    resized.type = kPlatformEventWindowResized;
    const PlatformWindowSize size{800, 600, 800, 600, 800, 600, 1.0f};
    std::memcpy(resized.payload, &size, sizeof size);
    display_on_event(&resized);
    press(ImGuiKey_RightArrow);  // onto the Graphics page
    frames(3);
    // The row's label, its hint, then the list's value (the sign between its numbers
    // draws no ASCII glyph).
    const std::vector<GlyphLine> lines = glyph_lines();
    std::string page;
    for (const GlyphLine& line : lines) page += line.text;
    EXPECT_NE(page.find("WindowsizeSetforthisrunbyhowthegamewasstarted800600Exactsize"), std::string::npos)
        << "the row does not show the window's size: " << page;
    size_t at = 0;
    while (at < lines.size() && lines[at].text != "Windowsize") ++at;
    while (at < lines.size() && lines[at].text.find("800600") == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << page;
    const GlyphLine shown = lines[at];
    // The help of the greyed list, under the pointer over its value.
    ImGuiIO& io = ImGui::GetIO();
    // Moved there from beside it, as a pointer comes, and rested a moment.
    io.AddMousePosEvent(shown.box.Max.x - 12, shown.box.GetCenter().y);
    frames(2);
    io.AddMousePosEvent(shown.box.Max.x - 2, shown.box.GetCenter().y);
    frames(30);
    std::string all;
    for (const GlyphLine& line : glyph_lines()) all += line.text;
    // (The first letter of a line may share its place in the atlas with another role's.)
    EXPECT_NE(all.find("runwasstartedwithawindowof640480andthewindowhasbeenresizedsince;yoursavedsizeisnotchanged."),
              std::string::npos)
        << all;
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    frames(2);
    display_reset();
}

// A changed row that the page greys out while it has the focus (the HUD position once
// the aspect ratio is no longer wide) is not reset by Delete or Y, and says nothing.
TEST_F(MenuWindowInput, AGreyedRowKeepsItsValueWhenResetKeysArePressed) {
    settings_set_int("display.aspect", 1);
    const int32_t other = !settings_find_descriptor("display.hud_anchor")->int_default;
    settings_set_int("display.hud_anchor", other);
    press(ImGuiKey_RightArrow);  // onto the Graphics page
    frames(2);
    for (int i = 0; i < 10 && !nav_on("##display.hud_anchor"); ++i) press(ImGuiKey_DownArrow);
    ASSERT_TRUE(nav_on("##display.hud_anchor"));
    settings_set_int("display.aspect", 0);
    frames(2);
    ASSERT_TRUE(nav_on("##display.hud_anchor"));
    g_sounds.clear();
    menu_sound_begin_test(sound_clock, sound_recorder);
    for (const ImGuiKey key : {ImGuiKey_Delete, ImGuiKey_GamepadFaceUp}) {
        press(key);
        g_sound_ns += 200'000'000;
        menu_sound_tick();
    }
    menu_sound_end_test();
    EXPECT_EQ(settings_get_int("display.hud_anchor"), other) << "the greyed row was reset";
    EXPECT_TRUE(g_sounds.empty()) << g_sounds.size() << " sounds";
}

// F1 closes and opens the menu with its slide: the window opens again on the page
// that was open, at its scroll, with the navigation on that tab's sidebar button and
// the page's own item kept for Right, and the log names that page; after mouse,
// keyboard and gamepad use alike, twice in a row, in a large window and in the
// smallest at the smallest and at the largest menu size. In the slide's first frames
// the sidebar is out of sight and its buttons have no ids of their own.
TEST_F(MenuWindowInput, TheMenuOpensAgainOnThePageThatWasOpenAtItsScroll) {
    const auto page_scroll = [] { return page_window() ? page_window()->Scroll.y : -1.0f; };
    const auto scroll_by = [&](const std::function<void()>& step) {
        for (int i = 0; i < 60 && page_scroll() < 100; ++i) step();
    };
    // The slide runs in real time: frames until the window's edge stands where it ends.
    const auto until_still = [](float edge) {
        for (int i = 0; i < 400 && menu::menu_window_right_edge() != edge; ++i) {
            frame();
            SDL_Delay(5);
        }
        frames(3);
        return menu::menu_window_right_edge() == edge;
    };
    const auto click_controls_and_wheel = [&] {
        ImGuiIO& io = ImGui::GetIO();
        const float s = menu::menu_scale();
        const menu::MenuLayout layout = menu::menu_layout(display_size().x, s);
        // The middle of the third button: padding, two buttons and their spacing, half a
        // button, at the buttons' height on this window (lower on a short one).
        int32_t tabs[menu::kTabCount];
        const float tab = menu::menu_sidebar_tab_height(display_size().y, menu::menu_visible_tabs(tabs), s);
        io.AddMousePosEvent(30 * s, 14 * s + 2 * (tab + 2 * s) + tab / 2);
        frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        frames(2);
        io.AddMousePosEvent(layout.sidebar + layout.margin + 40 * s, display_size().y / 2);
        scroll_by([&] {
            io.AddMouseWheelEvent(0, -1);
            frames(2);
        });
    };
    const struct {
        const char* what;
        std::function<void()> go_and_scroll;
        std::function<void()> close;
    } cases[] = {
        {"mouse", click_controls_and_wheel,
         [] {
             // The pointer leaves the window before the key goes down.
             ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
             frame();
             menu::menu_set_open_ex(false, true);
         }},
        {"keyboard",
         [&] {
             press(ImGuiKey_DownArrow);
             press(ImGuiKey_DownArrow);
             press(ImGuiKey_RightArrow);
             scroll_by([] { press(ImGuiKey_DownArrow); });
         },
         [] { menu::menu_set_open_ex(false, true); }},
        {"gamepad",
         [&] {
             press(ImGuiKey_GamepadDpadDown);
             press(ImGuiKey_GamepadDpadDown);
             press(ImGuiKey_GamepadDpadRight);
             scroll_by([] { press(ImGuiKey_GamepadDpadDown); });
         },
         [] {
             press(ImGuiKey_GamepadFaceRight);  // the page to the sidebar, then closed with B
             press(ImGuiKey_GamepadFaceRight);
         }},
    };
    const struct {
        const char* what;
        ImVec2 display;
        float menu_size;
    } sizes[] = {
        {"1280 x 960", kDisplaySize, 1.0f},
        {"640 x 480 at the smallest menu size", ImVec2(640, 480), 0.6f},
        {"640 x 480 at the largest menu size", ImVec2(640, 480), 2.5f},
    };
    const menu::MenuTabInfo& info = menu::menu_tab_info(menu::kTabControls);
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        display_size() = size.display;
        settings_set_float("menu.scale", size.menu_size);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // From the first tab, as the menu opens at the start.
            test_support::capture_stdout([] { menu::menu_set_open(false); });
            menu::menu_state() = menu::MenuState{};
            menu::menu_window_reset();
            test_support::capture_stdout([] { menu::menu_set_open(true); });
            frames(3);
            c.go_and_scroll();
            ASSERT_EQ(menu::menu_state().tab, menu::kTabControls);
            ASSERT_GT(page_scroll(), 0) << "the page did not scroll";
            for (const char* time : {"the first time", "the second time"}) {
                SCOPED_TRACE(time);
                const float scroll = page_scroll();
                // The page item that had the navigation last (none for the mouse, which clicked a tab).
                const ImGuiID remembered = nav_in_page() ? GImGui->NavId : 0;
                printed().clear();
                printed() += test_support::capture_stdout(c.close);
                ASSERT_TRUE(until_still(0)) << "the menu did not close";
                ASSERT_FALSE(menu::menu_is_open());
                printed() += test_support::capture_stdout([] { menu::menu_set_open_ex(true, true); });
                ASSERT_TRUE(until_still(menu::menu_layout(size.display.x, menu::menu_scale()).width))
                    << "the menu did not slide in";

                EXPECT_NE(printed().find(std::string("[menu] opened on ") + info.title + "\n"), std::string::npos)
                    << printed();
                EXPECT_EQ(menu::menu_state().tab, menu::kTabControls)
                    << "the window shows " << menu::menu_tab_info(menu::menu_state().tab).title;
                ASSERT_NE(page_window(), nullptr);
                EXPECT_NE(std::string(page_window()->Name).find(std::string("##content_") + info.id),
                          std::string::npos)
                    << page_window()->Name;
                EXPECT_EQ(page_scroll(), scroll);
                EXPECT_TRUE(nav_in_sidebar());
                EXPECT_TRUE(nav_on(info.id)) << "the navigation is not on the tab's button";
                if (remembered != 0) {
                    press(ImGuiKey_RightArrow);
                    frames(2);
                    EXPECT_EQ(GImGui->NavId, remembered) << "Right does not enter the page at its item";
                }
            }
        }
    }
}

// A tab opened by request while the menu slides in after F1 (a win screen's Versus
// tab): the navigation goes where the request puts it, not to the sidebar when the
// sidebar comes into sight.
TEST_F(MenuWindowInput, ATabRequestedWhileTheMenuSlidesInKeepsItsNavigation) {
    const struct {
        const char* id;
        const char* line;
        const char* item;  // null: the page's first item
    } cases[] = {
        {"versus", "[menu] the Versus tab opened by itself: the navigation is on Start online versus\n",
         "Start online versus"},
        {"audio", "[menu] the Audio tab opened by itself: the navigation is on its first item\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        frames(2);
        printed().clear();
        // The request comes before the sidebar is in sight, as the slide begins.
        printed() += test_support::capture_stdout([&] {
            menu::menu_set_open_ex(true, true);
            menu::menu_open_tab(c.id);
        });
        for (int i = 0; i < 400 && menu::menu_window_right_edge() != menu::menu_layout(1280, menu::menu_scale()).width;
             ++i) {
            frame();
            SDL_Delay(5);
        }
        frames(3);
        EXPECT_NE(printed().find(c.line), std::string::npos) << printed();
        EXPECT_EQ(menu::menu_state().tab, menu::menu_tab_from_id(c.id));
        EXPECT_TRUE(nav_in_page()) << "the navigation went to the sidebar";
        if (c.item) {
            EXPECT_TRUE(nav_on(c.item));
        }
    }
}

// A page of setting rows is as long wherever it is scrolled: a row whose neighbour
// above lies beyond the window's top still joins it, so that the page does not grow
// as its first rows go out of sight, and a menu closed at the page's end opens again
// at its end; in the smallest window and a large one, at the ends of the menu size.
TEST_F(MenuWindowInput, APageOfRowsIsAsLongAtEveryScrollAndOpensAgainAtItsEnd) {
    const auto until_still = [](float edge) {
        for (int i = 0; i < 400 && menu::menu_window_right_edge() != edge; ++i) {
            frame();
            SDL_Delay(5);
        }
        frames(3);
        return menu::menu_window_right_edge() == edge;
    };
    const auto scroll_to = [](float y) {
        menu::menu_state().scroll_request = y;
        frames(3);
    };
    const struct {
        ImVec2 display;
        float menu_size;
    } sizes[] = {{ImVec2(640, 480), 0.6f}, {ImVec2(640, 480), 2.5f}, {ImVec2(1280, 960), 1.0f}, {ImVec2(1280, 960), 2.5f}};
    // The menu takes its scale from the window it lays itself out for, which is the
    // bench's own window unless set: held to each size here, and given back at the end.
    struct LayoutWindow {
        ~LayoutWindow() { menu::menu_layout_window_set(0, 0); }
    } layout_window;
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.display.x)) + " x " +
                     std::to_string(static_cast<int>(size.display.y)) + " at menu size " + std::to_string(size.menu_size));
        display_size() = size.display;
        menu::menu_layout_window_set(size.display.x, size.display.y);
        settings_set_float("menu.scale", size.menu_size);
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        frames(2);
        menu::menu_state() = menu::MenuState{};
        menu::menu_window_reset();
        test_support::capture_stdout([] { menu::menu_set_open(true); });
        frames(3);
        ASSERT_NE(page_window(), nullptr);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabGraphics);
        // The library keeps the height of a card out of sight from when it was last seen:
        // down the page and up again, so that each is seen at this size. Whole steps: the
        // library rounds a card's height down from where the card starts.
        const float step = std::max(std::round(page_window()->InnerRect.GetHeight() / 2), 1.0f);
        for (float at = 0; at <= page_window()->ScrollMax.y + step; at += step) scroll_to(at);
        for (float at = page_window()->ScrollMax.y; at >= 0; at -= step) scroll_to(at);
        scroll_to(0);
        const float length = page_window()->ContentSize.y, end = page_window()->ScrollMax.y;
        ASSERT_GT(end, 0) << "the page does not scroll";
        // The library rounds a window's place and its height towards 0, which is up for a
        // card above the window's top: each card may come out two pixels taller there,
        // and the page with them one more.
        float slack = 1;
        for (const ImGuiWindow* w : GImGui->Windows) slack += w->ParentWindow == page_window() ? 2 : 0;
        for (int eighth = 1; eighth <= 8; ++eighth) {
            scroll_to(std::round(end * static_cast<float>(eighth) / 8));
            EXPECT_NEAR(page_window()->ContentSize.y, length, slack) << "scrolled to " << page_window()->Scroll.y;
        }
        // Closed at the page's end, it opens again at its end.
        scroll_to(page_window()->ScrollMax.y);
        const float length_at_end = page_window()->ContentSize.y;
        ASSERT_EQ(page_window()->Scroll.y, page_window()->ScrollMax.y);
        test_support::capture_stdout([] { menu::menu_set_open_ex(false, true); });
        ASSERT_TRUE(until_still(0)) << "the menu did not close";
        test_support::capture_stdout([] { menu::menu_set_open_ex(true, true); });
        ASSERT_TRUE(until_still(menu::menu_layout(size.display.x, menu::menu_scale()).width));
        EXPECT_EQ(menu::menu_state().tab, menu::kTabGraphics);
        EXPECT_NEAR(page_window()->ContentSize.y, length_at_end, slack);
        EXPECT_NEAR(page_window()->Scroll.y, page_window()->ScrollMax.y, slack) << "the page opened short of its end";
    }
}

// Toasts and notices stand above the menu panel where their text reaches over it: a
// screenshot's toast and a notice shown while the menu was closed, and a Change disc
// answer that came while it was open, each naming a folder too wide to break beside the
// panel, at the smallest window, at both ends of the menu size. The draw lists come out
// in the order the screen is painted, so each toast's list comes after every list of
// the panel.
TEST_F(MenuWindowInput, EveryToastAndNoticeIsDrawnAboveTheMenuPanel) {
    struct LayoutWindow {
        ~LayoutWindow() {
            menu::menu_layout_window_set(0, 0);
            menu_toasts_clear();
        }
    } layout_window;
    const std::string shot = "/home/anna/My Talvor Games/The Marrowgate Kingdom screen shots/talvor 2026-12-30 10.10.10.png";
    for (const float menu_size : {1.0f, 2.5f}) {
        SCOPED_TRACE("640 x 480 at menu size " + std::to_string(menu_size));
        display_size() = ImVec2(640, 480);
        menu::menu_layout_window_set(640, 480);
        settings_set_float("menu.scale", menu_size);
        menu_toasts_clear();
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        frames(2);
        // The screenshot's toast comes while the menu is hidden, before it is back.
        test_support::capture_stdout([&] {
            menu_toast_path(PathText().add("Screenshot saved: ").add_path(shot));
            menu_notice_path(PathText()
                                 .add("Files that were not saves were moved out of ")
                                 .add_path("/home/anna/My Talvor Games/The Marrowgate Kingdom memory card/USA/Card A"),
                             10);
        });
        for (int i = 0; i < 3; ++i) frame_with_toasts(display_size(), printed());
        test_support::capture_stdout([] {
            menu::menu_set_open(true);
            menu_toast_path(PathText()
                                .add("Saved: the game starts with ")
                                .add_path("/home/anna/Games/My GameCube discs, backed up from the console/"
                                          "Talvor (USA).iso")
                                .add(" from the next start"));
        });
        for (int i = 0; i < 4; ++i) frame_with_toasts(display_size(), printed());
        const ImGuiWindow* panel = ImGui::FindWindowByName("##settings_menu");
        ASSERT_NE(panel, nullptr);
        const ImDrawData* data = ImGui::GetDrawData();
        ASSERT_NE(data, nullptr);
        const auto list_index = [&](const ImDrawList* list) {
            for (int i = 0; i < data->CmdListsCount; ++i)
                if (data->CmdLists[i] == list) return i;
            return -1;
        };
        int panel_last = -1;
        for (const ImGuiWindow* w : GImGui->Windows)
            if (w->Active && w->RootWindow == panel) panel_last = std::max(panel_last, list_index(w->DrawList));
        ASSERT_GE(panel_last, 0);
        ASSERT_EQ(menu_toast_count(), 3);
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
        for (int i = 0; i < menu_toast_count(); ++i) {
            SCOPED_TRACE(menu_toast_at(i)->text);
            char name[32];
            std::snprintf(name, sizeof name, "##toast%d", i);
            const ImGuiWindow* toast = ImGui::FindWindowByName(name);
            ASSERT_NE(toast, nullptr);
            // The toast's own letters where the panel lies: what the panel would hide.
            int over_panel = 0;
            for (const ImDrawVert& v : toast->DrawList->VtxBuffer)
                over_panel += v.col == text && panel->Rect().Contains(v.pos) ? 1 : 0;
            EXPECT_GT(over_panel, 0) << "the toast's text is clear of the panel: the case tests little";
            EXPECT_GT(list_index(toast->DrawList), panel_last) << "the panel is painted over the toast's text";
        }
    }
}

// A long toast (Change disc's refusal of a file that is no disc image, given with the
// menu open beside it) stays whole inside the window at every window and menu size:
// at 640 x 480 and size 2.5 it takes the window's width and a smaller font rather than
// run off its top edge, and its last line is read.
TEST_F(MenuWindowInput, ALongToastBesideTheOpenMenuStaysWholeInsideTheWindow) {
    struct LayoutWindow {
        ~LayoutWindow() {
            menu::menu_layout_window_set(0, 0);
            menu_toasts_clear();
        }
    } layout_window;
    const std::string path = "/home/anna/discs/notes.txt";
    const struct {
        float width, height, size;
    } cases[] = {{640, 480, 1}, {640, 480, 2.5f}, {1280, 720, 1}, {1920, 1080, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)) + " at menu size " +
                     std::to_string(c.size));
        display_size() = ImVec2(c.width, c.height);
        menu::menu_layout_window_set(c.width, c.height);
        settings_set_float("menu.scale", c.size);
        menu_toasts_clear();
        test_support::capture_stdout([&] {
            menu::menu_set_open(true);
            menu_toast_path(PathText()
                                .add("Cannot open the game disc image: ")
                                .add_path(path)
                                .add(": it is not a disc image this program can read (ISO or GCM, RVZ, WIA, WBFS, "
                                     "CISO, GCZ or TGC). The file is not a GameCube disc image in any supported form: it starts "
                                     "with 23 20 74 61 6c 76 6f 72 (unsupported container). Nothing changed."));
        });
        for (int i = 0; i < 4; ++i) frame_with_toasts(display_size(), printed());
        const ImGuiWindow* toast = ImGui::FindWindowByName("##toast0");
        ASSERT_NE(toast, nullptr);
        const ImRect r = toast->Rect();
        EXPECT_GE(r.Min.x, 0);
        EXPECT_GE(r.Min.y, 0) << "the toast runs off the window's top edge";
        EXPECT_LE(r.Max.x, c.width);
        EXPECT_LE(r.Max.y, c.height);
        // The window holds all its text: none is clipped off inside it.
        EXPECT_LE(toast->ContentSize.y + 2 * toast->WindowPadding.y, r.GetHeight() + 1);
    }
}

}  // namespace

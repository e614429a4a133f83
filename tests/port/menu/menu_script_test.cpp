// The --menu-script queue: what each item of the text queues and the sentence that
// refuses a bad one, and what the items do when their frame comes: in the order
// written, once, through SDL events for keys and the mouse, the menu's own state for
// tabs, the panel and scrolling, and a virtual gamepad whose Back the menu sees.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/menu_window_input.h"
#include "tests/support/run_program.h"

namespace {

struct QueuedItem {
    int32_t frame;
    MenuScriptOp op;
    int32_t first;
    int32_t second;
    std::string text;
};

std::vector<QueuedItem> queued() {
    std::vector<QueuedItem> out;
    for (const MenuScriptItem& item : menu_script_items())
        out.push_back({item.frame, item.op, item.first_number, item.second_number, item.text});
    return out;
}

void expect_items(const std::vector<QueuedItem>& got, const std::vector<QueuedItem>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(got[i].frame, want[i].frame);
        EXPECT_EQ(got[i].op, want[i].op);
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_EQ(got[i].second, want[i].second);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

class MenuScriptParse : public ::testing::Test {
protected:
    void TearDown() override { menu_script_parse("", message_, sizeof message_); }
    char message_[256] = "";
};

using Op = MenuScriptOp;

TEST_F(MenuScriptParse, EachItemQueuesWhatItsOpAsks) {
    const std::string toast_70(70, 't');
    const struct {
        std::string text;
        std::vector<QueuedItem> items;
    } cases[] = {
        {"", {}},
        {"5:key=F1", {{5, Op::KeyDown, SDL_SCANCODE_F1, 0, ""}, {7, Op::KeyUp, SDL_SCANCODE_F1, 0, ""}}},
        {"5:key=F1:up", {{5, Op::KeyUp, SDL_SCANCODE_F1, 0, ""}}},
        {"5:key=F1:down", {{5, Op::KeyDown, SDL_SCANCODE_F1, 0, ""}}},
        {"5:key=F1:tap", {{5, Op::KeyDown, SDL_SCANCODE_F1, 0, ""}, {7, Op::KeyUp, SDL_SCANCODE_F1, 0, ""}}},
        // A key pressed at the last frame there is is released there, not at a wrapped frame.
        {"2147483646:key=F1",
         {{2147483646, Op::KeyDown, SDL_SCANCODE_F1, 0, ""}, {INT32_MAX, Op::KeyUp, SDL_SCANCODE_F1, 0, ""}}},
        {"0:open,", {{0, Op::Open, 0, 0, ""}}},
        {"1:close,2:toggle,3:cancel,4:shot",
         {{1, Op::Close, 0, 0, ""}, {2, Op::Toggle, 0, 0, ""}, {3, Op::Cancel, 0, 0, ""}, {4, Op::Shot, 0, 0, ""}}},
        {"10:tab=versus,11:tab=help", {{10, Op::Tab, menu::kTabVersus, 0, ""}, {11, Op::Tab, menu::kTabHelp, 0, ""}}},
        {"1:panel=0,2:panel=7,3:scroll=340",
         {{1, Op::Panel, 0, 0, ""}, {2, Op::Panel, 7, 0, ""}, {3, Op::Scroll, 340, 0, ""}}},
        {"3:capture=menu:pad,4:capture=cstick_right:kb,5:capture=a:joy",
         {{3, Op::Capture, menu::kCaptureMenuKey, 0, ""}, {4, Op::Capture, 19, 1, ""}, {5, Op::Capture, 0, 0, ""}}},
        {"1:toast=" + toast_70, {{1, Op::Toast, 0, 0, toast_70.substr(0, 63)}}},
        {"1:search=menu size", {{1, Op::Search, 0, 0, "menu size"}}},
        {"1:text=/discs/qz.iso,2:text=" + std::string(63, 'p'),
         {{1, Op::Text, 0, 0, "/discs/qz.iso"}, {2, Op::Text, 0, 0, std::string(63, 'p')}}},
        {"0:vpad=attach,0:vpad=up:nonsense,1:vpad=down:back",
         {{0, Op::Vpad, 0, 0, "attach"}, {0, Op::Vpad, 0, 0, "up:nonsense"}, {1, Op::Vpad, 0, 0, "down:back"}}},
        {"1:debugmenu=open,2:debugmenu=leave,3:debugmenu=raw,4:debugmenu=rawleave",
         {{1, Op::DebugMenu, 1, 0, ""}, {2, Op::DebugMenu, 2, 0, ""}, {3, Op::DebugMenu, 3, 0, ""},
          {4, Op::DebugMenu, 4, 0, ""}}},
        {"1:disc=change,2:disc=verify", {{1, Op::Disc, 0, 0, ""}, {2, Op::Disc, 1, 0, ""}}},
        {"1:versus=start,2:versus=back", {{1, Op::Versus, 0, 0, "start"}, {2, Op::Versus, 0, 0, "back"}}},
        {"1:mouse=-5:700", {{1, Op::Mouse, -5, 700, ""}}},
        {"1:mouse=2147483647:-2147483647", {{1, Op::Mouse, INT32_MAX, -INT32_MAX, ""}}},
        {"1:mouse=-2147483648:0", {{1, Op::Mouse, INT32_MIN, 0, ""}}},
        // Leading zeros change no number, the most negative one's neither.
        {"5:mouse=-02147483648:10", {{5, Op::Mouse, INT32_MIN, 10, ""}}},
        {"5:mouse=007:-0002147483647", {{5, Op::Mouse, 7, -INT32_MAX, ""}}},
        {"1:cheat=on", {{1, Op::Cheat, 0, 0, "on"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(menu_script_parse(c.text.c_str(), message_, sizeof message_), 0) << message_;
        expect_items(queued(), c.items);
    }
}

TEST_F(MenuScriptParse, ABadItemRefusesTheScriptWithItsSentence) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"0:open,,1:close", "menu script: '' is not FRAME:op"},
        {"open", "menu script: 'open' is not FRAME:op"},
        // A frame is digits alone: atoi would play "10x" at 10 and "abc" at 0.
        {"0:open,10x:close", "menu script: FRAME is not a number from 0 to 2147483647 in '10x:close'"},
        {"abc:open", "menu script: FRAME is not a number from 0 to 2147483647 in 'abc:open'"},
        {":open", "menu script: FRAME is not a number from 0 to 2147483647 in ':open'"},
        {"-3:open", "menu script: FRAME is not a number from 0 to 2147483647 in '-3:open'"},
        {"2147483648:open", "menu script: FRAME is not a number from 0 to 2147483647 in '2147483648:open'"},
        // A panel flag and a scroll position are read whole too: atoi would take "abc" as 0.
        {"1:panel=abc", "menu script: panel is not a number from 0 to 2147483647 in '1:panel=abc'"},
        {"1:panel=", "menu script: panel is not a number from 0 to 2147483647 in '1:panel='"},
        {"1:scroll=40px", "menu script: scroll is not a number from 0 to 2147483647 in '1:scroll=40px'"},
        {"1:scroll=-40", "menu script: scroll is not a number from 0 to 2147483647 in '1:scroll=-40'"},
        {"1:scroll=2147483648", "menu script: scroll is not a number from 0 to 2147483647 in '1:scroll=2147483648'"},
        {"1:toast=" + std::string(152, 'x'), "menu script: item too long"},
        {"1:text=" + std::string(64, 'p'), "menu script: text= takes up to 63 characters, not 64"},
        {"1:tab=nowhere",
         "menu script: unknown tab 'nowhere' (graphics audio controls enhancements cheats mods versus developer "
         "help)"},
        {"1:key=NoSuchKey:up", "menu script: unknown key 'NoSuchKey'"},
        {"1:capture=a",
         "menu script: capture expects SLOT:kb|pad (SLOT is a slot id like a, start, lstick_up, or menu)"},
        {"1:capture=zz:kb", "menu script: unknown slot 'zz'"},
        {"1:vpad=press",
         "menu script: vpad expects attach, detach, down:<button> or up:<button> (SDL gamepad button names)"},
        {"0:vpad=down:nonsense", "menu script: unknown gamepad button 'nonsense'"},
        {"1:debugmenu=close", "menu script: debugmenu=open|leave|raw|rawleave, not 'close'"},
        {"1:disc=eject", "menu script: disc=change|verify, not 'eject'"},
        {"1:versus=go", "versus=start or versus=back"},
        {"1:mouse=5", "menu script: mouse=X:Y"},
        {"1:click=5:y", "menu script: click=X:Y"},
        {"1:mouse=5:6:7", "menu script: mouse=X:Y"},
        // Read whole, as the frame is: sscanf would queue 4294967297 as 1 and take blanks.
        {"5:mouse=4294967297:0", "menu script: mouse=X:Y"},
        {"5:mouse=0:2147483648", "menu script: mouse=X:Y"},
        {"5:mouse=-2147483649:0", "menu script: mouse=X:Y"},
        {"5:mouse=-02147483649:0", "menu script: mouse=X:Y"},
        {"1:mouse= 1: 2", "menu script: mouse=X:Y"},
        {"1:mouse=1:+2", "menu script: mouse=X:Y"},
        {"1:mouse=--1:2", "menu script: mouse=X:Y"},
        {"1:mouse=-:2", "menu script: mouse=X:Y"},
        {"1:clickon=", "menu script: clickon=NAME, a tab's title or a button's text of 1 to 63 characters"},
        {"1:clickon=" + std::string(64, 'x'),
         "menu script: clickon=NAME, a tab's title or a button's text of 1 to 63 characters"},
        {"1:wheelto=", "menu script: wheelto=NAME, a tab's title or a button's text of 1 to 63 characters"},
        {"1:wheel=5:6", "menu script: wheel=X:Y:NOTCHES, with 1 to 100 notches up the page or -1 to -100 down it"},
        {"1:wheel=5:6:0", "menu script: wheel=X:Y:NOTCHES, with 1 to 100 notches up the page or -1 to -100 down it"},
        {"1:wheel=5:6:-101",
         "menu script: wheel=X:Y:NOTCHES, with 1 to 100 notches up the page or -1 to -100 down it"},
        {"1:wheel=5:y:-1", "menu script: wheel=X:Y:NOTCHES, with 1 to 100 notches up the page or -1 to -100 down it"},
        {"1:fly=high", "menu script: unknown op 'fly'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        message_[0] = '\0';
        EXPECT_EQ(menu_script_parse(c.text.c_str(), message_, sizeof message_), -1);
        EXPECT_STREQ(message_, c.message);
    }
    // 159 characters are an item; the refusal keeps what was queued before it.
    ASSERT_EQ(menu_script_parse(("1:toast=" + std::string(151, 'x')).c_str(), message_, sizeof message_), 0)
        << message_;
    EXPECT_EQ(menu_script_parse("1:open,2:fly", message_, sizeof message_), -1);
    EXPECT_EQ(menu_script_items().size(), 1u);
}

// A context set up as the program sets up the menu's, for the items that act on it.
class MenuScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        ImGui::CreateContext();
        test_support::capture_stdout([] { menu::menu_imgui_setup(nullptr); });
        saved_state_ = menu::menu_state();
        menu::menu_state() = menu::MenuState{};
    }
    void TearDown() override {
        menu_script_parse("", message_, sizeof message_);
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        menu::menu_state() = saved_state_;
        ImGui::DestroyContext();
        settings_clear();
    }
    std::string parse_and_run(const char* text, int32_t frame) {
        EXPECT_EQ(menu_script_parse(text, message_, sizeof message_), 0) << message_;
        return test_support::capture_stdout([frame] { menu_script_run(frame); });
    }
    static std::string run(int32_t frame) {
        return test_support::capture_stdout([frame] { menu_script_run(frame); });
    }
    char message_[256] = "";
    test_support::TempDir dir_;
    menu::MenuState saved_state_;
};

TEST_F(MenuScriptRun, ItemsWhoseFrameHasComeRunOnceInTheOrderWritten) {
    EXPECT_EQ(parse_and_run("3:toast=b,1:toast=a,9:toast=c", 5), "[menu] b\n[menu] a\n");
    EXPECT_EQ(run(5), "") << "an item runs once";
    EXPECT_EQ(run(9), "[menu] c\n");
}

// A disc=change while the answer before it is still being checked waits for that
// check, however long the image's files take to read: a script means one thing
// however fast the machine is.
TEST_F(MenuScriptRun, ADiscChangeWaitsWhileTheAnswerBeforeItIsChecked) {
    const std::string first = dir_.file("first.iso"), second = dir_.file("second.iso");
    disc_test::write_disc(first);
    disc_test::write_disc(second);
    setenv("PORT_DISC_DIALOG", (first + "|" + second).c_str(), 1);
    char text[400] = {};
    const auto answer = [&] {
        int result = 0;
        test_support::capture_stdout([&] {
            for (int i = 0; i < 6000 && result == 0; ++i)
                if ((result = disc_change_poll(text, sizeof text)) == 0) SDL_Delay(5);
        });
        return result;
    };
    test_support::capture_stdout([&] {
        disc_change_begin(nullptr);
        EXPECT_EQ(disc_change_poll(text, sizeof text), 0) << "its files are read on a thread of their own";
    });
    ASSERT_TRUE(disc_change_checking());
    const std::string put_off = parse_and_run("5:disc=change", 5);
    EXPECT_EQ(put_off, "") << "not ignored, not begun while the first is checked";
    EXPECT_EQ(answer(), 1) << text;
    EXPECT_EQ(std::string(settings_get_string("disc.path")), first);
    const std::string begun = run(6);
    EXPECT_EQ(begun, "[disc] Change disc: answered by PORT_DISC_DIALOG: " + second + "\n");
    EXPECT_EQ(answer(), 1) << text;
    EXPECT_EQ(std::string(settings_get_string("disc.path")), second);
    unsetenv("PORT_DISC_DIALOG");
}

TEST_F(MenuScriptRun, TabPanelAndScrollItemsSetTheMenusState) {
    menu::MenuState& s = menu::menu_state();
    trace_set_developer_mode(0);
    EXPECT_EQ(parse_and_run("10:tab=versus", 10), "[menu] opened on Versus\n");
    EXPECT_TRUE(menu::menu_is_open());
    EXPECT_EQ(s.tab, menu::kTabVersus);
    EXPECT_EQ(s.requested_tab, menu::kTabVersus);
    EXPECT_EQ(s.focus_tab, -1);
    EXPECT_EQ(s.panel, 1);

    EXPECT_EQ(parse_and_run("1:tab=developer", 1), "[menu] the Developer tab needs --developer\n");
    EXPECT_EQ(s.tab, menu::kTabVersus) << "the menu stays on the tab it showed";

    parse_and_run("1:panel=0,1:scroll=340", 1);
    EXPECT_EQ(s.panel, 0);
    EXPECT_TRUE(menu::menu_is_open()) << "a hidden panel keeps the menu open";
    EXPECT_EQ(s.scroll_request, 340.0f);
    parse_and_run("1:close,2:toggle", 2);
    EXPECT_TRUE(menu::menu_is_open());
}

// Key and mouse items reach the program as the system's own events would.
TEST_F(MenuScriptRun, KeyAndMouseItemsBecomeSdlEvents) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    parse_and_run("4:key=F1,4:mouse=12:34", 4);
    SDL_Event e[4];
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP), 1);
    EXPECT_EQ(e[0].type, SDL_EVENT_KEY_DOWN);
    EXPECT_EQ(e[0].key.scancode, SDL_SCANCODE_F1);
    EXPECT_EQ(e[0].key.key, SDLK_F1);
    EXPECT_TRUE(e[0].key.down);
    EXPECT_FALSE(e[0].key.repeat);
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_MOTION), 1);
    EXPECT_EQ(e[0].motion.x, 12.0f);
    EXPECT_EQ(e[0].motion.y, 34.0f);
    run(5);
    EXPECT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP), 0)
        << "the release waits two frames";
    run(6);
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP), 1);
    EXPECT_EQ(e[0].type, SDL_EVENT_KEY_UP);
    EXPECT_FALSE(e[0].key.down);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A modifier the script holds goes with every key event until it is let go, as the
// keyboard's does: Left Alt down then Return is Alt+Return, Ctrl and Shift held make
// Ctrl+Shift+Tab. Items of a frame run in the order written, a key's release after it.
TEST_F(MenuScriptRun, HeldModifiersGoWithTheKeysPressedWhileTheyAreDown) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    parse_and_run("1:key=Left Alt:down,1:key=Return,1:key=Left Alt:up,1:key=Return,"
                  "1:key=Left Ctrl:down,1:key=Left Shift:down,1:key=Tab,1:key=Left Shift:up,1:key=Left Ctrl:up",
                  9);
    const struct {
        SDL_Scancode code;
        bool down;
        SDL_Keymod mod;
    } expected[] = {
        {SDL_SCANCODE_LALT, true, SDL_KMOD_LALT},
        {SDL_SCANCODE_RETURN, true, SDL_KMOD_LALT},
        {SDL_SCANCODE_RETURN, false, SDL_KMOD_LALT},
        {SDL_SCANCODE_LALT, false, SDL_KMOD_NONE},
        {SDL_SCANCODE_RETURN, true, SDL_KMOD_NONE},
        {SDL_SCANCODE_RETURN, false, SDL_KMOD_NONE},
        {SDL_SCANCODE_LCTRL, true, SDL_KMOD_LCTRL},
        {SDL_SCANCODE_LSHIFT, true, SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_TAB, true, SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_TAB, false, SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_LSHIFT, false, SDL_KMOD_LCTRL},
        {SDL_SCANCODE_LCTRL, false, SDL_KMOD_NONE},
    };
    SDL_Event e[16];
    const int count = SDL_PeepEvents(e, 16, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP);
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(e[i].key.scancode, expected[i].code);
        EXPECT_EQ(e[i].key.down, expected[i].down);
        EXPECT_EQ(e[i].key.mod, expected[i].mod);
    }
    // A new script starts with no modifier held.
    parse_and_run("1:key=Left Alt:down", 1);
    parse_and_run("1:key=Return", 1);
    ASSERT_EQ(SDL_PeepEvents(e, 16, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP), 2);
    EXPECT_EQ(e[1].key.mod, SDL_KMOD_NONE);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A click is the pointer moved to its point and the left button down there at its
// frame, up two frames later.
TEST_F(MenuScriptRun, AClickMovesThePointerAndPressesTheLeftButtonThere) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    parse_and_run("4:click=120:-3", 4);
    SDL_Event e[4];
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 2);
    EXPECT_EQ(e[0].type, SDL_EVENT_MOUSE_MOTION);
    EXPECT_EQ(e[0].motion.x, 120.0f);
    EXPECT_EQ(e[0].motion.y, -3.0f);
    EXPECT_EQ(e[1].type, SDL_EVENT_MOUSE_BUTTON_DOWN);
    EXPECT_EQ(e[1].button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(e[1].button.x, 120.0f);
    EXPECT_EQ(e[1].button.y, -3.0f);
    run(5);
    EXPECT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 0);
    run(6);
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 1);
    EXPECT_EQ(e[0].type, SDL_EVENT_MOUSE_BUTTON_UP);
    EXPECT_EQ(e[0].button.x, 120.0f);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A click on a named item lands on the middle of the button the menu's frame before
// drew, and lets go two frames later; an item no longer drawn (its page left a frame
// before) or drawn only off the screen (where the search's index draws every page) is
// not clicked where it stood, and the line says so.
TEST_F(MenuScriptRun, AClickOnANamedItemLandsWhereTheMenuDrewIt) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640, 480);
    io.DeltaTime = 1.0f / 60;
    io.Fonts->Build();
    ImVec2 middle;
    const auto frame = [&](bool with_button, bool in_a_window_without_mouse = false) {
        ImGui::NewFrame();
        if (in_a_window_without_mouse) {
            ImGui::SetNextWindowPos(ImVec2(-40000, 0));
            ImGui::Begin("Index", nullptr, ImGuiWindowFlags_NoInputs);
            ImGui::BeginChild("Page");
            menu::menu_button("Change disc...");
            ImGui::EndChild();
            ImGui::End();
        }
        ImGui::SetNextWindowPos(ImVec2(100, 50));
        ImGui::Begin("Page");
        ImGui::Button("Other");
        if (with_button) {
            menu::menu_button("Change disc...");
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            middle = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
        }
        ImGui::End();
        ImGui::EndFrame();
    };
    frame(true);
    frame(true);
    char expected[96];
    std::snprintf(expected, sizeof expected, "[menu] clickon=Change disc...: clicked at %.0f:%.0f\n", middle.x,
                  middle.y);
    EXPECT_EQ(parse_and_run("4:clickon=Change disc...", 4), expected);
    SDL_Event e[4];
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 2);
    EXPECT_EQ(e[0].type, SDL_EVENT_MOUSE_MOTION);
    EXPECT_EQ(e[0].motion.x, middle.x);
    EXPECT_EQ(e[0].motion.y, middle.y);
    EXPECT_EQ(e[1].type, SDL_EVENT_MOUSE_BUTTON_DOWN);
    EXPECT_EQ(e[1].button.x, middle.x);
    run(6);
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 1);
    EXPECT_EQ(e[0].type, SDL_EVENT_MOUSE_BUTTON_UP);

    frame(false);
    frame(false);
    EXPECT_EQ(parse_and_run("8:clickon=Change disc...", 8),
              "[menu] clickon=Change disc...: the menu shows nothing of that name to click\n");
    EXPECT_EQ(parse_and_run("8:clickon=Nowhere", 8),
              "[menu] clickon=Nowhere: the menu shows nothing of that name to click\n");
    frame(false, true);
    frame(false, true);
    EXPECT_EQ(parse_and_run("9:clickon=Change disc...", 9),
              "[menu] clickon=Change disc...: the menu shows nothing of that name to click\n");
    EXPECT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_UP), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A button half under the page's bottom edge is clicked on its part in view, where a
// player clicks it, not at its middle, which lies on what covers the rest; and a page
// of many names drawn after another keeps the places of the items still drawn.
TEST_F(MenuScriptRun, AClickOnANamedItemHitsItsPartInViewAmongManyNames) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640, 4000);  // room for every button
    io.DeltaTime = 1.0f / 60;
    io.Fonts->Build();
    float page_bottom = 0, button_bottom = 0;
    const auto frame = [&](const char* names) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 4000));
        ImGui::Begin("Menu");
        menu::menu_button("Help");
        for (int i = 0; i < 60; ++i) menu::menu_button((std::string(names) + std::to_string(i)).c_str());
        ImGui::BeginChild("Page", ImVec2(300, 60));
        ImGui::Dummy(ImVec2(10, 50));
        menu::menu_button("Change disc...");
        button_bottom = ImGui::GetItemRectMax().y;
        page_bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
        ImGui::EndChild();
        ImGui::End();
        ImGui::EndFrame();
    };
    frame("A");
    frame("B");  // 60 new names after the 60 of the frame before: more than are kept
    ASSERT_GT(button_bottom, page_bottom) << "the button reaches below the page";
    EXPECT_NE(parse_and_run("4:clickon=Help", 4).find("clicked at"), std::string::npos);
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    EXPECT_NE(parse_and_run("4:clickon=Change disc...", 4).find("clicked at"), std::string::npos);
    SDL_Event e[4];
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_MOTION), 1);
    EXPECT_LT(e[0].motion.y, page_bottom);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The menu library's memory, a context's always in one block.
struct OneContextBlock {
    alignas(std::max_align_t) static inline unsigned char block[sizeof(ImGuiContext)];
    static void* alloc(size_t size, void*) { return size == sizeof(ImGuiContext) ? block : std::malloc(size); }
    static void release(void* p, void*) {
        if (p != block) std::free(p);
    }
};

// A menu made anew in the memory of the one destroyed before it starts with no places:
// the old menu's names, drawn in frames later than any of the new one's, are not
// clicked, and the new menu's own are. Both menus' contexts are made in one block of
// memory, as the allocator may well do.
TEST_F(MenuScriptRun, AMenuMadeAnewClicksNoneOfTheOldMenusPlaces) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    ImGuiMemAllocFunc saved_alloc = nullptr;
    ImGuiMemFreeFunc saved_free = nullptr;
    void* saved_user = nullptr;
    ImGui::GetAllocatorFunctions(&saved_alloc, &saved_free, &saved_user);
    const auto make_menu = [] {
        ImGui::CreateContext();
        test_support::capture_stdout([] { menu::menu_imgui_setup(nullptr); });
    };
    const auto frame = [](const std::vector<std::string>& names) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640, 8000);  // room for every button
        io.DeltaTime = 1.0f / 60;
        io.Fonts->Build();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 8000));
        ImGui::Begin("Menu");
        for (const std::string& name : names) menu::menu_button(name.c_str());
        ImGui::End();
        ImGui::EndFrame();
    };
    ImGui::DestroyContext();
    ImGui::SetAllocatorFunctions(OneContextBlock::alloc, OneContextBlock::release);
    make_menu();
    std::vector<std::string> old_names;  // every place taken
    for (int i = 0; i < 100; ++i) old_names.push_back("Old " + std::to_string(i));
    for (int i = 0; i < 10; ++i) frame(old_names);
    ImGui::DestroyContext();
    make_menu();
    frame({"Help"});
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    EXPECT_EQ(parse_and_run("4:clickon=Old 50", 4),
              "[menu] clickon=Old 50: the menu shows nothing of that name to click\n");
    EXPECT_NE(parse_and_run("5:clickon=Help", 5).find("clicked at"), std::string::npos);
    // The fixture's own menu, made as usual, for its end.
    ImGui::DestroyContext();
    ImGui::SetAllocatorFunctions(saved_alloc, saved_free, saved_user);
    make_menu();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The wheel turns where the pointer stands: the pointer moves to the point first.
TEST_F(MenuScriptRun, TheWheelMovesThePointerThereAndTurnsByItsNotches) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    parse_and_run("2:wheel=200:300:-3", 2);
    SDL_Event e[4];
    ASSERT_EQ(SDL_PeepEvents(e, 4, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_WHEEL), 2);
    EXPECT_EQ(e[0].type, SDL_EVENT_MOUSE_MOTION);
    EXPECT_EQ(e[0].motion.x, 200.0f);
    EXPECT_EQ(e[0].motion.y, 300.0f);
    EXPECT_EQ(e[1].type, SDL_EVENT_MOUSE_WHEEL);
    EXPECT_EQ(e[1].wheel.y, -3.0f);
    EXPECT_EQ(e[1].wheel.direction, SDL_MOUSEWHEEL_NORMAL);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The script's gamepad is an SDL gamepad like any other: its Back is what hold Back
// reads, and an unknown button in up: does nothing.
TEST_F(MenuScriptRun, TheVirtualGamepadsBackIsSeenByTheMenu) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD));
    EXPECT_EQ(parse_and_run("0:vpad=attach", 0), "[menu] virtual gamepad attached\n");
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    ASSERT_EQ(count, 1);
    SDL_Gamepad* pad = SDL_OpenGamepad(ids[0]);  // as the program's controller layer does
    SDL_free(ids);
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(SDL_GetGamepadName(pad), "Script gamepad");
    const struct {
        const char* item;
        int32_t held;
    } steps[] = {{"0:vpad=down:back", 1}, {"0:vpad=up:nonsense", 1}, {"0:vpad=up:back", 0}};
    for (const auto& step : steps) {
        parse_and_run(step.item, 0);
        SDL_UpdateGamepads();
        EXPECT_EQ(menu_back_held(), step.held) << step.item;
    }
    SDL_CloseGamepad(pad);
    parse_and_run("0:vpad=detach", 0);
    SDL_free(SDL_GetGamepads(&count));
    EXPECT_EQ(count, 0);
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

// wheelto= over the menu window itself: its notches reach the page as the event pump
// hands a player's wheel to the menu library.
class MenuScriptOverTheWindow : public test_support::MenuWindowInput {
protected:
    void SetUp() override {
        MenuWindowInput::SetUp();
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }
    void TearDown() override {
        char message[64];
        menu_script_parse("", message, sizeof message);
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        MenuWindowInput::TearDown();
    }
    // The script's frames from..to, each followed by a menu frame that takes the
    // pointer's events the script pushed; what the script printed.
    std::string script_frames(int32_t from, int32_t to) {
        std::string out;
        for (int32_t f = from; f <= to; ++f) {
            out += test_support::capture_stdout([f] { menu_script_run(f); });
            SDL_Event e[8];
            const int n = SDL_PeepEvents(e, 8, SDL_GETEVENT, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_WHEEL);
            ImGuiIO& io = ImGui::GetIO();
            for (int i = 0; i < n; ++i) {
                if (e[i].type == SDL_EVENT_MOUSE_MOTION) io.AddMousePosEvent(e[i].motion.x, e[i].motion.y);
                if (e[i].type != SDL_EVENT_MOUSE_WHEEL) continue;
                io.AddMousePosEvent(e[i].wheel.mouse_x, e[i].wheel.mouse_y);
                io.AddMouseWheelEvent(0, e[i].wheel.y);
                ++notches_;
            }
            frame();
        }
        return out;
    }
    int notches_ = 0;
};

// The wheel goes down the page a notch at a time until the item is whole in view, and
// says after how many; a name the page never draws stops the wheel at its limit, and
// the line says so; over no page nothing turns.
TEST_F(MenuScriptOverTheWindow, WheelToTurnsDownThePageUntilTheItemShowsAndSaysWhenItGivesUp) {
    display_size() = ImVec2(1280, 720);  // the Graphics page's end lies below its view
    frames(3);
    const char* const kLast = "Reset graphics to defaults";
    char message[160];
    ASSERT_EQ(menu_script_parse("0:wheelto=Reset graphics to defaults", message, sizeof message), 0) << message;
    std::string out = script_frames(0, 200);
    EXPECT_NE(out.find("[menu] wheelto=Reset graphics to defaults: in view after"), std::string::npos) << out;
    EXPECT_EQ(out.find("in view after 0 notches"), std::string::npos) << "it was in view at the page's top: " << out;
    EXPECT_GT(notches_, 0);
    EXPECT_GT(page_window()->Scroll.y, 0) << "the page did not go down";
    float x = 0, y = 0;
    ASSERT_TRUE(menu::item_place_middle(kLast, &x, &y));
    EXPECT_LT(y, page_window()->InnerClipRect.Max.y);
    ASSERT_EQ(menu_script_parse("0:wheelto=Reset graphics to defaults", message, sizeof message), 0);
    EXPECT_EQ(script_frames(201, 203), "[menu] wheelto=Reset graphics to defaults: in view after 0 notches\n");
    // Half of it under the page's bottom edge is not in view yet.
    menu::menu_state().scroll_request = page_window()->Scroll.y - (page_window()->InnerClipRect.Max.y - y);
    frames(2);
    ASSERT_TRUE(menu::item_place_middle(kLast, &x, &y));
    ASSERT_GT(y, page_window()->InnerClipRect.Max.y - 20) << "the button is not at the page's bottom edge";
    ASSERT_EQ(menu_script_parse("0:wheelto=Reset graphics to defaults", message, sizeof message), 0);
    EXPECT_EQ(script_frames(201, 203), "[menu] wheelto=Reset graphics to defaults: in view after 1 notch\n");

    notches_ = 0;
    ASSERT_EQ(menu_script_parse("0:wheelto=Nowhere", message, sizeof message), 0);
    out = script_frames(204, 400);
    EXPECT_EQ(out, "[menu] wheelto=Nowhere: not in view after 60 notches\n");
    EXPECT_EQ(notches_, 60);

    notches_ = 0;
    test_support::capture_stdout([] { menu::menu_set_open(false); });
    frames(30);  // faded out
    ASSERT_EQ(menu_script_parse("0:wheelto=Nowhere", message, sizeof message), 0);
    EXPECT_EQ(script_frames(401, 420), "[menu] wheelto=Nowhere: the menu shows no page to turn the wheel over\n");
    EXPECT_EQ(notches_, 0);
}

}  // namespace

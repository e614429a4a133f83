// The menu's core with a real menu library context: set-up, opening and closing with
// the pad's blocking, a tab opened by request and the line that names it, the
// settings saved on closing, what the toggle key answers to, and a screenshot taken
// without the menu in it, into a file of its own.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/app/command_line.h"
#include "port/src/trace/traces.h"
#include "port/src/input/input.h"
#include "platform/window/events.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/menu/menu_look.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

class MenuCore : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        ImGui::CreateContext();
        menu::menu_imgui_setup(nullptr);
        // The tab on show lasts for the process: each test starts where the program does.
        saved_state_ = menu::menu_state();
        menu::menu_state() = menu::MenuState{};
    }
    void TearDown() override {
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        menu::menu_state() = saved_state_;
        // The window's geometry (the edge a toast keeps clear of) outlives the frames
        // that drew it.
        menu::menu_window_reset();
        ImGui::DestroyContext();
        settings_clear();
    }
    test_support::TempDir dir_;
    menu::MenuState saved_state_;
};

TEST_F(MenuCore, SetUpTurnsTheLibrarysFilesOffAndTheMenuIsReady) {
    EXPECT_TRUE(menu::menu_ready());
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_EQ(ImGui::GetIO().LogFilename, nullptr);
    EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad);
    EXPECT_TRUE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
    // Ctrl+Tab steps the menu's categories, not the library's windows.
    EXPECT_EQ(ImGui::GetCurrentContext()->ConfigNavWindowingKeyNext, 0);
    EXPECT_EQ(ImGui::GetCurrentContext()->ConfigNavWindowingKeyPrev, 0);
}

TEST_F(MenuCore, TheMenuKeyIsOfferedByTheKeysNameOnlyWhenTheSettingNamesAKey) {
    const struct {
        const char* setting;
        const char* offered;
    } cases[] = {{"F1", "F1"}, {"end", "End"}, {"not a key", ""}, {"", ""}};
    for (const auto& c : cases) {
        settings_set_string("menu.toggle_key", c.setting);
        EXPECT_STREQ(menu_toggle_key_name(), c.offered) << "'" << c.setting << "'";
    }
}

TEST_F(MenuCore, OpeningTwiceDoesNothingAndClosingSavesAndUnblocks) {
    std::string out = test_support::capture_stdout([] {
        menu::menu_set_open(true);
        menu::menu_set_open(true);
    });
    EXPECT_EQ(out, "[menu] opened on Graphics\n");
    EXPECT_TRUE(input_is_blocked());
    settings_set_int("audio.master", 55);
    out = test_support::capture_stdout([] { menu::menu_set_open(false); });
    EXPECT_FALSE(input_is_blocked());
    EXPECT_NE(test_support::read_text_file(dir_.file("talvor_qz.ini")).find("audio.master = 55"), std::string::npos);

    settings_set_int("menu.block_input", 0);
    test_support::capture_stdout([] { menu::menu_set_open(true); });
    EXPECT_FALSE(input_is_blocked()) << "menu.block_input off leaves the pad with the game";
}

TEST_F(MenuCore, ATabOpenedByRequest) {
    test_support::capture_stdout([] { menu::menu_open_tab("audio"); });
    menu::MenuState& s = menu::menu_state();
    EXPECT_TRUE(menu::menu_is_open());
    EXPECT_EQ(s.requested_tab, menu::kTabAudio);
    EXPECT_EQ(s.focus_tab, menu::kTabAudio);
    test_support::capture_stdout([] { menu::menu_open_tab("nowhere"); });
    EXPECT_EQ(s.requested_tab, menu::kTabAudio) << "an unknown id does nothing";
}

TEST_F(MenuCore, TheOpeningLineNamesTheTabThatOpens) {
    const struct {
        const char* id;
        bool developer_mode;
        const char* line;
    } cases[] = {
        {"versus", false, "[menu] opened on Versus\n"},
        {"help", false, "[menu] opened on Help\n"},
        {"developer", true, "[menu] opened on Developer\n"},
        // Hidden outside developer mode: the window stays on the tab it showed.
        {"developer", false, "[menu] opened on Cheats\n"},
    };
    for (const auto& c : cases) {
        menu::MenuState& s = menu::menu_state();
        s.tab = menu::kTabCheats;
        s.requested_tab = -1;
        trace_set_developer_mode(c.developer_mode ? 1 : 0);
        const std::string out = test_support::capture_stdout([&] { menu::menu_open_tab(c.id); });
        EXPECT_EQ(out, c.line) << c.id;
        test_support::capture_stdout([] { menu::menu_set_open(false); });
    }
    trace_set_developer_mode(0);
}

PlatformEvent key_event(uint32_t type, SDL_Scancode scancode, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.scancode = scancode;
    e.key.repeat = repeat;
    e.key.down = type == SDL_EVENT_KEY_DOWN;
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    std::memcpy(event.payload, &e, sizeof e);
    return event;
}

// Only a fresh press of the menu key toggles: not its repeat or release, not another
// key, not while a text field or a key capture has the keyboard, and nothing at all
// when the setting names no key.
TEST_F(MenuCore, TheToggleKeyTogglesOnAFreshPressOfItsKeyOnly) {
    struct Case {
        const char* name;
        const char* toggle_key;
        uint32_t type;
        SDL_Scancode scancode;
        bool repeat;
        bool text_field;
        bool capture;
        bool toggles;
    };
    const Case cases[] = {
        {"a press of the key", "F1", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F1, false, false, false, true},
        {"another key named", "Home", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_HOME, false, false, false, true},
        {"a repeat", "F1", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F1, true, false, false, false},
        {"a release", "F1", SDL_EVENT_KEY_UP, SDL_SCANCODE_F1, false, false, false, false},
        {"another key", "F1", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F2, false, false, false, false},
        {"typed into a text field", "F1", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F1, false, true, false, false},
        {"while a key is captured", "F1", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F1, false, false, true, false},
        {"no key named", "", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_UNKNOWN, false, false, false, false},
        {"an unknown name", "NoSuchKey", SDL_EVENT_KEY_DOWN, SDL_SCANCODE_UNKNOWN, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_set_string("menu.toggle_key", c.toggle_key);
        menu_test_set_text_input(c.text_field);
        if (c.capture) test_support::capture_stdout([] { menu_capture_start(0, true); });
        const PlatformEvent event = key_event(c.type, c.scancode, c.repeat);
        test_support::capture_stdout([&] { menu_on_key_event(&event); });
        EXPECT_EQ(menu::menu_is_open(), c.toggles);
        menu_capture_cancel();
        menu_test_set_text_input(false);
        test_support::capture_stdout([] { menu::menu_set_open(false); });
    }
}

// A screenshot hides all of the menu's drawing for the three frames before the one
// that takes it (the picture taken is the last one presented); a second request while
// counting does not restart the count, and a notice's clock waits for the menu to show.
TEST_F(MenuCore, AScreenshotIsTakenOnTheFourthFrameWithTheMenuHiddenUntilThen) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 960);
    io.DeltaTime = 1.0f / 60;
    io.Fonts->Build();
    settings_set_string("dev.screenshot_dir", dir_.file("shots").c_str());
    menu_toasts_clear();
    const auto frame = [](int32_t n) {
        return test_support::capture_stdout([n] {
            ImGui::NewFrame();
            menu_frame(n);
            ImGui::EndFrame();
        });
    };
    frame(1);
    menu::menu_request_screenshot();
    test_support::capture_stdout([] { menu_notice("The memory card folder is missing", 10.0); });
    for (int32_t n = 2; n <= 4; ++n) {
        EXPECT_EQ(frame(n), "") << "frame " << n;
        EXPECT_TRUE(menu::menu_ui_hidden()) << "frame " << n;
        if (n == 2) menu::menu_request_screenshot();
    }
    ASSERT_EQ(menu_toast_count(), 1);
    EXPECT_EQ(menu_toast_at(0)->expires_ns, 0u) << "a notice's clock waits while the menu hides";
    const std::string out = frame(5);
    EXPECT_FALSE(menu::menu_ui_hidden());
    EXPECT_EQ(out.rfind("[menu] Screenshot failed: ", 0), 0u) << out;  // no picture was presented here
    // The name the shot took is given back: no empty file stays for it.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.file("shots"))) << "a failed shot left a file";
    ASSERT_EQ(menu_toast_count(), 2);
    EXPECT_NE(menu_toast_at(0)->expires_ns, 0u) << "the notice is drawn again, its clock started";
    EXPECT_EQ(frame(6), "");
    EXPECT_FALSE(menu::menu_ui_hidden()) << "one shot for the two requests";
    menu_toasts_clear();
}

// A screenshot taken in a second that has one already (presses of Take screenshot
// within one second) gets a numbered file of its own: the shots before it are kept.
// Each name is asked before any shot is written, as a shot on its way or another copy
// of the game in the same folder asks it: a name chosen is taken at once.
TEST_F(MenuCore, AShotInASecondThatHasOneAlreadyGetsANumberedFileOfItsOwn) {
    const std::string folder = dir_.file("shots");
    settings_set_string("dev.screenshot_dir", folder.c_str());
    std::filesystem::create_directories(folder);
    const auto name_at = [&](std::time_t t, const std::string& number) {
        std::tm local{};
        localtime_r(&t, &local);
        char name[64];
        std::snprintf(name, sizeof name, "talvor_qz_%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return folder + "/" + name + number + ".png";
    };
    // Whatever second the shots fall in, it has its first shot already.
    const std::time_t now = std::time(nullptr);
    std::set<std::string> expected;
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::ofstream(name_at(t, "")) << "first";
        for (const char* number : {"_2", "_3", "_4"}) expected.insert(name_at(t, number));
    }
    std::set<std::string> taken;
    for (int shot = 0; shot < 3; ++shot) {
        char path[1024];
        PathText why;
        ASSERT_TRUE(menu_screenshot_path(path, sizeof path, &why)) << why.text;
        EXPECT_TRUE(expected.count(path)) << path << " is not a numbered shot of its second";
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " is not taken";
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << path << " holds an earlier shot";
        taken.insert(path);
    }
    EXPECT_EQ(taken.size(), 3u) << "two shots were given one file";
}

// On a narrow window the open menu takes most of the width: a long toast wraps short
// enough to stay clear of it.
TEST_F(MenuCore, ALongToastStaysClearOfTheOpenMenu) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    io.Fonts->Build();
    menu_toasts_clear();
    test_support::capture_stdout([] {
        menu::menu_set_open(true);
        menu_toast("%s", "The flight recorder saved 1,200 frames to a folder whose name is long enough to wrap twice");
    });
    for (int32_t n = 1; n <= 3; ++n)
        test_support::capture_stdout([n] {
            ImGui::NewFrame();
            menu_frame(n);
            ImGui::EndFrame();
        });
    const ImGuiWindow* toast = ImGui::FindWindowByName("##toast0");
    ASSERT_NE(toast, nullptr);
    const float s = menu::menu_scale();
    EXPECT_GT(menu::menu_window_right_edge(), 0.0f);
    EXPECT_GE(toast->Rect().Min.x, menu::menu_window_right_edge() + 8 * s - 1) << "the toast overlaps the menu";
    EXPECT_NEAR(toast->Rect().Max.x, std::round(800 - 8 * s), 1.0f);
    menu_toasts_clear();
}

// Escape and B are the menu's Back keys, kept from the library's own cancel (which
// would clear the focused item); but while a list is open or a field is being edited
// they are the library's again: here they close an open list, and the menu stays open.
TEST_F(MenuCore, EscapeAndBCloseAnOpenListWhileTheMenuIsUp) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 960);
    io.DeltaTime = 1.0f / 60;
    io.Fonts->Build();
    for (const ImGuiKey back : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}) {
        SCOPED_TRACE(ImGui::GetKeyName(back));
        test_support::capture_stdout([] { menu::menu_set_open(true); });
        bool list_open = false;
        const auto frame = [&](int32_t n, ImGuiKey key, bool open_list) {
            if (key != ImGuiKey_None) io.AddKeyEvent(key, true);
            test_support::capture_stdout([&] {
                ImGui::NewFrame();
                menu_frame(n);
                io.BackendFlags |= ImGuiBackendFlags_HasGamepad;  // as with a pad connected
                // A list opened over the menu, as a row's choice list opens.
                ImGui::Begin("##list_owner");
                if (open_list) ImGui::OpenPopup("##list");
                list_open = ImGui::BeginPopup("##list");
                if (list_open) {
                    ImGui::Selectable("one");
                    ImGui::EndPopup();
                }
                ImGui::End();
                ImGui::EndFrame();
            });
            if (key != ImGuiKey_None) io.AddKeyEvent(key, false);
        };
        int32_t n = 0;
        frame(n++, ImGuiKey_None, false);
        frame(n++, ImGuiKey_None, true);
        frame(n++, ImGuiKey_None, false);
        ASSERT_TRUE(list_open);
        frame(n++, back, false);
        frame(n++, ImGuiKey_None, false);
        EXPECT_FALSE(list_open) << "the list stayed open";
        EXPECT_TRUE(menu::menu_is_open());
        test_support::capture_stdout([] { menu::menu_set_open(false); });
    }
}

}  // namespace

// The menu's core with a real menu library context: set-up, opening and closing with
// the pad's blocking, a tab opened by request and the line that names it, and the
// settings saved on closing.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "port/src/app/command_line.h"
#include "port/src/trace/traces.h"
#include "port/src/input/input.h"
#include "port/src/menu/menu_state.h"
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

}  // namespace

// The settings search over an index made by drawing every page off screen with the
// menu library: words in lower case across label, group and tab title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imgui.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

class MenuSearch : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 960);
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
        ImGui::NewFrame();
        test_support::capture_stdout([] { menu::menu_search_index_rebuild(420.0f); });
        ImGui::EndFrame();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        settings_clear();
    }
    static std::vector<std::string> labels(const char* query) {
        std::vector<std::string> out;
        for (const menu::MenuSearchEntry* e : menu::menu_search_matches(query)) out.push_back(e->label);
        return out;
    }
    static bool has(const std::vector<std::string>& list, const std::string& label) {
        for (const std::string& l : list)
            if (l == label) return true;
        return false;
    }
};

TEST_F(MenuSearch, WordsMatchLabelGroupAndTabInLowerCase) {
    const SettingDesc* vsync = settings_find_descriptor("graphics.vsync");
    ASSERT_NE(vsync, nullptr);
    EXPECT_TRUE(has(labels("vsync"), vsync->label));
    EXPECT_TRUE(has(labels("menu size"), "Menu size"));
    EXPECT_TRUE(has(labels("menu graphics"), "Menu size")) << "menu in the label, graphics in the tab title";
    EXPECT_TRUE(labels("zzz").empty());
    EXPECT_EQ(labels("   ").size(), menu::menu_search_index().size()) << "blanks only: every entry";
    for (const menu::MenuSearchEntry& e : menu::menu_search_index())
        EXPECT_NE(e.tab, menu::kTabDeveloper) << "the Developer tab is hidden without --developer: " << e.label;
}

}  // namespace

// The settings search over an index made by drawing every page off screen with the
// menu library: words in lower case across label, group and tab title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL3/SDL_timer.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/input_settings.h"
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
    // A chosen result switches the menu's tab and leaves its query: both go back.
    void TearDown() override {
        test_support::capture_stdout([] { menu::menu_set_search(""); });
        menu::menu_state() = menu::MenuState{};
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

// Every binding row is found by the name of its input, under its group.
TEST_F(MenuSearch, EveryBindingRowIsFoundByTheNameOfItsInput) {
    const struct {
        const char* query;
        const char* label;
    } cases[] = {
        {"a buttons", "A"}, {"b", "B"}, {"x", "X"}, {"start", "START"}, {"d-pad up", "D-pad up"},
        {"main stick left", "Main stick left"}, {"c-stick right", "C-stick right"},
    };
    for (const auto& c : cases) EXPECT_TRUE(has(labels(c.query), c.label)) << c.query;
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        const char* label = input_slot_row(slot)->label;
        bool found = false;
        for (const menu::MenuSearchEntry& e : menu::menu_search_index())
            found = found || (e.tab == menu::kTabControls && e.label == label);
        EXPECT_TRUE(found) << label;
    }
}

TEST_F(MenuSearch, WordsMatchLabelGroupAndTabInLowerCase) {
    const SettingDesc* vsync = settings_find_descriptor("graphics.vsync");
    ASSERT_NE(vsync, nullptr);
    EXPECT_TRUE(has(labels("vsync"), vsync->label));
    EXPECT_TRUE(has(labels("menu size"), "Menu size"));
    EXPECT_TRUE(has(labels("  menu\tsize "), "Menu size")) << "tabs and runs of blanks part words too";
    EXPECT_TRUE(has(labels("menu graphics"), "Menu size")) << "menu in the label, graphics in the tab title";
    EXPECT_TRUE(labels("zzz").empty());
    EXPECT_EQ(labels("   ").size(), menu::menu_search_index().size()) << "blanks only: every entry";
    for (const menu::MenuSearchEntry& e : menu::menu_search_index())
        EXPECT_NE(e.tab, menu::kTabDeveloper) << "the Developer tab is hidden without --developer: " << e.label;
}

// Choosing a result switches to its tab and scrolls that page, not the card the row
// lies in: the row's control ends up focused in the middle of a page far too short
// to show it at first, and neither the results nor the page fail the library's checks.
// The row may be anywhere in its card, the last one too, whose next item is the
// following card's heading.
TEST_F(MenuSearch, AChosenResultScrollsThePageToItsRowAndFocusesIt) {
    struct Case {
        const char* name;
        menu::MenuTab tab;
        bool last_of_card;
        const char* label;  // the row of this name, else one in the middle of the page
    };
    const Case cases[] = {
        {"a row in the middle of the Controls page, the longest", menu::kTabControls, false, nullptr},
        {"the last row of a card on the Audio page", menu::kTabAudio, true, nullptr},
        {"a binding row, by the name of its input", menu::kTabControls, false, "C-stick left"},
    };
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.DeltaTime = 1.0f / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const menu::MenuSearchEntry*> entries;
        for (const menu::MenuSearchEntry& e : menu::menu_search_index())
            if (e.tab == c.tab) entries.push_back(&e);
        ASSERT_GT(entries.size(), 4u);
        size_t pick = entries.size() / 2;
        if (c.last_of_card)
            while (pick + 1 < entries.size() && entries[pick + 1]->group == entries[pick]->group) ++pick;
        if (c.label != nullptr)
            for (pick = 0; pick < entries.size() && entries[pick]->label != c.label;) ++pick;
        ASSERT_LT(pick + 1, entries.size()) << "a card follows the target's";
        const menu::MenuSearchEntry target = *entries[pick];
        const std::string query = target.label + " " + target.group;
        const int failures = talvor_imgui_check_failures();

        constexpr float kWidth = 420, kHeight = 300;
        float scroll = 0, row_centre = 0, page_top = 0;
        std::string said;
        auto frame = [&](ImGuiKey key, bool results, bool focus) {
            if (key != ImGuiKey_None) io.AddKeyEvent(key, true);
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
            ImGui::Begin("##search_page", nullptr, ImGuiWindowFlags_NoDecoration);
            said += test_support::capture_stdout([&] {
                if (focus) ImGui::SetKeyboardFocusHere();
                if (results) {
                    menu::menu_search_results(kWidth - 20);
                } else {
                    menu::menu_page_begin(c.tab, kWidth - 20);
                    menu::menu_draw_page(c.tab);
                    menu::menu_page_end();
                    menu::menu_search_jump_tick();
                }
            });
            scroll = ImGui::GetScrollY();
            page_top = ImGui::GetWindowPos().y;
            ImGui::End();
            ImGui::EndFrame();
            if (key != ImGuiKey_None) io.AddKeyEvent(key, false);
            row_centre = 0;
            if (GImGui->NavWindow && GImGui->NavId != 0) {
                const ImRect nav = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
                row_centre = nav.GetCenter().y;
            }
        };
        test_support::capture_stdout([&] { menu::menu_set_search(query.c_str()); });
        frame(ImGuiKey_None, true, false);
        frame(ImGuiKey_None, true, true);
        frame(ImGuiKey_None, true, false);
        GImGui->NavDisableHighlight = false;
        frame(ImGuiKey_Enter, true, false);
        ASSERT_NE(said.find(std::string("[menu] search: ") + menu::menu_tab_info(c.tab).title + " > " + target.group +
                            " > " + target.label),
                  std::string::npos)
            << query << " was not chosen: " << said << " nav " << GImGui->NavId;
        GImGui->NavId = 0;
        for (int i = 0; i < 10; ++i) frame(ImGuiKey_None, false, false);
        EXPECT_GT(scroll, 0) << "the page did not scroll to " << query;
        EXPECT_NE(GImGui->NavId, 0u) << "nothing focused for " << query;
        EXPECT_NEAR(row_centre - page_top, kHeight / 2, ImGui::GetFrameHeight()) << query << " is not in the middle";
        EXPECT_FALSE(GImGui->NavDisableHighlight) << "the navigation cursor is hidden";
        EXPECT_EQ(talvor_imgui_check_failures(), failures) << "the results or the page fail the menu library's checks";
    }
}

// The index is drawn again at most once a second: only opening the menu forgets the
// last rebuild, so a search begun again (after a result was chosen, or Back cleared
// the text) within the second keeps the index it has.
TEST_F(MenuSearch, ASecondSearchWithinASecondKeepsTheIndex) {
    menu::menu_search_clear();  // as the menu opens
    test_support::capture_stdout([] { menu::menu_set_search("a"); });
    ASSERT_TRUE(menu::menu_search_index_due(SDL_GetTicksNS())) << "the first search after opening rebuilds";
    ImGui::NewFrame();
    test_support::capture_stdout([] { menu::menu_search_index_rebuild(420.0f); });
    ImGui::EndFrame();
    menu::menu_select_tab(menu::kTabAudio);  // a chosen result empties the text
    EXPECT_STREQ(menu::menu_search_text(), "");
    test_support::capture_stdout([] { menu::menu_set_search("b"); });
    EXPECT_FALSE(menu::menu_search_index_due(SDL_GetTicksNS()));
    menu::menu_state() = menu::MenuState{};
    menu::menu_search_clear();
}

// A letter typed in the menu starts the search and focuses the field with the cursor
// after that letter, so the next letter typed goes after it instead of replacing it.
TEST_F(MenuSearch, TypingOnAfterTheFirstLetterKeepsIt) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    auto frame = [&](bool focus, bool to_end, char typed) {
        if (typed) io.AddInputCharacter(static_cast<unsigned>(typed));
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 200));
        ImGui::Begin("##search_field", nullptr, ImGuiWindowFlags_NoDecoration);
        menu::menu_search_box(ImVec2(10, 10), 420, focus, to_end);
        ImGui::End();
        ImGui::EndFrame();
    };
    test_support::capture_stdout([] { menu::menu_set_search("v"); });
    frame(true, true, 0);
    for (int i = 0; i < 3; ++i) frame(false, false, 0);
    frame(false, false, 's');
    frame(false, false, 0);
    EXPECT_STREQ(menu::menu_search_text(), "vs");
    menu::menu_set_search("");
}

}  // namespace

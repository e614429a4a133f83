// The game check test page's simulated other player: each change of this game's
// manifest shows up in its own section of the comparison, and a change that has
// nothing to act on leaves the games the same. The view's table names each section
// on one line inside its card.
#include "port/src/menu/menu_gamecheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/base/try_alloc.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_script.h"
#include "port/src/settings/settings.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/game_manifest.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"

namespace {

using test_support::this_game_manifest;

// The sections in which the compared games differ, as a bit mask.
int32_t differing_sections(int32_t variant, const GameManifest& mine) {
    auto other = std::make_unique<GameManifest>();
    std::memset(static_cast<void*>(other.get()), 0, sizeof *other);
    manifest_copy(other.get(), mine);
    menu_gamecheck_simulate(variant, other.get());
    auto result = std::make_unique<GameCheckResult>();
    gamecheck_compare(mine, *other, nullptr, result.get());
    int32_t sections = 0;
    for (int32_t i = 0; i < result->count; ++i) sections |= 1 << result->differences[i].section;
    manifest_free_files(other.get());
    return result->same ? 0 : (sections ? sections : -1);
}

TEST(GameCheckTestPage, EachSimulatedChangeShowsInItsSection) {
    const auto mine = this_game_manifest();
    const struct {
        int32_t variant;
        int32_t sections;
    } cases[] = {
        {0, 0},
        {1, 1 << kGameCheckSettings},
        {2, 0},  // no mod to take away
        {3, 1 << kGameCheckMods},
        {4, 0},  // no mod to move a version up
        {6, 1 << kGameCheckDisc},
        {7, 1 << kGameCheckProgram},
        {8, 1 << kGameCheckSystem},
        {9, 1 << kGameCheckSettings},
    };
    for (const auto& c : cases)
        EXPECT_EQ(differing_sections(c.variant, *mine), c.sections) << menu_gamecheck_variant_name(c.variant);
    EXPECT_TRUE(differing_sections(10, *mine) & (1 << kGameCheckRelease)) << "another release";
}

TEST(GameCheckTestPage, TheScriptItemTakesAVariantNumber) {
    char error[200] = "";
    EXPECT_EQ(menu_script_vscheck("10", 0, error, sizeof error), 0);
    for (const char* bad : {"11", "x1", "", "-1"}) {
        EXPECT_EQ(menu_script_vscheck(bad, 0, error, sizeof error), -1) << bad;
        EXPECT_EQ(std::string(error), std::string("menu script: vscheck=<0..10>, not '") + bad + "'");
    }
}

TEST(GameCheckView, TheAreaColumnFitsTheSectionNameInsideACard) {
    test_support::MenuContext context(ImVec2(1280, 960));
    const auto mine = this_game_manifest();
    auto other = std::make_unique<GameManifest>();
    std::memset(static_cast<void*>(other.get()), 0, sizeof *other);
    manifest_copy(other.get(), *mine);
    menu_gamecheck_simulate(1, other.get());
    auto result = std::make_unique<GameCheckResult>();
    gamecheck_compare(*mine, *other, nullptr, result.get());
    ASSERT_FALSE(result->same);
    // Wide enough from the first frame the table shows: an auto-fitted column would
    // take the width its cells had the frame before, and cut them on that frame.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 900));
        ImGui::Begin("##check_view", nullptr, ImGuiWindowFlags_NoDecoration);
        test_support::capture_stdout([&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("Online versus: game check (test)");
            menu_gamecheck_view(mine.get(), other.get(), *result);
            menu::menu_page_end();
        });
        ImGui::End();
        ImGui::EndFrame();
        ImGuiContext& g = *GImGui;
        ASSERT_EQ(g.Tables.GetAliveCount(), 1);
        const ImGuiTable* table = g.Tables.TryGetMapData(0);
        ASSERT_NE(table, nullptr);
        EXPECT_GE(table->Columns[0].WidthGiven, ImGui::CalcTextSize("Settings").x);
    }
    manifest_free_files(other.get());
}

// A difference that names a mod's file breaks the file's path in its column only
// between folders, never inside a name (at the dot of its extension, or at a blank of
// a name the difference marks as its file's).
TEST(GameCheckView, AFilesPathBreaksOnlyAfterAFolder) {
    const std::string before = "Mod \"Marsh\": ", after = " is only on your side.";
    const struct {
        std::string path;
        bool marked;
    } cases[] = {
        {"data/missions/azmer/marsh_crossing.toml", false},
        {"data/My Missions/the azmer/marsh crossing.toml", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        test_support::MenuContext context(ImVec2(1280, 960));
        const std::string text = before + c.path + after;
        auto result = std::make_unique<GameCheckResult>();
        std::memset(static_cast<void*>(result.get()), 0, sizeof *result);
        result->count = 1;
        result->differences[0].section = kGameCheckMods;
        std::snprintf(result->differences[0].text, sizeof result->differences[0].text, "%s", text.c_str());
        if (c.marked) result->differences[0].path = {before.size(), before.size() + c.path.size()};
        ImGuiWindow* card = nullptr;
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(330, 900));
            ImGui::Begin("##check_view", nullptr, ImGuiWindowFlags_NoDecoration);
            test_support::capture_stdout([&] {
                menu::menu_page_begin(0, 0);
                menu::menu_section_heading("Online versus: game check (test)");
                card = ImGui::GetCurrentWindow();
                menu_gamecheck_view(nullptr, nullptr, *result);
                menu::menu_page_end();
            });
            ImGui::End();
            ImGui::EndFrame();
        }
        const ImGuiTable* table = GImGui->Tables.TryGetMapData(0);
        ASSERT_NE(table, nullptr);
        const ImGuiTableColumn& column = table->Columns[1];
        const ImRect cell(column.MinX, table->OuterRect.Min.y, column.MaxX, table->OuterRect.Max.y);
        const std::vector<size_t> ends = test_support::drawn_line_ends(
            *card->DrawList, ImGui::GetColorU32(ImGuiCol_Text), cell, text);
        ASSERT_FALSE(ends.empty()) << "the difference should take more than one line";
        for (size_t end : ends) {
            EXPECT_TRUE(test_support::breaks_between_words_or_folders(text, end))
                << "a line ends in the middle of \"" << text.substr(end - 5, 10) << "\"";
            if (end >= before.size() && end + 1 < before.size() + c.path.size()) {
                EXPECT_EQ(text[end], '/') << "a name broken at its blank: " << text.substr(0, end + 1);
            }
        }
    }
}

// The menu's settings, an ImGui context with its fonts and a display as tall as the
// test page, for the tests that draw that page; the settings are cleared at both ends.
struct TestPageContext {
    TestPageContext() {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 2400);
        io.DeltaTime = 1.0f / 60;
        menu::menu_fonts_build(900, 1);
        io.Fonts->Build();
    }
    ~TestPageContext() {
        menu_gamecheck_test_page_forget();  // the Developer page shows no comparison in later tests
        ImGui::DestroyContext();
        settings_clear();
    }
    TestPageContext(const TestPageContext&) = delete;
    TestPageContext& operator=(const TestPageContext&) = delete;
};

// Waits (two minutes at most) for the background build of this run's game check.
bool wait_for_this_runs_check() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (manifest_build_poll(nullptr, nullptr, nullptr, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return manifest_build_poll(nullptr, nullptr, nullptr, 0) == 1;
}

// The list of simulated players on the test page shows the chosen name whole, the
// longest of them included, on a card as narrow as a 640 x 480 window's. The list's
// width is read back from the navigation, which keeps the rectangle of the item it
// is put on.
TEST(GameCheckTestPage, TheListOfSimulatedPlayersShowsItsLongestNameWhole) {
    const TestPageContext context;
    constexpr int32_t kLongest = 7;  // "another build of the program"
    char error[200] = "";
    ASSERT_EQ(menu_script_vscheck("7", 1, error, sizeof error), 0) << error;
    ImGuiWindow* page = nullptr;
    std::function<void()> before_page;
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 2400));
        ImGui::Begin("##check_page", nullptr, ImGuiWindowFlags_NoDecoration);
        page = ImGui::GetCurrentWindow();
        if (before_page) before_page();
        test_support::capture_stdout([&] {
            menu::menu_page_begin(0, 0);
            menu_gamecheck_test_page();
            menu::menu_page_end();
        });
        ImGui::End();
        ImGui::EndFrame();
    };
    ASSERT_TRUE(wait_for_this_runs_check()) << "the check was not built";
    for (int i = 0; i < 3; ++i) frame();
    // The list is in one of the page's cards: put the navigation on it there.
    ImGuiContext& g = *GImGui;
    float width = 0;
    std::vector<ImGuiWindow*> cards;
    for (ImGuiWindow* w : g.Windows)
        if (w->ParentWindow == page) cards.push_back(w);
    for (ImGuiWindow* card : cards) {
        const ImGuiID list = card->GetID("##vssim");
        before_page = [&] { ImGui::SetFocusID(list, card); };
        frame();
        before_page = nullptr;
        frame();
        if (g.NavIdIsAlive && g.NavId == list) width = card->NavRectRel[0].GetWidth();
    }
    ASSERT_GT(width, 0) << "no list ##vssim on the page";
    const float whole = menu::menu_combo_width(ImGui::CalcTextSize(menu_gamecheck_variant_name(kLongest)).x);
    EXPECT_GE(width, whole - 1.0f) << "the list cuts \"" << menu_gamecheck_variant_name(kLongest) << "\"";
}

// The menu script's vscheck=N, read and run as a run's script is, picks the simulated
// player the page then shows: the list names player N, and the comparison below it is
// the one with player N (its differences, or the lines that say the games are the same).
TEST(GameCheckTestPage, TheScriptsPickIsThePlayerTheListNamesAndTheCheckCompares) {
    const TestPageContext context;
    struct NoScript {
        ~NoScript() {
            char message[200];
            menu_script_parse("", message, sizeof message);
        }
    } no_script;
    const auto spelt = [](std::string text) {  // as drawn: blanks draw no glyph
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    ImGuiWindow* page = nullptr;
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1280, 2400));
        ImGui::Begin("##check_page", nullptr, ImGuiWindowFlags_NoDecoration);
        page = ImGui::GetCurrentWindow();
        test_support::capture_stdout([&] {
            menu::menu_page_begin(0, 0);
            menu_gamecheck_test_page();
            menu::menu_page_end();
        });
        ImGui::End();
        ImGui::EndFrame();
    };
    // Picked in an order that goes back and forth, so that no pick passes by staying.
    for (const int32_t variant : {7, 1, 0, 6, 9}) {
        SCOPED_TRACE(menu_gamecheck_variant_name(variant));
        char message[200] = "";
        ASSERT_EQ(menu_script_parse(("1:vscheck=" + std::to_string(variant)).c_str(), message, sizeof message), 0)
            << message;
        menu_script_run(1);
        ASSERT_TRUE(wait_for_this_runs_check()) << "the check was not built";
        for (int i = 0; i < 3; ++i) frame();
        std::vector<const ImDrawList*> lists;
        for (ImGuiWindow* w : GImGui->Windows)
            if (w == page || w->ParentWindow == page) lists.push_back(w->DrawList);
        const std::string drawn = test_support::drawn_glyphs(lists);
        EXPECT_NE(drawn.find(spelt(menu_gamecheck_variant_name(variant))), std::string::npos) << drawn;
        // Another player's name, where it is long enough not to lie inside a line of the comparison.
        for (int32_t other = 0; *menu_gamecheck_variant_name(other) != '\0'; ++other) {
            if (other != variant && spelt(menu_gamecheck_variant_name(other)).size() > 12) {
                EXPECT_EQ(drawn.find(spelt(menu_gamecheck_variant_name(other))), std::string::npos)
                    << menu_gamecheck_variant_name(other) << " in " << drawn;
            }
        }

        // The comparison the page should show: this run's own check against player N.
        const GameManifest* mine = nullptr;
        ASSERT_EQ(manifest_build_poll(&mine, nullptr, nullptr, 0), 1);
        ASSERT_NE(mine, nullptr);
        auto other = std::make_unique<GameManifest>();
        std::memset(static_cast<void*>(other.get()), 0, sizeof *other);
        manifest_copy(other.get(), *mine);
        menu_gamecheck_simulate(variant, other.get());
        auto result = std::make_unique<GameCheckResult>();
        gamecheck_compare(*mine, *other, nullptr, result.get());
        manifest_free_files(other.get());
        const std::string refused = spelt("Cannot start: the two games are not the same.");
        if (result->same) {
            EXPECT_EQ(drawn.find(refused), std::string::npos) << drawn;
            EXPECT_NE(drawn.find(spelt("The two games are the same.")), std::string::npos) << drawn;
        } else {
            ASSERT_GT(result->count, 0);
            EXPECT_NE(drawn.find(refused), std::string::npos) << drawn;
            for (int32_t i = 0; i < result->count; ++i)
                EXPECT_NE(drawn.find(spelt(result->differences[i].text)), std::string::npos)
                    << result->differences[i].text << " not in " << drawn;
        }
    }
}

// Without memory for the simulated player the page ends after the list of simulated
// players, and shows the comparison once memory is there again.
TEST(GameCheckTestPage, WithoutMemoryForTheSimulatedPlayerThePageEndsAfterItsList) {
    const TestPageContext context;
    char error[200] = "";
    ASSERT_EQ(menu_script_vscheck("0", 1, error, sizeof error), 0) << error;
    ImGuiWindow* page = nullptr;
    ImGuiID focus = 0;
    ImGuiWindow* focus_card = nullptr;
    int32_t failing = 0;  // which of the page's two allocations fails on every frame
    auto frame = [&] {
        if (failing) {
            // The page tries again on each frame: each one starts without its memory.
            menu_gamecheck_test_page_reset();
            platform::alloc_fail_at(failing);
        }
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 2400));
        ImGui::Begin("##check_page", nullptr, ImGuiWindowFlags_NoDecoration);
        page = ImGui::GetCurrentWindow();
        if (focus != 0) ImGui::SetFocusID(focus, focus_card);
        test_support::capture_stdout([&] {
            menu::menu_page_begin(0, 0);
            menu_gamecheck_test_page();
            menu::menu_page_end();
        });
        ImGui::End();
        ImGui::EndFrame();
        platform::alloc_fail_at(0);
    };
    // Whether the page draws the item id (under the pushed id scope) in one of its cards.
    const auto drawn = [&](const char* scope, const char* id) {
        frame();
        std::vector<ImGuiWindow*> cards;
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->ParentWindow == page) cards.push_back(w);
        bool found = false;
        for (ImGuiWindow* card : cards) {
            const ImGuiID want = ImHashStr(id, 0, scope ? ImHashStr(scope, 0, card->ID) : card->ID);
            focus_card = card;
            focus = want;
            frame();
            focus = 0;
            frame();
            found = found || (GImGui->NavIdIsAlive && GImGui->NavId == want);
        }
        return found;
    };
    ASSERT_TRUE(wait_for_this_runs_check()) << "the check was not built";
    for (const int32_t n : {1, 2}) {
        SCOPED_TRACE(n == 1 ? "no memory for the simulated manifest" : "no memory for its comparison");
        failing = n;
        EXPECT_TRUE(drawn(nullptr, "##vssim")) << "the list of simulated players is drawn";
        EXPECT_FALSE(drawn("versus_check", "Back")) << "the comparison is drawn without its memory";
    }
    failing = 0;
    menu_gamecheck_test_page_reset();
    EXPECT_TRUE(drawn("versus_check", "Back")) << "with memory the comparison shows";
}

}  // namespace

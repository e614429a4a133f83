// The Mods page as it is drawn: its mods' rows stand in one place whether or not the
// list differs from what is loaded, so that a second click lands on the row the
// first one found.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/mods/mods_services.h"
#include "port/src/settings/settings.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

constexpr float kColumnUnits = 300;

TEST(MenuPageMods, TheRowsStayInPlaceWhetherOrNotThereIsSomethingToApply) {
    test_support::ModsFolder mods;
    mods.folder("Alpha Pack/files");
    mods.folder("Beta Pack/files");
    test_support::TempDir none;
    // The sizes a player meets, and a narrow column where one of the two lines about
    // applying wraps and the other does not.
    const struct {
        float width, height, menu_size, column_units;
    } displays[] = {{640, 480, 2.5f, 0}, {640, 480, 1, 0}, {1280, 720, 1, 0},
                    {1280, 960, 1, 0},   {1920, 1080, 2, 0}, {1280, 960, 1, kColumnUnits}};
    for (const auto& d : displays) {
        SCOPED_TRACE(std::to_string(int(d.width)) + " x " + std::to_string(int(d.height)) + " at menu size " +
                     std::to_string(int(d.menu_size * 100)) + " %" +
                     (d.column_units > 0 ? ", a narrow column" : ""));
        test_support::MenuPageLayout layout(d.width, d.height, d.menu_size);
        if (d.column_units > 0) layout.narrow_column(d.column_units);
        settings_set_string("mods.dir", mods.path().c_str());
        test_support::capture_stdout([] { mods_rescan(); });
        float rows_top[2] = {};
        // Mods switched on and none loaded yet: Apply now is there to press; switched
        // off, the list is what is loaded.
        for (const bool on : {true, false}) {
            settings_set_int("mods.enabled", on ? 1 : 0);
            ASSERT_EQ(mods_changed() != 0, on);
            layout.draw(menu::kTabMods, menu::menu_page_mods);
            const ImGuiWindow* rows = layout.card("Installed mods (load order)");
            ASSERT_NE(rows, nullptr);
            rows_top[on] = rows->Pos.y;
        }
        EXPECT_EQ(rows_top[false], rows_top[true]) << "the rows moved as Apply now came or went";
        settings_set_string("mods.dir", none.path().c_str());
        test_support::capture_stdout([] { mods_rescan(); });
    }
}

// A mod's message names its folder whole on the page, and the words after it stand too,
// when the mods folder lies deep in the player's folders.
TEST(MenuPageMods, AMessageThatNamesADeepFolderIsDrawnWhole) {
    test_support::ModsFolder mods;
    std::string deep;
    for (char c = 'a'; deep.size() < 900; ++c) deep += std::string(deep.empty() ? "" : "/") + std::string(150, c);
    mods.folder(deep + "/m");
    test_support::TempDir none;
    test_support::MenuPageLayout layout(1280, 960, 1);
    settings_set_string("mods.dir", (mods.path() + "/" + deep).c_str());
    test_support::capture_stdout([] { mods_rescan(); });
    layout.draw(menu::kTabMods, menu::menu_page_mods);
    std::vector<const ImDrawList*> lists;
    for (const ImGuiWindow* w : layout.cards()) lists.push_back(w->DrawList);
    std::string said = "Warning: No files or data folder (" + mods.path() + "/" + deep + "/m): the mod has nothing to load.";
    std::erase(said, ' ');
    EXPECT_NE(test_support::drawn_glyphs(lists).find(said), std::string::npos) << test_support::drawn_glyphs(lists);
    settings_set_string("mods.dir", none.path().c_str());
    test_support::capture_stdout([] { mods_rescan(); });
}

// The selected mod's card keeps its version whole: beside the name where it fits, else on
// a line of its own under a long name, never wrapped into what is left beside it.
TEST(MenuPageMods, TheSelectedModsVersionStandsWholeBesideOrUnderItsName) {
    test_support::TempDir none;
    const std::string long_name(44, 'W');
    float heights[2] = {}, line = 0;
    for (const bool long_one : {false, true}) {
        test_support::ModsFolder mods;
        mods.folder("Pack/files");
        mods.put("Pack/mod.ini", "name = " + std::string(long_one ? long_name : "Pack") + "\nversion = 1.2.3\n");
        test_support::MenuPageLayout layout(1280, 720, 1);
        settings_set_string("mods.dir", mods.path().c_str());
        test_support::capture_stdout([] { mods_rescan(); });
        layout.draw(menu::kTabMods, menu::menu_page_mods);
        const ImGuiWindow* card = layout.card("Selected mod");
        ASSERT_NE(card, nullptr);
        heights[long_one] = card->ContentSize.y;
        line = ImGui::GetTextLineHeightWithSpacing();
        settings_set_string("mods.dir", none.path().c_str());
        test_support::capture_stdout([] { mods_rescan(); });
    }
    EXPECT_GT(heights[true], heights[false]) << "the version stayed beside a name that leaves it no room";
    EXPECT_LE(heights[true] - heights[false], 2 * line) << "the version was wrapped beside the long name";
}

// A mod's row says what of it the mods in force use: one whose every entry a later mod
// replaces has changes, none of them used, which is not "No changes found".
TEST(MenuPageMods, AModsRowSaysWhenAnotherModReplacesAllItsEntries) {
    test_support::MenuPageLayout layout(1280, 720, 1);
    test_support::ModsFolder mods;
    mods.put("Alpha/data/a.toml", "[mission.0.0]\ndeploy_max = 3\nstage = 4\n");
    mods.put("Beta/data/b.toml", "[mission.0.0]\ndeploy_max = 2\nstage = 5\n");
    mods.put("Empty/mod.ini", "name = Empty\n");
    settings_set_string("mods.dir", mods.path().c_str());
    test_support::capture_stdout([] { mods_rescan(); });
    const struct {
        int32_t row;
        const char* summary;
    } cases[] = {{0, "None of its 2 edits is used"}, {1, "2 edits"}, {2, "No changes found"}};
    for (const auto& c : cases) {
        ModInfo info{};
        ASSERT_TRUE(mods_get_info(c.row, &info));
        EXPECT_EQ(menu::menu_mod_row_summary(info), c.summary) << info.name;
    }
    test_support::TempDir none;
    settings_set_string("mods.dir", none.path().c_str());
    test_support::capture_stdout([] { mods_rescan(); });
}

}  // namespace

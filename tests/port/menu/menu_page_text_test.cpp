// What the Help, Developer, Controls, Mods and replays pages say, read from the menu
// library's text log while each page is drawn off screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/base/trace_channels.h"
#include "port/src/app/command_line.h"
#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_folder.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_page_replays.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/replay/replay_options.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/mods/mods_services.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr float kPageHeight = 40000;

class MenuPageText : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // Tall enough that no item is clipped away (a clipped item logs nothing).
        io.DisplaySize = ImVec2(1280, kPageHeight);
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        settings_clear();
    }
    // Everything the page drew as text, one item a line.
    static std::string page_text(void (*draw)(), float width = 600) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, kPageHeight));
        ImGui::Begin("##page_text");
        ImGui::LogToBuffer();
        test_support::capture_stdout(draw);
        std::string text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::EndFrame();
        return text;
    }
};

TEST_F(MenuPageText, HelpNamesTheDiscsMainDolAndTheCardFolder) {
    const std::string text = page_text(menu::menu_page_help);
    EXPECT_NE(text.find("Its main.dol"), std::string::npos) << text;
    EXPECT_NE(text.find("not read"), std::string::npos) << "no disc was read here\n" << text;
    EXPECT_NE(text.find("Saves (memory card slot A)"), std::string::npos) << text;
}

// The Keys group names every key that steps through the categories.
TEST_F(MenuPageText, HelpNamesEveryCategoryKey) {
    const std::string text = page_text(menu::menu_page_help);
    const size_t row = text.find("Previous or next category");
    ASSERT_NE(row, std::string::npos) << text;
    const std::string line = text.substr(row, text.find('\n', row) - row);
    for (const char* key : {"Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+Page Up", "Page Down"})
        EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;
}

// The Keys group names the keys and buttons that walk a page, press, change and reset
// its rows, each on its row.
TEST_F(MenuPageText, HelpNamesTheKeysThatWalkAPageAndResetARow) {
    const std::string text = page_text(menu::menu_page_help);
    const struct {
        const char* row;
        std::vector<const char*> keys;
    } rows[] = {
        {"Previous or next setting", {"Up", "Down", "Shift+Tab", "Tab"}},
        {"Top or end of the page", {"Home", "End"}},
        {"A screen up or down", {"Page Up", "Page Down"}},
        {"Press a button or a switch", {"Enter", "Space"}},
        {"Change a slider or a list", {"Left", "Right"}},
        {"Reset a changed setting", {"Delete", "right-click"}},
        {"Gamepad: move, change a slider or a list", {"D-pad"}},
        {"Gamepad: press a button or a switch", {"A"}},
        {"Gamepad: reset a changed setting", {"Y"}},
    };
    for (const auto& r : rows) {
        const size_t at = text.find(r.row);
        ASSERT_NE(at, std::string::npos) << r.row << "\n" << text;
        const std::string line = text.substr(at + std::strlen(r.row), text.find('\n', at) - at - std::strlen(r.row));
        for (const char* key : r.keys) EXPECT_NE(line.find(key), std::string::npos) << key << " in " << r.row << line;
    }
}

TEST_F(MenuPageText, HelpShowsWhatTheCardFolderCheckFoundUnderTheCardFolder) {
    test_support::TempDir damaged;
    // A card file whose header claims no blocks: the folder card would refuse the card for it.
    std::vector<uint8_t> zero_blocks = card_test::make_gci("GQWE", "Z9", "broken", 1);
    zero_blocks[kGciBlockCountAt] = zero_blocks[kGciBlockCountAt + 1] = 0;
    card_test::write_bytes(damaged.file("Z9-GQWE-broken.gci"), zero_blocks);
    CardCheckReport report{};
    test_support::capture_stdout([&] { card_check_folder(damaged.path().c_str(), 1, &report); });
    const std::string notice = card_check_notice() ? card_check_notice() : "";
    ASSERT_FALSE(notice.empty()) << "the check found nothing to say";
    const std::string text = page_text(menu::menu_page_help);
    const size_t folder = text.find("Saves (memory card slot A)");
    ASSERT_NE(folder, std::string::npos) << text;
    EXPECT_NE(text.find(notice, folder), std::string::npos) << notice << "\n" << text;
    // A clean folder leaves nothing to say for the tests after this one.
    test_support::TempDir clean;
    test_support::capture_stdout([&] { card_check_folder(clean.path().c_str(), 1, &report); });
}

// A slot A folder the start found unwritable is said under the card folder's row too.
TEST_F(MenuPageText, HelpSaysUnderTheCardFolderThatSavesCannotBeWrittenThere) {
    test_support::TempDir user;
    const std::string slot_a = user.file("USA/Card A");
    std::filesystem::create_directories(slot_a);
    std::filesystem::permissions(slot_a, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = user.path().c_str();
    {
        const OsPermissionsHold as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
        CARDInit("GQWE", "Z9");
        test_support::capture_stderr([] { card_slot_a_ensure(); });
    }
    const std::string text = page_text(menu::menu_page_help);
    // The folder made writable again is found so by the next start.
    std::filesystem::permissions(slot_a, std::filesystem::perms::owner_all);
    test_support::capture_stderr([] { card_slot_a_ensure(); });
    const std::string after = page_text(menu::menu_page_help);
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = nullptr;
    const size_t row = text.find("Saves (memory card slot A)\n" + slot_a + "\n");
    ASSERT_NE(row, std::string::npos) << text;
    EXPECT_NE(text.find("Saves cannot be written to this folder (Permission denied).", row), std::string::npos)
        << text;
    EXPECT_EQ(after.find("Saves cannot be written"), std::string::npos) << after;
}

TEST_F(MenuPageText, DeveloperOffersOneFrameTracesAndNamesTheCardFolder) {
    std::string text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("Trace the next frame: GX3D"), std::string::npos) << text;
    EXPECT_NE(text.find("Trace the next frame: HUD prims"), std::string::npos) << text;
    EXPECT_NE(text.find("Memory card (slot A): "), std::string::npos) << text;
    EXPECT_EQ(text.find("redirected by card.dir"), std::string::npos) << "the default folder";
    settings_set_string("card.dir", "/tmp/elsewhere");
    text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("The memory card folder is redirected by card.dir / --card-dir."), std::string::npos) << text;
}

// The debug menu's section points to the page that explains its rows; each trace row
// carries its environment variable on the label's line, not under it.
TEST_F(MenuPageText, DeveloperPointsToTheDebugMenuPageAndNamesEachTraceVariable) {
    const std::string text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("START leaves the menu and its PREVIEW scene. Every row is explained in docs/debug-menu.md."),
              std::string::npos)
        << text;
    for (int32_t channel = 0; channel < kTraceChannels; ++channel) {
        const TraceChannelInfo* info = trace_channel_info(channel);
        ASSERT_NE(info, nullptr);
        const size_t at = text.find(std::string("\n") + info->label);
        ASSERT_NE(at, std::string::npos) << info->label;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(info->variable), std::string::npos) << "beside the label: " << line;
    }
}

// The flight recorder's section shows its state, the reason it is unavailable, its
// figures while it records or saves, and the last save's message below the buttons.
TEST_F(MenuPageText, DeveloperShowsTheFlightRecorderAsItsStateSays) {
    struct Case {
        uint32_t state;
        const char* state_line;
        bool reason;
        bool figures;
    };
    const Case cases[] = {
        {kFlightOff, "State: off", false, false},
        {kFlightRecording, "State: recording", false, true},
        {kFlightSaving,
         "State: saving (the game keeps running; no new frames are recorded until the files are written)", false, true},
        {kFlightUnavailable, "State: unavailable", true, false},
    };
    const char* const kReason = "the device has no usable storage buffers";
    const char* const kFigures = "2 frames held (0 with pixels), 0.00 s, 0 MB, 8x2, 0 ticks of pairing data";
    const char* const kCounts =
        "captured 0; not captured: 0 without a free read-back buffer, 0 other; cost: 0.00 ms on the game thread, "
        "0.00 ms on the render thread";
    const char* const kLastMessage = "Saved 2 frames to /tmp/flight/x in 0.1 s";
    FlightRecorder& r = flight_recorder();
    {
        std::lock_guard lock(r.ring_lock);
        for (uint64_t i = 0; i < 2; ++i) ASSERT_NE(port_flight_take_frame(r, 8, 2, 0), nullptr);
        std::snprintf(r.unavailable, sizeof r.unavailable, "%s", kReason);
        std::snprintf(r.last_message, sizeof r.last_message, "%s", kLastMessage);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state_line);
        r.state.store(c.state);
        const std::string text = page_text(menu::menu_developer_page);
        const size_t heading = text.find("Flight recorder");
        const size_t state = text.find(c.state_line, heading);
        const size_t save_now = text.find("Save now", state);
        const size_t footer = text.find("The save key (or Save now) writes the frames", save_now);
        ASSERT_NE(heading, std::string::npos) << text;
        ASSERT_NE(state, std::string::npos) << text;
        ASSERT_NE(save_now, std::string::npos) << text;
        ASSERT_NE(footer, std::string::npos) << text;
        EXPECT_NE(text.find("Keeps the last N seconds of every presented frame in memory", heading), std::string::npos);
        EXPECT_EQ(text.find(kReason, state) < save_now, c.reason);
        EXPECT_EQ(text.find(kFigures, state) < save_now, c.figures);
        EXPECT_EQ(text.find(kCounts, state) < save_now, c.figures);
        EXPECT_NE(text.find(kLastMessage, footer), std::string::npos) << "the last save's message ends the section";
    }
    std::lock_guard lock(r.ring_lock);
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    r.state.store(kFlightOff);
    r.unavailable[0] = '\0';
    r.last_message[0] = '\0';
}

// With the test disc's main.dol read, the game data section says what this build can
// know of it (without the retail digest no disc is called edited) and lists every
// table with its address and size.
TEST_F(MenuPageText, DeveloperDescribesTheMainDolAsFarAsThisBuildCanCompareIt) {
    const std::vector<uint8_t> dol = testdisc::build_main_dol();
    test_support::capture_stdout([&] { doldata_read_all(dol.data(), dol.size()); });
    const std::string text = page_text(menu::menu_developer_page);
    test_support::capture_stdout([] { doldata_reload(); });  // no disc: nothing read
    ASSERT_EQ(doldata_dol_state(), 0);
    const char* const edited = "an edited main.dol: its tables and text, each one checked";
    const char* const uncompared =
        "a main.dol not compared with the retail game (no retail digest in this build): its tables and text, each "
        "one checked";
    const bool known = doldata_retail_digest_known();
    EXPECT_NE(text.find(known ? edited : uncompared), std::string::npos) << text;
    EXPECT_EQ(text.find(known ? uncompared : edited), std::string::npos) << text;
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        const DolTableDef& def = doldata_table_def(i);
        char detail[64];
        std::snprintf(detail, sizeof detail, "0x%08X, %u bytes", def.address, def.size);
        const size_t name = text.find(def.name);
        ASSERT_NE(name, std::string::npos) << def.name << "\n" << text;
        EXPECT_NE(text.find(detail, name), std::string::npos) << def.name << "\n" << text;
    }
}

// The main.dol's digest is one word: it stays whole on the "SHA-1" line, goes under
// it when the line is too short, and comes in two halves where even that is.
TEST_F(MenuPageText, DeveloperKeepsTheDigestWholeOrInHalvesOnItsOwnLines) {
    const std::vector<uint8_t> dol = testdisc::build_main_dol();
    test_support::capture_stdout([&] { doldata_read_all(dol.data(), dol.size()); });
    const std::string sha1 = doldata_dol_sha1();
    ASSERT_EQ(sha1.size(), 40u);
    const struct {
        float width;
        std::string lines;
    } cases[] = {
        {1200, "\nSHA-1 " + sha1 + "\n"},
        {150, "\nSHA-1\n" + sha1.substr(0, 20) + "\n" + sha1.substr(20) + "\n"},
    };
    for (const auto& c : cases) {
        const std::string text = page_text(menu::menu_developer_page, c.width);
        EXPECT_NE(text.find(c.lines), std::string::npos) << c.width << "\n" << text;
    }
    test_support::capture_stdout([] { doldata_reload(); });
}

// Every switch set in this run is on the page: the traces' own switches with their
// state, the program's other ones under a line of their own when set.
TEST_F(MenuPageText, DeveloperShowsEverySwitchThisRunHasSet) {
    ::unsetenv("PORT_NO_DIALOG");
    std::string text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("PORT_SEED (not set)"), std::string::npos) << text;
    EXPECT_EQ(text.find("PORT_NO_DIALOG"), std::string::npos) << text;
    ::setenv("PORT_NO_DIALOG", "1", 1);
    text = page_text(menu::menu_developer_page);
    ::unsetenv("PORT_NO_DIALOG");
    const size_t also = text.find("Also set in this run:");
    ASSERT_NE(also, std::string::npos) << text;
    EXPECT_NE(text.find("PORT_NO_DIALOG (set: 1)", also), std::string::npos) << text;
    // A value the start left out is said so: the run goes as if it were not set.
    ::setenv("PORT_TURBO", "yes", 1);
    text = page_text(menu::menu_developer_page);
    ::unsetenv("PORT_TURBO");
    EXPECT_NE(text.find("PORT_TURBO (set: yes, left out)"), std::string::npos) << text;
}

// The flight recorder says where its recordings go: the screenshot folder's flight/
// when one is set, else the one of the folder the program writes into.
TEST_F(MenuPageText, DeveloperNamesTheFolderOfTheFlightRecordings) {
    settings_set_string("dev.screenshot_dir", "/tmp/shots here");
    std::string text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("to a new folder in /tmp/shots here/flight (below dev.screenshot_dir"), std::string::npos)
        << text;
    settings_set_string("dev.screenshot_dir", "");
    text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find(std::string("to a new folder in ") + paths_writable_root() + "flight ("), std::string::npos)
        << text;
    EXPECT_EQ(text.find("next to the executable"), std::string::npos) << text;
}

// The Tools section names the folder screenshots go into: the setting's when it is
// set, else the one --print-paths names in the folder the program writes into.
TEST_F(MenuPageText, DeveloperNamesTheFolderScreenshotsGoInto) {
    settings_set_string("dev.screenshot_dir", "/tmp/shots here");
    std::string text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find("Screenshots: /tmp/shots here\n"), std::string::npos) << text;
    settings_set_string("dev.screenshot_dir", "");
    text = page_text(menu::menu_developer_page);
    EXPECT_NE(text.find(std::string("Screenshots: ") + paths_writable_root() + "screenshots\n"), std::string::npos)
        << text;
}

// The cheats page draws its parts in this order: the introduction ruled off from the
// master switch, and in the gifts the monster to give before the level it joins at.
TEST_F(MenuPageText, CheatsPageDrawsItsPartsInOrder) {
    const std::string text = page_text(menu::menu_page_cheats);
    const char* const order[] = {
        "nothing happens until you press a button or turn a switch on.",
        "--------",
        "Enable cheats",
        "Give monsters",
        "Monster",
        "Level",
        "Give this monster",
        "Unlock marshals",
    };
    size_t at = 0;
    for (const char* part : order) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "\"" << part << "\" is missing or out of order\n" << text;
        at = found + std::string(part).size();
    }
}

// Before a game (the title, the debug menu) the gold and the roster are the start-up
// defaults, no one's: the page shows no figures for them. In a game it counts a
// single monster as one.
TEST_F(MenuPageText, CheatsPageShowsGoldAndRosterOnlyInAGame) {
    monster_flags_reset();
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_set_owned(0, 3, 1);
    // A marshal's line ends in "(unlocked)" or "(locked)": before a game no story's marshals are listed.
    const std::vector<const char*> figures = {"You have", "owned,", "unlocked in this story", "card places used",
                                              "locked)"};
    const struct {
        int32_t scene;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {kSceneTitle, {"Start or load a game first.", "No story is in progress."}, figures},
        {kSceneDebugMenu, {"Start or load a game first.", "No story is in progress."}, figures},
        {kSceneHub,
         {"You have 0 gold.", "1 monster owned, 0 in teams.", "unlocked in this story", " of 512 card places used.",
          "locked)"},
         {"1 monsters"}},
    };
    for (const auto& c : cases) {
        game_state().scene_cur = static_cast<uint8_t>(c.scene);
        const std::string text = page_text(menu::menu_page_cheats);
        for (const char* part : c.shown)
            EXPECT_NE(text.find(part), std::string::npos) << c.scene << " lacks \"" << part << "\"\n" << text;
        for (const char* part : c.hidden)
            EXPECT_EQ(text.find(part), std::string::npos) << c.scene << " shows \"" << part << "\"\n" << text;
    }
    game_state().scene_cur = 0;
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_flags_reset();
}

// With no mod the page says what a mod can change: its tables, texts and new
// content as well as the disc's files.
TEST_F(MenuPageText, ModsPageSaysAModChangesTablesAndAddsContent) {
    settings_set_string("mods.dir", "/tmp/talvor test/no mods here");
    const std::string text = page_text(menu::menu_page_mods);
    for (const char* part : {"its tables (monsters, missions, arenas ...)", "add new monsters, missions, stages",
                             "mods/<name>/files", "Nothing in a mod is ever run.", "docs/mods.md"})
        EXPECT_NE(text.find(part), std::string::npos) << "the page lacks \"" << part << "\"\n" << text;
}

// A mod that replaces one file is counted as a player writes it: one file, no records.
TEST_F(MenuPageText, ModsPageCountsOneFileInTheSingular) {
    test_support::ModsFolder mods;
    mods.put("Solo Pack/files/a.bin", "a");
    settings_set_string("mods.dir", mods.path().c_str());
    test_support::capture_stdout([] { mods_rescan(); });
    const std::string text = page_text(menu::menu_page_mods);
    EXPECT_NE(text.find("It replaces 1 file and 0 records and makes 0 table edits and 0 text edits"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("1 files"), std::string::npos) << text;
    test_support::TempDir none;
    settings_set_string("mods.dir", none.path().c_str());
    test_support::capture_stdout([] { mods_rescan(); });
}

// A folder is shown as this system writes it, so that it can be typed or pasted.
TEST_F(MenuPageText, FoldersAreShownAsTheSystemWritesThem) {
    settings_set_string("mods.dir", "/tmp/talvor test/mods");
    settings_set_string("dev.screenshot_dir", "/tmp/talvor test/shots");
    const std::string replays = replay_dir();
    ASSERT_NE(replays.find('/'), std::string::npos) << replays;
    const struct {
        const char* page;
        void (*draw)();
        std::string line;
    } cases[] = {
        {"help", menu::menu_page_help, "Mods folder\n/tmp/talvor test/mods\n"},
        {"help", menu::menu_page_help, std::string("Settings file\n") + settings_file_path() + "\n"},
        {"help", menu::menu_page_help, "Versus replays\n" + replays + "\n"},
        {"help", menu::menu_page_help, "Screenshots\n/tmp/talvor test/shots\n"},
        {"help", menu::menu_page_help, "Flight recordings\n/tmp/talvor test/shots/flight\n"},
        {"mods", menu::menu_page_mods, "Folder: /tmp/talvor test/mods\n"},
        {"replays", menu::replay_page_draw, "They are kept in " + replays},
    };
    for (const auto& c : cases) {
        const std::string text = page_text(c.draw);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.page << " lacks " << c.line << "\n" << text;
    }
}

// The fast-forward bindings are shown by the names the player knows, not as stored.
TEST_F(MenuPageText, FastForwardBindingsShowTheirDisplayNames) {
    const struct {
        const char* key;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"ff.pad", "leftshoulder", "Left bumper"},
        {"ff.pad", "righttrigger+", "Right trigger"},
        {"ff.pad", "", "None"},
        {"ff.key", ",", "Comma"},
    };
    for (const auto& c : cases) {
        settings_set_string(c.key, c.stored);
        const std::string text = page_text(menu::menu_page_controls);
        const std::string row = std::string(std::string(c.key) == "ff.pad" ? "Gamepad button" : "Keyboard key");
        EXPECT_NE(text.find(row + " [ " + c.shown + " ]"), std::string::npos)
            << c.stored << " is not shown as " << c.shown << "\n" << text;
    }
}

}  // namespace

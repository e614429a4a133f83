// Every text of the menu's pages and toasts that names a file or a folder keeps each
// folder's and file's name whole where the names hold blanks ("My Talvor Games"): a
// line ends at a blank outside the path or just after one of its "/". The lines are
// read back from the drawn glyphs, on the two displays the menu is laid out for most
// tightly and most loosely by its scale: 640 x 480 and 1280 x 960.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_convert.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/flight/flight_controls.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_page_replays.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/mods/mods_services.h"
#include "port/src/overlay/notices.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/replay/replay_names.h"
#include "port/src/session/replay_status.h"
#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"
#include "port/src/system/screenshot.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Display {
    float width, height;
    bool largest_menu;  // at the largest menu size, else at 1
};
constexpr Display kDisplays[] = {{640, 480, false}, {1280, 960, false}, {640, 480, true}, {1280, 960, true}};

constexpr float kLargestMenuSize = 2.5f;  // the top of the Menu size setting

float menu_size_of(const Display& d) { return d.largest_menu ? kLargestMenuSize : 1.0f; }

std::string display_name(const Display& d) {
    return std::to_string(int(d.width)) + " x " + std::to_string(int(d.height)) + (d.largest_menu ? ", largest menu size" : "");
}

// A text as drawn and the paths it names.
struct Named {
    std::string text;
    std::vector<std::string> paths;
};

// The folders the program writes under, each name with blanks, and a "flight" that is
// a file, so that a recording cannot be saved there.
class MenuPaths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path() + "/My Talvor Games/a data folder of mine/";
        fs::create_directories(root_);
        test_support::write_text_file(root_ + "flight", "");
        paths_decide(nullptr, root_.c_str());
        settings_path_ = settings_file_path();
        settings_set_file_path((root_ + "talvor_qz.ini").c_str());
    }
    void TearDown() override {
        settings_set_file_path(settings_path_.c_str());
        paths_reset();
        menu_toasts_clear();
    }
    void use_folders() const {
        settings_set_string("mods.dir", (root_ + "mods I made").c_str());
        settings_set_string("dev.screenshot_dir", (root_ + "screen shots").c_str());
    }
    test_support::TempDir dir_;
    std::string root_;
    std::string settings_path_;  // the program's own, put back
};

// The recording or playback the Versus page's replay texts are drawn for.
ReplayStatus g_replay;
// Why a Save replay press failed, as the recorder words it.
PathText g_save_error;
// A replay in the replays folder, for the list that names its folder under the entries.
std::string g_listed_replay;
// The disc image the Help page's Game disc card names in its label and value row.
std::string g_disc_image;

// Each line end of the text keeps its paths' names whole; the ends that fall inside a
// path are counted in inside.
void expect_names_whole(const Named& named, const std::vector<size_t>& ends, int* inside) {
    const std::string& t = named.text;
    for (size_t end : ends) {
        bool in_path = false;
        for (const std::string& path : named.paths) {
            const size_t at = t.find(path);
            ASSERT_NE(at, std::string::npos) << path;
            in_path = in_path || (end >= at && end + 1 < at + path.size());
        }
        if (in_path) {
            ++*inside;
            EXPECT_EQ(t[end], '/') << "a path breaks inside a name: \"" << t.substr(0, end + 1) << "\"";
        } else {
            EXPECT_TRUE(end + 1 >= t.size() || t[end + 1] == ' ' || t[end + 1] == '\n')
                << "a line ends inside a word: \"" << t.substr(0, end + 1) << "\"";
        }
    }
}

// Where the text broke in any of these windows' glyphs of this colour.
std::vector<size_t> ends_in(const std::vector<ImGuiWindow*>& windows, ImU32 colour, const std::string& text) {
    for (ImGuiWindow* w : windows) {
        const auto ends = test_support::drawn_line_ends_among(
            test_support::drawn_lines(*w->DrawList, colour, w->Rect()), text);
        if (ends) return *ends;
    }
    ADD_FAILURE() << "not drawn: " << text;
    return {};
}

TEST_F(MenuPaths, APagesPathKeepsEveryNameWhole) {
    for (const Display& d : kDisplays) {
        SCOPED_TRACE(display_name(d));
        test_support::MenuPageLayout layout(d.width, d.height, menu_size_of(d));
        use_folders();
        const std::string mods = root_ + "mods I made", shots = root_ + "screen shots";
        const std::string replays = std::string(root_) + "replays";
        const std::string replay = replays + "/saved/2026-12-29 21.25 Al vs Bob.tvr";
        const std::string desync = replays + "/2026-12-29 21.25 Al vs Bob desync.txt";
        g_replay = ReplayStatus{};
        g_replay.kind = kReplayStatusRecorded;
        g_replay.path = replay;
        g_replay.desync_report_path = desync;
        // A save into the "flight" file fails and names the folder it could not make.
        auto job = std::make_shared<flight::SaveJob>();
        job->folder = root_ + "flight/20261229_212544";
        test_support::capture_stdout([&] { flight_save_job_run(job); });
        FlightControls flight;
        flight_controls_read(&flight);
        // The whole disc check of an image that is not there says which one.
        const std::string gone = root_ + "disc images/Talvor USA.iso";
        DiscVerifyResult verify{};
        test_support::capture_stdout([&] {
            disc_verify_start(gone.c_str());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                disc_verify_status(&verify);
            } while (verify.status == kDiscVerifyRunning && std::chrono::steady_clock::now() < deadline);
        });
        ASSERT_EQ(verify.status, kDiscVerifyFailed) << verify.message;
        // A mod whose file the game does not read: its note names the file in the mod.
        const std::string mod_file = "files/a folder of my own stages/another folder of mine/my new stage file.xyz";
        fs::create_directories(fs::path(mods + "/My Stage Pack/" + mod_file).parent_path());
        test_support::write_text_file(mods + "/My Stage Pack/" + mod_file, "x");
        test_support::capture_stdout([] { mods_rescan(); });
        const std::string mod_note =
            mod_file + ": not a file the game reads (yet); it is added to the disc under that name.";
        const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
        const ImU32 plain = menu::menu_colour_u32(menu::menu_colour_text());
        const ImU32 warning = menu::menu_colour_u32(menu::menu_colour_warning());
        // Under the heading of the page that ends the session, as the Versus page draws it.
        void (*const recorded)() = [] {
            menu::menu_section_heading("The session ended");
            menu::replay_save_section_of(g_replay, true);
        };
        void (*const saved)() = [] {
            ReplayStatus status = g_replay;
            status.saved = true;
            menu::menu_section_heading("The session ended");
            menu::replay_save_section_of(status, true);
        };
        const std::string unmade = replay_saved_dir();
        g_save_error = PathText().add("The folder ").add_path(unmade).add(" could not be made.");
        void (*const save_failed)() = [] {
            menu::replay_save_failed(g_save_error);
            menu::menu_section_heading("The session ended");
            menu::replay_save_section_of(g_replay, true);
            menu::replay_page_reset();
        };
        g_listed_replay = replays + "/2026-12-28 20.05 Al vs Bob" + kReplayExtension;
        void (*const listed)() = [] {
            if (!fs::exists(g_listed_replay)) {
                fs::create_directories(fs::path(g_listed_replay).parent_path());
                test_support::write_text_file(g_listed_replay, "not a replay at all");
                menu::replay_page_reset();
            }
            menu::replay_page_draw();
        };
        g_disc_image = root_ + "My GameCube disc images/Talvor (USA).iso";
        void (*const disc_row)() = [] {
            menu::menu_section_heading("##Game disc");  // a card without its muted heading
            menu::menu_label_path("Disc image", g_disc_image.c_str());
        };
        void (*const playback)() = [] {
            ReplayStatus status = g_replay;
            status.kind = 6;  // the verdict
            menu::replay_overlay_of(status);
        };
        const struct {
            const char* page;
            int32_t tab;
            void (*draw)();
            Named named;
            ImU32 colour;
        } cases[] = {
            {"help", menu::kTabHelp, disc_row, {g_disc_image, {g_disc_image}}, muted},
            {"help", menu::kTabHelp, menu::menu_page_help, {mods, {mods}}, muted},
            {"help", menu::kTabHelp, menu::menu_page_help, {verify.message, {gone}}, warning},
            {"help", menu::kTabHelp, menu::menu_page_help, {replays, {replays}}, muted},
            {"help", menu::kTabHelp, menu::menu_page_help, {shots, {shots}}, muted},
            {"help", menu::kTabHelp, menu::menu_page_help, {shots + "/flight", {shots + "/flight"}}, muted},
            {"mods", menu::kTabMods, menu::menu_page_mods, {"Folder: " + mods, {mods}}, muted},
            {"mods", menu::kTabMods, menu::menu_page_mods, {mod_note, {mod_file}}, muted},
            {"versus", menu::kTabVersus, menu::replay_page_draw,
             {"No replays yet. They are kept in " + replays, {replays}}, muted},
            {"versus", menu::kTabVersus, recorded, {"Replay: " + replay, {replay}}, plain},
            {"versus", menu::kTabVersus, saved, {"Replay saved: " + replay, {replay}}, plain},
            {"versus", menu::kTabVersus, recorded, {"Desync report: " + desync, {desync}}, warning},
            {"versus", menu::kTabVersus, playback, {replay, {replay}}, muted},
            {"versus", menu::kTabVersus, save_failed, {g_save_error.text, {unmade}}, warning},
            {"versus", menu::kTabVersus, listed, {"Kept in " + replays, {replays}}, muted},
            {"developer", menu::kTabDeveloper, menu::menu_developer_page, {"Screenshots: " + shots, {shots}}, muted},
            {"developer", menu::kTabDeveloper, menu::menu_developer_page,
             {std::string("Settings file: ") + settings_file_path(), {settings_file_path()}}, muted},
            {"developer", menu::kTabDeveloper, menu::menu_developer_page,
             {flight.footer_line, {shots + "/flight"}}, muted},
            {"developer", menu::kTabDeveloper, menu::menu_developer_page,
             {"Could not create " + job->folder + " (Not a directory)", {job->folder}}, plain},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.page) + ": " + c.named.text);
            layout.draw(c.tab, c.draw);
            const std::vector<size_t> ends = ends_in(layout.cards(), c.colour, c.named.text);
            int inside = 0;
            expect_names_whole(c.named, ends, &inside);
            if (d.width == 640) {
                EXPECT_GT(inside, 0) << "the path fits a line: the case tests no break in it";
            }
        }
        fs::remove(g_listed_replay);
        menu::replay_page_reset();
        fs::remove_all(mods);
        test_support::capture_stdout([] { mods_rescan(); });
        std::lock_guard lock(flight_recorder().ring_lock);
        flight_recorder().last_message[0] = '\0';
        flight_recorder().pending_flag.store(false);
    }
}

// A toast or a notice that names a file or a folder, from the code that says it.
TEST_F(MenuPaths, AToastsPathKeepsEveryNameWhole) {
    for (const Display& d : kDisplays) {
        SCOPED_TRACE(display_name(d));
        test_support::MenuPageLayout layout(d.width, d.height, menu_size_of(d));
        use_folders();
        const std::string shot = root_ + "screen shots/talvor_qz_20261229_212544.png";
        const std::string unmade = root_ + "flight/screen shots";
        const std::string unwritten = root_ + "flight/screen shots/talvor_qz_20261229_212544.png";
        const std::string recording = root_ + "flight/20261229_212544";
        const fs::path card = fs::path(root_) / "memory card" / "Card A";
        const std::string set_aside = (card / "_unreadable").string();
        const std::string settings = settings_file_path();
        const struct {
            const char* what;
            std::function<void()> say;
            Named named;
        } cases[] = {
            {"the settings saved", [] { menu::menu_settings_save_now(); }, {"Settings saved to " + settings, {settings}}},
            {"a screenshot saved",
             [&] { menu_toast_path(menu_screenshot_toast(shot.c_str(), true, "")); },
             {"Screenshot saved: " + shot, {shot}}},
            {"a screenshot whose file cannot be written",
             [&] {
                 // The capture's own sentence for a file it cannot open.
                 platform::gpu::CapturedFrame frame;
                 frame.width = frame.height = 2 * kScreenshotTooSmallSide;
                 frame.rgba.assign(size_t{frame.width} * frame.height * 4, 0xFF);
                 char why[kScreenshotErrorBytes] = "";
                 ASSERT_FALSE(screenshot_save_frame(unwritten.c_str(), frame, why, sizeof why));
                 menu_toast_path(menu_screenshot_toast(unwritten.c_str(), false, why));
             },
             {"Screenshot failed: " + unwritten + " cannot be written: Not a directory", {unwritten}}},
            {"a screenshot whose folder cannot be made",
             [&] {
                 settings_set_string("dev.screenshot_dir", unmade.c_str());
                 char path[1024];
                 PathText why;
                 ASSERT_FALSE(menu_screenshot_path(path, sizeof path, &why));
                 menu_toast_path(PathText().add("Screenshot failed: ").add(why));
                 use_folders();
             },
             {"Screenshot failed: the folder " + unmade + " cannot be made (Not a directory)", {unmade}}},
            {"a flight recording not saved",
             [&] {
                 auto job = std::make_shared<flight::SaveJob>();
                 job->folder = recording;
                 flight_save_job_run(job);
                 port_flight_show_message();
             },
             {"Could not create " + recording + " (Not a directory)", {recording}}},
            {"a damaged save set aside",
             [&] {
                 fs::create_directories(card);
                 std::vector<uint8_t> broken = card_test::make_gci("GQWE", "Z9", "broken", 1);
                 broken[0x38] = broken[0x39] = 0;
                 card_test::write_bytes(card / "Z9-GQWE-broken.gci", broken);
                 CardCheckReport report{};
                 card_check_folder(card.c_str(), 1, &report);
             },
             {"", {set_aside + "/Z9-GQWE-broken.gci"}}},  // the text as the check words it
            {"an old save converted",
             [&] {
                 card_test::write_bytes(card / kCardSaveFileName, card_test::old_save_gci());
                 char backup[512];
                 ASSERT_EQ(card_convert_save(card.c_str(), 1, backup, sizeof backup), 1);
             },
             {"Your save was converted for the larger monster list.\nA copy of the old file is in " +
                  (card / kCardBackupFolder).string(),
              {(card / kCardBackupFolder).string()}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            menu_toasts_clear();
            test_support::capture_stdout([&] { c.say(); });
            ASSERT_GT(menu_toast_count(), 0);
            Named named = c.named;
            if (named.text.empty()) named.text = menu_toast_at(menu_toast_count() - 1)->text;
            EXPECT_EQ(menu_toast_at(menu_toast_count() - 1)->text, named.text);
            std::vector<ImGuiWindow*> toasts;
            for (int frame = 0; frame < 3; ++frame) {
                ImGui::NewFrame();
                menu_draw_toasts(0);
                ImGui::EndFrame();
            }
            for (int i = 0; i < menu_toast_count(); ++i)
                toasts.push_back(ImGui::FindWindowByName(("##toast" + std::to_string(i)).c_str()));
            const std::vector<size_t> ends = ends_in(toasts, ImGui::GetColorU32(ImGuiCol_Text), named.text);
            int inside = 0;
            expect_names_whole(named, ends, &inside);
            if (d.width == 640) {
                EXPECT_GT(inside, 0) << "the path fits a line: the case tests no break in it";
            }
        }
        fs::remove_all(card.parent_path());
        std::lock_guard lock(flight_recorder().ring_lock);
        flight_recorder().last_message[0] = '\0';
    }
}

}  // namespace

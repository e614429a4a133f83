// The settings menu in the real program on the synthetic test disc: opened by the
// menu script, driven with key presses like a player, and its change saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

class MenuProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso")});
        options.timeout_seconds = 120;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    std::string settings_file() const { return data_dir() + "/talvor_qz.ini"; }
};
TALVOR_PROGRAM_SUITE(MenuProgram);

using test_support::has;

// Audio's sidebar button, Right into its page (the master volume), Down to Mute,
// Space switches it on; the autosave writes the file while the menu stays open
// (closing saves too, so the script never closes it).
TEST_F(MenuProgram, AToggleChangedWithKeysIsAppliedAndSaved) {
    ProgramOptions options;
    // The autosave waits 0.7 s of real time: paced frames.
    test_support::on_null_device(options);
    std::string saved_while_open;
    options.ready = [&](const ProgramResult& so_far) {
        if (has(so_far.out, "[menu] closed")) return true;
        if (!has(so_far.out, "[menu] checked\n")) return false;
        saved_while_open = test_support::read_text_file(settings_file());
        return has(saved_while_open, "audio.mute = true") || has(so_far.out, "[menu] gave up\n");
    };
    ProgramResult r = run({"--menu-script",
                           "20:tab=audio,40:key=Right,60:key=Down,80:key=Space,130:toast=checked,400:toast=gave up"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Audio\n")) << r.out;
    EXPECT_TRUE(has(saved_while_open, "audio.mute = true")) << saved_while_open;
}

// A start that finds no graphics adapter that draws (no Vulkan driver, no EGL) falls
// back to WebGPU's Null device: the window says so, at its top, in the menu's own
// drawing, what is missing and what to install; a Null device asked for says nothing.
TEST_F(MenuProgram, OnTheFallbackDeviceTheWindowSaysWhatIsMissing) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "the Null device asked for" : "the fallback");
        ProgramOptions options;
        options.env_set["VK_ICD_FILENAMES"] = dir_.file("no-such-driver.json");
        options.env_set["__EGL_VENDOR_LIBRARY_FILENAMES"] = dir_.file("no-such-vendor.json");
        if (asked) test_support::on_null_device(options);
        int lit = -1;
        options.ready = [&](const ProgramResult& so_far) {
            if (!has(so_far.out, "[port] frame 60 ") && !has(so_far.out, "[menu] device note: ")) return false;
            test_support::Screen screen;
            if (!read_screen(&screen) || screen.width < 640 || screen.height < 480) return false;
            // The note's panel over the black picture, in the window's top rows.
            lit = 0;
            for (uint32_t y = 0; y < 120; ++y)
                for (uint32_t x = 0; x < 640; ++x) {
                    const test_support::Rgb& p = screen.at(x, y);
                    if (p.r + p.g + p.b > 45) ++lit;
                }
            return asked || lit > 10000;
        };
        options.timeout_seconds = 120;
        ProgramResult r = run({"--window-pos", "0,0", "--log-every", "60"}, options);
        ASSERT_TRUE(r.ready) << "lit pixels at the top: " << lit << "\n" << r.out << r.err;
        const std::string note = "[menu] device note: No graphics adapter that draws was found, so the game's picture "
                                 "stays black (WebGPU's Null device); only this menu is drawn. Install a Vulkan driver";
        EXPECT_EQ(has(r.out, note), !asked) << r.out;
        if (asked) {
            EXPECT_LT(lit, 100) << "no note for a Null device asked for";
        }
    }
}

// Change disc collects its answer on the next frame: a good image is saved and
// shown, a missing one is refused, and a second change before the answer says so.
TEST_F(MenuProgram, ScriptedDiscChangesAreAnsweredAndSaved) {
    const std::string other = dir_.file("other.iso");
    disc_test::write_disc(other, {.title_files = true});
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_DISC_DIALOG"] = other + "|" + dir_.file("missing.iso");
    options.ready = [&](const ProgramResult& so_far) {
        const size_t first = so_far.out.find("[menu] Change disc: ");
        return first != std::string::npos && so_far.out.find("[menu] Change disc: ", first + 1) != std::string::npos;
    };
    ProgramResult r = run({"--menu-script", "20:disc=change,20:disc=change,40:disc=change"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] disc=change ignored: the Change disc before it has no answer yet\n")) << r.out;
    const std::string saved = "Saved: the game starts with " + other + " from the next start";
    EXPECT_TRUE(has(r.out, "[menu] Change disc: " + saved)) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] " + saved)) << "the toast" << r.out;
    EXPECT_TRUE(has(test_support::read_text_file(settings_file()), "disc.path = " + other));
    const size_t refused = r.out.find("[menu] Change disc: ", r.out.find("[menu] Change disc: Saved") + 1);
    ASSERT_NE(refused, std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out.substr(refused), "missing.iso")) << r.out.substr(refused);
}

// Where no file dialog can be shown, Change disc... says so in plain words and the Help
// page takes the image's path typed in a field of its own, reached by the pointer, by
// the keys and by the gamepad at each window and menu size: the path given there is
// checked and saved as a chosen one is, and nothing the page draws runs off its edge.
TEST_F(MenuProgram, ChangeDiscWithoutAFileDialogTakesATypedPath) {
    const std::string other = dir_.file("other.iso");
    disc_test::write_disc(other, {.title_files = true});
    const std::string type = "text=" + other;
    const struct {
        const char* window;
        const char* scale;
    } sizes[] = {{"640x480", "2.5"}, {"1280x720", "1"}, {"1920x1080", "2"}};
    // The pointer turns the wheel until what it clicks is in view, as a player does;
    // the keys and the pad go down the page row by row into the page from the sidebar.
    const struct {
        const char* way;
        std::string script;
    } ways[] = {
        {"pointer", "20:tab=help,24:wheelto=Change disc...,150:clickon=Change disc...,160:wheelto=Use this image,"
                    "290:clickon=Disc image path,300:" + type + ",320:clickon=Use this image"},
        {"keys", "20:tab=help,30:key=Right,40:key=Down,50:key=Down,60:key=Return,80:key=Down,90:key=Return,100:" +
                     type + ",120:key=Return"},
        {"gamepad", "10:vpad=attach,20:tab=help,30:vpad=down:dpright,32:vpad=up:dpright,40:vpad=down:dpdown,"
                    "42:vpad=up:dpdown,50:vpad=down:dpdown,52:vpad=up:dpdown,60:vpad=down:a,62:vpad=up:a,"
                    "80:vpad=down:dpdown,82:vpad=up:dpdown,90:vpad=down:a,92:vpad=up:a,100:" + type +
                        ",120:key=Return"},
    };
    for (const auto& size : sizes) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(w.way) + " in a " + size.window + " window at menu size " + size.scale);
            std::filesystem::remove(settings_file());
            ProgramOptions options;
            test_support::on_null_device_unpaced(options);
            options.env_set["SDL_FILE_DIALOG_DRIVER"] = "none";  // as on a system with no dialog to show
            options.ready = [&](const ProgramResult& so_far) {
                return has(so_far.out, "[menu] Change disc: Saved") || has(so_far.out, "[menu] gave up\n");
            };
            ProgramResult r = run({"--window", size.window, "--set", std::string("menu.scale=") + size.scale,
                                   "--menu-script", w.script + ",500:toast=gave up"},
                                  options);
            ASSERT_TRUE(r.ready) << r.out << r.err;
            EXPECT_TRUE(has(r.out, "[menu] Change disc: No file dialog can be shown on this system: type the disc "
                                   "image's path in the field Disc image path of this page and press Enter.\n"))
                << r.out;
            EXPECT_FALSE(has(r.out, "[menu] Change disc: The file dialog cannot be shown")) << r.out;
            EXPECT_FALSE(has(r.out, "not in view after")) << r.out;
            EXPECT_FALSE(has(r.out, "the menu shows nothing of that name to click")) << r.out;
            EXPECT_FALSE(has(r.out, "[menu] clipped:")) << r.out;
            EXPECT_TRUE(has(r.out, "[disc] Change disc: the path typed: " + other + "\n")) << r.out;
            EXPECT_TRUE(has(r.out, "[menu] Change disc: Saved: the game starts with " + other + " from the next start"))
                << r.out;
            EXPECT_TRUE(has(test_support::read_text_file(settings_file()), "disc.path = " + other));
        }
    }
}

// The row Disc image path comes into view when Change disc... finds no dialog, so a
// click goes straight to its field at any window and menu size; and the path typed is
// checked before it is saved: an image the start refuses, or one with a file the game
// cannot use, is refused and disc.path is left as it was.
TEST_F(MenuProgram, TheTypedPathRowComesIntoViewAndARefusedImageIsNotSaved) {
    const std::string good = dir_.file("other.iso");
    disc_test::write_disc(good, {.title_files = true});
    const std::string japanese = dir_.file("jp.iso");
    disc_test::write_disc(japanese, {.game_code = "GQWJ", .title_files = true});
    const std::string cut_map = dir_.file("cut-map.iso");
    disc_test::write_disc(cut_map,
                          {.title_files = true, .extra_files = {{"map/map001w.dat", std::vector<uint8_t>(1300, 0)}}});
    const struct {
        const char* window;
        const char* scale;
        std::string typed;
        std::string answer;  // the start of the menu's answer line
    } cases[] = {
        {"1920x1080", "2", good, "[menu] Change disc: Saved: the game starts with " + good},
        {"640x480", "2.5", japanese, "[menu] Change disc: This disc is GQWJZ9, the Japanese version"},
        {"1280x720", "1", cut_map, "[menu] Change disc: Not saved: " + cut_map + ": 1 of the "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " at menu size " + c.scale + ": " + c.typed);
        std::filesystem::remove(settings_file());
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["SDL_FILE_DIALOG_DRIVER"] = "none";  // as on a system with no dialog to show
        options.ready = [&](const ProgramResult& so_far) {
            const size_t asked = so_far.out.find("[menu] Change disc: No file dialog");
            return (asked != std::string::npos && so_far.out.find("[menu] Change disc: ", asked + 1) != std::string::npos) ||
                   has(so_far.out, "[menu] gave up\n");
        };
        // No wheel before the field's click: the page brought it into view.
        ProgramResult r = run({"--window", c.window, "--set", std::string("menu.scale=") + c.scale, "--menu-script",
                               "20:tab=help,24:wheelto=Change disc...,150:clickon=Change disc...,"
                               "290:clickon=Disc image path,300:text=" + c.typed +
                                   ",320:key=Return,500:toast=gave up"},
                              options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_FALSE(has(r.out, "the menu shows nothing of that name to click")) << r.out;
        EXPECT_TRUE(has(r.out, "[disc] Change disc: the path typed: " + c.typed + "\n")) << r.out;
        EXPECT_TRUE(has(r.out, c.answer)) << r.out;
        const bool saved = has(test_support::read_text_file(settings_file()), "disc.path = " + c.typed);
        EXPECT_EQ(saved, c.typed == good);
    }
}

// The toggle key opens the menu and Esc from the sidebar closes it, saying so.
TEST_F(MenuProgram, TheToggleKeyOpensAndEscCloses) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script", "20:key=F1,60:key=Escape"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Graphics\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] closed with Esc\n")) << r.out;
}

}  // namespace

namespace {

// The Developer tab draws with --developer; Take screenshot writes a PNG of the game
// alone into the folder the settings name, and the toast names it.
TEST_F(MenuProgram, TheDeveloperTabTakesAScreenshotIntoItsFolder) {
    ProgramOptions options;
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    std::string shots = dir_.file("shots");
    ProgramResult r = run({"--developer", "--set", "dev.screenshot_dir=" + shots, "--set", "dev.overlay=true",
                           "--menu-script", "20:tab=developer,40:shot,90:close"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Developer\n")) << r.out;
    size_t at = r.out.find("[menu] Screenshot saved: " + shots + "/talvor_qz_");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string path = r.out.substr(at + std::strlen("[menu] Screenshot saved: "));
    path = path.substr(0, path.find('\n'));
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

// Shots taken quickly one after another (four within two seconds, so two share a
// second) each keep a file of their own, named in their own toast.
TEST_F(MenuProgram, ScreenshotsInOneSecondEachKeepAFileOfTheirOwn) {
    ProgramOptions options;
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    const std::string shots = dir_.file("shots");
    ProgramResult r = run({"--developer", "--set", "dev.screenshot_dir=" + shots, "--menu-script",
                           "20:tab=developer,40:shot,52:shot,64:shot,76:shot,110:close"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    const std::string said = "[menu] Screenshot saved: ";
    std::vector<std::string> paths;
    for (size_t at = r.out.find(said); at != std::string::npos; at = r.out.find(said, at + 1)) {
        const size_t from = at + said.size();
        paths.push_back(r.out.substr(from, r.out.find('\n', from) - from));
    }
    ASSERT_EQ(paths.size(), 4u) << r.out;
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "two toasts name one file\n" << r.out;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) files += entry.is_regular_file();
    EXPECT_EQ(files, 4u) << "a shot was written over another";
}

// A screenshot folder that cannot be made fails with the reason.
TEST_F(MenuProgram, AScreenshotFolderThatCannotBeMadeIsNamed) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] Screenshot"); };
    test_support::write_text_file(dir_.file("file"), "a file, not a folder");
    const std::string shots = dir_.file("file") + "/shots";
    ProgramResult r = run({"--developer", "--set", "dev.screenshot_dir=" + shots, "--menu-script", "20:shot"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] Screenshot failed: the folder " + shots + " cannot be made (Not a directory)\n"))
        << r.out;
}

// Without --developer the script's tab item leaves the Developer tab hidden.
TEST_F(MenuProgram, TheDeveloperTabNeedsDeveloperMode) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script", "20:tab=developer,40:close"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] the Developer tab needs --developer\n")) << r.out;
    EXPECT_FALSE(has(r.out, "opened on Developer")) << r.out;
}

}  // namespace

namespace {

// Script cheats run at their frames with their refusals shown; a wrong one stops the start.
TEST_F(MenuProgram, ScriptCheatsRunAndAWrongOneRefusesTheScript) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script", "20:cheat=on,30:cheat=gold_set:1234,40:tab=cheats,60:close"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] Start or load a game first.\n")) << r.out;

    ProgramResult bad = run({"--menu-script", "20:cheat=nonsense"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_TRUE(has(bad.err, "menu script: unknown cheat 'nonsense'")) << bad.err;
}

}  // namespace

namespace {

// Every page at three window and menu sizes, scrolled through from top to bottom in
// steps shorter than the page's view, since the menu library lays out only the cards
// in view. The check is the menu's own clipping report, which looks at every item of
// every frame: no card or page has items reaching past its right edge (where their
// text would be cut off), no row's text runs into its control, no table has a column
// narrower than its widest cell or a row grown far taller than a line; and none
// fails the menu library's own checks. The Developer page's game check is built, so
// that its comparison and its list of simulated players are laid out too. The layout
// is the same on any graphics device, so the scrolling runs on the Null device, which
// draws nothing, with the menu's own drawing left unshaded. A second run at each size
// draws on the real device and only opens each page and takes its picture with the
// menu on screen, which shows that the pages were drawn: the menu's panel covers
// much of it, it is not the game's own picture, and no two pages look alike.
TEST_F(MenuProgram, EveryPageFitsItsWidthAtThreeSizes) {
    const char* const tabs[] = {"graphics", "audio", "controls", "enhancements", "cheats", "mods", "versus",
                                "developer", "help"};
    // Past the end of the longest page at scale 2, in steps shorter than the view
    // (about 250 px high at scale 1), a frame each.
    constexpr int kScrollEnd = 13000, kScrollStep = 220, kFramesPerStep = 1;
    // Frames at the page's end, past the menu's wait before it holds a table to its cells.
    constexpr int kFramesAtEnd = 4;
    // The check is built while the pages before the Developer page are looked at.
    std::string layout_script = "20:vscheck=1,";
    int frame = 20;
    for (const char* tab : tabs) {
        layout_script += std::to_string(frame) + ":tab=" + tab + ",";
        for (int scroll = 0; scroll <= kScrollEnd; scroll += kScrollStep) {
            frame += kFramesPerStep;
            layout_script += std::to_string(frame) + ":scroll=" + std::to_string(scroll) + ",";
        }
        frame += kFramesAtEnd;
    }
    layout_script += std::to_string(frame) + ":close";

    // The game alone, before the menu opens; then each page a few frames after it opened,
    // the next page opening on the frame after that picture.
    constexpr int kGameFrame = 15, kFirstPageFrame = kGameFrame + 1, kShotAfterFrames = 4,
                  kFramesPerPage = kShotAfterFrames + 1;
    std::string picture_script, shot_frames = std::to_string(kGameFrame);
    std::vector<int> page_frames;
    frame = kFirstPageFrame;
    for (const char* tab : tabs) {
        picture_script += std::to_string(frame) + ":tab=" + tab + ",";
        page_frames.push_back(frame + kShotAfterFrames);
        shot_frames += "," + std::to_string(frame + kShotAfterFrames);
        frame += kFramesPerPage;
    }
    picture_script += std::to_string(frame) + ":close";

    // Scale 2 in the default 1280 x 960 window, scale 1 in a 640 x 480 one: the same
    // room for the pages at the larger scale, half of it at the smaller; and a
    // 1920 x 1080 window at scale 1. The game draws at its own 640 x 480 in all, since
    // only the menu is looked at.
    const struct {
        const char* scale;
        const char* window;
    } sizes[] = {{"1", "640x480"}, {"2", "1280x960"}, {"1", "1920x1080"}};
    const test_support::Rgb panel = {35, 37, 43};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.window);
        const std::vector<std::string> size_args = {"--developer", "--window", size.window, "--set",
                                                    std::string("menu.scale=") + size.scale, "--set",
                                                    "graphics.resolution=1x"};
        const auto closed = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };

        // Unpaced: what is checked is the layout of each frame, not its timing.
        ProgramOptions layout_options;
        test_support::on_null_device_unpaced(layout_options);
        test_support::without_shading(layout_options);
        layout_options.ready = closed;
        std::vector<std::string> args = size_args;
        args.insert(args.end(), {"--menu-script", layout_script});
        ProgramResult r = run(args, layout_options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_FALSE(has(r.out, "[menu] clipped:")) << r.out;
        EXPECT_TRUE(has(r.out, "[manifest] built in ")) << r.out;
        // The menu library's own checks (begin and end pairs, stack depths) hold on every page.
        EXPECT_FALSE(has(r.out + r.err, "Menu library check failed")) << r.out << r.err;

        const std::string shots = dir_.file(std::string("shots_") + size.window);
        ProgramOptions picture_options;
        picture_options.env_set["PORT_TURBO"] = "1";  // the shots name game frames
        picture_options.ready = closed;
        args = size_args;
        args.insert(args.end(), {"--shot-dir", shots, "--shot", shot_frames, "--menu-script", picture_script});
        r = run(args, picture_options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_FALSE(has(r.out, "[menu] clipped:")) << r.out;

        char name[32];
        const auto picture = [&](int at, test_support::Screen* screen) {
            std::snprintf(name, sizeof name, "/frame_%05d.png", at);
            return test_support::read_png(shots + name, screen);
        };
        test_support::Screen game;
        ASSERT_TRUE(picture(kGameFrame, &game)) << r.out;
        std::vector<test_support::Screen> pages(std::size(tabs));
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(tabs[i]);
            ASSERT_TRUE(picture(page_frames[i], &pages[i])) << r.out;
            ASSERT_EQ(pages[i].pixels.size(), game.pixels.size());
            const size_t on_panel = test_support::count_near(pages[i], panel);
            const size_t unlike_game = test_support::count_unlike(pages[i], game, 8);
            // The cards of the page's panel cover an eighth of the picture or more; none without the menu.
            EXPECT_GT(on_panel, pages[i].pixels.size() / 20) << "the menu's panel covers little of the picture";
            // The menu stands beside the game: at 1920 x 1080 it covers under two fifths.
            EXPECT_GT(unlike_game, pages[i].pixels.size() / 4) << "the picture is much like the game's";
            // Right of the sidebar, whose highlight alone tells the pages apart.
            for (size_t j = 0; j < i; ++j) {
                const size_t unlike = test_support::count_unlike(pages[i], pages[j], 8, game.width / 4);
                EXPECT_GT(unlike, pages[i].pixels.size() / 100) << "looks like the page " << tabs[j];
            }
        }
    }
}

}  // namespace

namespace {

// The script's virtual gamepad: holding Back for a second opens the menu, RB three
// times from the sidebar moves three categories on, B from the sidebar closes it, and
// the menu opens again on the tab it was closed on.
TEST_F(MenuProgram, AGamepadOpensMovesThroughAndClosesTheMenu) {
    ProgramOptions options;
    // Held for a second of real time: paced frames.
    test_support::on_null_device(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] done\n"); };
    ProgramResult r = run({"--menu-script",
                           "10:vpad=attach,20:vpad=down:back,70:vpad=up:back,"
                           "90:vpad=down:rightshoulder,92:vpad=up:rightshoulder,"
                           "100:vpad=down:rightshoulder,102:vpad=up:rightshoulder,"
                           "110:vpad=down:rightshoulder,112:vpad=up:rightshoulder,"
                           "130:vpad=down:b,132:vpad=up:b,150:vpad=down:back,200:vpad=up:back,230:toast=done"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] virtual gamepad attached\n")) << r.out;
    // One pad attached is one controller added, however many events SDL sends for it.
    const std::string log = r.out + r.err;
    size_t added = 0;
    for (size_t at = log.find("Added controller 'Script gamepad'"); at != std::string::npos;
         at = log.find("Added controller 'Script gamepad'", at + 1))
        ++added;
    EXPECT_EQ(added, 1u) << log;
    EXPECT_TRUE(has(r.out, "[menu] Menu opened (hold Back to close)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] opened on Graphics\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] closed with B\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] opened on Enhancements\n")) << r.out;
}

}  // namespace

namespace {

// The script's capture takes the next key as the menu key, and the change is saved.
TEST_F(MenuProgram, ACapturedKeyBecomesTheMenuKey) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script", "10:open,20:capture=menu:pad,30:key=F5,60:close"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] Menu key: F5\n")) << r.out;
    EXPECT_TRUE(has(test_support::read_text_file(settings_file()), "menu.toggle_key = F5"));
}

}  // namespace

namespace {

// Real X key and pointer events on the program's window, from xdotool, as a player
// at the keyboard gives them: each step waits for what the program printed.
class PlayerKeys {
public:
    explicit PlayerKeys(std::function<std::string()> printed) : printed_(std::move(printed)) {}
    // Waits until the frames run, then finds the window shown and gives it the keyboard.
    // Only a window on the screen counts: the one made hidden at the start is replaced
    // by another when the graphics take it, and the first one found may be gone.
    bool start() {
        if (!wait_for("entering the frame loop")) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            window_ = output_of("xdotool search --onlyvisible --name 'Talvor' 2>/dev/null | head -n 1");
            if (!window_.empty() && run("windowfocus --sync " + window_)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    bool run(const std::string& arguments) const {
        return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()) == 0;
    }
    // The window's keyboard focus again first: the server may have moved it.
    bool keys(const std::string& arguments) const { return run("windowfocus --sync " + window_ + " " + arguments); }
    // Presses keys and waits for what the program prints for them, past what it had printed.
    bool press_until(const std::string& arguments, const std::string& text) const {
        const size_t before = printed_().size();
        return keys(arguments) && wait_for(text, before);
    }
    bool wait_for(const std::string& text, size_t after = 0) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            if (printed_().find(text, after) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    const std::string& window() const { return window_; }

private:
    static std::string output_of(const std::string& command) {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, pipe)) text += line;
            pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    std::function<std::string()> printed_;
    std::string window_;
};

// What the program printed so far, shared between its run and the thread that types.
struct Printed {
    std::mutex mutex;
    std::string text;
    std::atomic<bool> done{false};
    std::string get() {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }
};

// "Search: Ctrl+F, or start typing": every letter typed from the menu reaches the
// search, at a typist's pace and at one frame apart, so that Down and Enter choose
// the setting typed.
TEST_F(MenuProgram, EveryLetterTypedReachesTheSearch) {
    ProgramOptions options;
    test_support::on_null_device(options);
    Printed printed;
    options.ready = [&](const ProgramResult& so_far) {
        std::lock_guard<std::mutex> lock(printed.mutex);
        printed.text = so_far.out;
        return printed.done.load();
    };
    const int delays_ms[] = {100, 150, 17};
    std::vector<std::string> chosen;
    std::string why;
    std::thread player([&] {
        PlayerKeys keys([&] { return printed.get(); });
        if (!keys.start()) why = "the window did not take the keyboard";
        else if (!keys.keys("key F1") || !keys.wait_for("[menu] opened on")) why = "F1 did not open the menu";
        for (size_t i = 0; why.empty() && i < std::size(delays_ms); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the slide-in, or the jump's settling
            const size_t before = printed.get().size();
            keys.keys("type --delay " + std::to_string(delays_ms[i]) + " volume");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            keys.keys("key Down");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            keys.keys("key Return");
            if (!keys.wait_for("[menu] search: Audio > ", before)) {
                why = "no setting chosen after typing at " + std::to_string(delays_ms[i]) + " ms a letter";
                break;
            }
            const std::string out = printed.get();
            const size_t at = out.find("[menu] search: Audio > ", before);
            chosen.push_back(out.substr(at, out.find('\n', at) - at));
        }
        printed.done = true;
    });
    ProgramResult r = run({}, options);
    printed.done = true;
    player.join();
    EXPECT_TRUE(why.empty()) << why << "\n" << r.out;
    for (const std::string& line : chosen) EXPECT_NE(line.find("olume"), std::string::npos) << line;
}

}  // namespace

namespace {

// Alt+Enter is the window's full-screen key: with the menu open on the Help page and
// its focus on "Change disc...", it switches to full screen and back and opens no file
// dialog; Enter alone then does open it, so the focus was on the button all along.
// A pointer resting where the window grows to, on the window or beside it, moved nothing.
TEST_F(MenuProgram, AltEnterTogglesFullScreenAndPressesNoButtonOfTheMenu) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* pointer;  // put there (screen) before the keys; empty: where the server started it
    } cases[] = {{"the pointer resting on the window", {}, ""},
                 {"the pointer resting beside the window", {"--window-pos", "300,300"}, "100 100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(settings_file());
        ProgramOptions options;
        test_support::on_null_device(options);
        // The dialog's answer comes from here and says so on the console: no real dialog.
        options.env_set["PORT_DISC_DIALOG"] = dir_.file("missing.iso");
        // The menu's sound requests name each step the keys take: the tab change, the move.
        options.env_set["PORT_TRACE_MENU_SOUND"] = "2";
        Printed printed;
        options.ready = [&](const ProgramResult& so_far) {
            std::lock_guard<std::mutex> lock(printed.mutex);
            printed.text = so_far.out;
            return printed.done.load();
        };
        const std::string kDialog = "[disc] Change disc: answered";
        std::string why;
        std::string after_alt_enter;
        size_t alt_enter_from = 0;
        std::thread player([&] {
            PlayerKeys keys([&] { return printed.get(); });
            if (!keys.start()) why = "the window did not take the keyboard";
            else if (c.pointer[0] != '\0' && !keys.run(std::string("mousemove --sync ") + c.pointer))
                why = "the pointer could not be put beside the window";
            else if (!keys.keys("key F1") || !keys.wait_for("[menu] opened on Graphics"))
                why = "F1 did not open the menu";
            if (why.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the slide-in
                // From the first category back to the last, Help; then into the page, on its
                // first button. Each step waits for the program to have taken it.
                if (!keys.press_until("key ctrl+shift+Tab", "[menu] sound asked: page\n"))
                    why = "Ctrl+Shift+Tab changed no tab";
                else if (!keys.press_until("key Right", "[menu] sound asked: move\n"))
                    why = "Right did not move into the page";
                // The window server here has no window manager to make the window fill the
                // screen: the setting, saved as it changes, says what the key did.
                alt_enter_from = printed.get().size();
                for (const char* state : {"display.fullscreen = true", "display.fullscreen = false"}) {
                    if (!why.empty()) break;
                    keys.keys("key alt+Return");
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!has(test_support::read_text_file(settings_file()), state) &&
                           std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (!has(test_support::read_text_file(settings_file()), state)) {
                        why = std::string("Alt+Enter did not make it ") + state;
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a press answers a frame later
                after_alt_enter = printed.get();
                keys.keys("key Return");
                if (why.empty() && !keys.wait_for(kDialog, after_alt_enter.size()))
                    why = "Enter alone did not press Change disc...: the focus was elsewhere";
            }
            printed.done = true;
        });
        ProgramResult r = run(c.args, options);
        printed.done = true;
        player.join();
        EXPECT_TRUE(why.empty()) << why << "\n" << r.out;
        EXPECT_FALSE(has(after_alt_enter, kDialog)) << "Alt+Enter pressed Change disc...\n" << after_alt_enter;
        // Nor any other item: a press anywhere asks for the decide sound.
        EXPECT_FALSE(has(after_alt_enter.substr(std::min(alt_enter_from, after_alt_enter.size())),
                         "[menu] sound asked: decide\n"))
            << "Alt+Enter pressed an item of the menu\n" << after_alt_enter;
        const size_t first = r.out.find(kDialog);
        EXPECT_EQ(r.out.find(kDialog, first + 1), std::string::npos) << "more than Enter's press\n" << r.out;
    }
}

}  // namespace

namespace {

// The script's keys carry the modifiers it holds, and the Help page's Change disc... is
// pressed by its own button: F1, Ctrl+Shift+Tab from the first category back to the
// last (Help), Right onto the page's first button; Alt+Enter there switches to full
// screen and presses nothing, and Enter alone then opens the disc dialog.
TEST_F(MenuProgram, ScriptKeysCarryHeldModifiersAndEnterPressesChangeDisc) {
    ProgramOptions options;
    test_support::on_null_device(options);
    // The dialog's answer comes from here and says so on the console: no real dialog.
    options.env_set["PORT_DISC_DIALOG"] = dir_.file("missing.iso");
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] done\n"); };
    ProgramResult r = run({"--menu-script",
                           "20:key=F1,60:key=Left Ctrl:down,60:key=Left Shift:down,62:key=Tab,"
                           "66:key=Left Shift:up,66:key=Left Ctrl:up,90:key=Right,"
                           "120:key=Left Alt:down,122:key=Return,126:key=Left Alt:up,150:toast=alt enter done,"
                           "170:key=Return,220:toast=done"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Graphics\n")) << r.out;
    const size_t alt_enter = r.out.find("[menu] alt enter done\n");
    ASSERT_NE(alt_enter, std::string::npos) << r.out;
    const std::string kDialog = "[disc] Change disc: answered";
    EXPECT_FALSE(has(r.out.substr(0, alt_enter), kDialog)) << "Alt+Enter pressed Change disc...\n" << r.out;
    EXPECT_TRUE(has(r.out.substr(alt_enter), kDialog)) << "Enter did not press Change disc...\n" << r.out;
    EXPECT_TRUE(has(test_support::read_text_file(settings_file()), "display.fullscreen = true"))
        << "Alt+Enter did not switch to full screen";
}

}  // namespace

namespace {

// The controls a player uses for what the menu script's capture, cancel and shot do
// directly, pressed by the keys: on the Controls page the menu key's button (its first
// row), Space and then F5 or Esc; on the Developer page Take screenshot, left of Save
// settings now under the page's first two rows.
TEST_F(MenuProgram, ThePagesOwnControlsDoWhatTheScriptsShortcutsDo) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        std::string line;
        bool bound;  // F5 is the menu key in the settings file after
        bool drawn;  // a picture to take: not on the null device
    } cases[] = {
        {"a capture takes the next key", {}, "20:tab=controls,40:key=Right,70:key=Space,100:key=F5", "[menu] Menu key: F5\n",
         true, false},
        {"Esc cancels a capture", {}, "20:tab=controls,40:key=Right,70:key=Space,100:key=Escape",
         "[menu] Rebinding cancelled\n", false, false},
        {"Take screenshot",
         {"--developer", "--set", "dev.screenshot_dir=" + dir_.file("shots")},
         "20:tab=developer,40:key=Right,60:key=Down,80:key=Down,100:key=Left,120:key=Space",
         "[menu] Screenshot saved: " + dir_.file("shots") + "/talvor_qz_", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settings_file());
        ProgramOptions options;
        if (!c.drawn) test_support::on_null_device_unpaced(options);
        options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] done\n"); };
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--menu-script", c.script + ",160:toast=done,180:close"});
        ProgramResult r = run(args, options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_TRUE(has(r.out, c.line)) << r.out;
        EXPECT_EQ(has(test_support::read_text_file(settings_file()), "menu.toggle_key = F5"), c.bound);
    }
}


// The page's own controls for what the script's disc=verify, scroll= and versus=start
// do: a click on the Help page's Verify disc, scrolled into view by scroll= or by the
// wheel, checks the run's disc image to its verdict, as disc=verify does; a click on the
// Versus page's Start online versus starts the copy of the program that holds the
// lobby, as versus=start does.
TEST_F(MenuProgram, VerifyDiscAndStartOnlineVersusClickedDoWhatTheScriptsShortcutsDo) {
    const struct {
        const char* name;
        std::string script;
        std::string line;
    } cases[] = {
        {"disc=verify", "20:tab=help,40:disc=verify", "[disc] verify: "},
        {"Verify disc clicked", "20:tab=help,30:scroll=200,40:clickon=Verify disc", "[disc] verify: "},
        // The wheel over the page scrolls it as scroll= does, so the button comes into view.
        {"Verify disc clicked after the wheel", "20:tab=help,30:wheel=300:300:-3,40:clickon=Verify disc",
         "[disc] verify: "},
        {"versus=start", "20:tab=versus,40:versus=start", "[vso] online versus session process: the lobby is up\n"},
        {"Start online versus clicked", "20:tab=versus,40:clickon=Start online versus",
         "[vso] online versus session process: the lobby is up\n"},
    };
    std::string verdict_by_script;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        // The check's verdict is its last line, after the figures of its progress.
        const auto verdict = [](const std::string& out) {
            for (size_t at = out.find("[disc] verify: "); at != std::string::npos;
                 at = out.find("[disc] verify: ", at + 1)) {
                const std::string line = out.substr(at, out.find('\n', at) - at);
                if (line.back() != '%') return line;
            }
            return std::string();
        };
        const bool disc = c.line == "[disc] verify: ";
        options.ready = [&](const ProgramResult& so_far) {
            return disc ? !verdict(so_far.out).empty() : has(so_far.out, c.line);
        };
        std::vector<std::string> args = {"--menu-script", c.script};
        // The lobby's copy goes on with what is left of the frames, and then ends.
        if (!disc) args.insert(args.end(), {"--frames", "120"});
        const ProgramResult r = run(args, options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        if (!disc) {
            EXPECT_TRUE(has(r.out, "[relaunch] started an online versus session (process ")) << r.out;
            continue;
        }
        if (verdict_by_script.empty()) verdict_by_script = verdict(r.out);
        else EXPECT_EQ(verdict(r.out), verdict_by_script) << "the button's check ended otherwise than the script's";
    }
}

// The lobby's Back to the game, clicked on the Versus page the lobby opens on, leaves the
// online session for the game as the menu script's versus=back does.
TEST_F(MenuProgram, BackToTheGameClickedInTheLobbyDoesWhatTheScriptsVersusBackDoes) {
    const struct {
        const char* name;
        std::string script;
    } cases[] = {{"versus=back", "40:versus=back"}, {"Back to the game clicked", "40:clickon=Back to the game"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[vso] back to the game\n"); };
        const ProgramResult r = run({"--versus-lobby", "--menu-script", c.script}, options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "[vso] online versus session process: the lobby is up\n")) << r.out;
        EXPECT_TRUE(has(r.out, "[vso] back to the game (from start)\n")) << r.out;
    }
}

// Take screenshot pressed five times, a fifth of a second apart, by the keys or by the
// pointer, takes five pictures: the menu steps aside for each and comes back with the
// navigation where it was (and its ring, after the keys), so that the next Space
// presses the button again.
TEST_F(MenuProgram, TakeScreenshotPressedFiveTimesTakesFivePictures) {
    // The keys go to the button, which brings it into view at the program's window size.
    const std::string walk = "20:tab=developer,40:key=Right,60:key=Down,80:key=Down,100:key=Left";
    const struct {
        const char* name;
        const char* press;
    } cases[] = {{"Space", "key=Space"}, {"a click", "clickon=Take screenshot"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shots = dir_.file(std::string("shots by ") + c.name);
        ProgramOptions options;
        options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] done\n"); };
        std::string script = walk;
        for (int frame = 120; frame < 120 + 5 * 12; frame += 12) script += "," + std::to_string(frame) + ":" + c.press;
        ProgramResult r = run({"--developer", "--set", "dev.screenshot_dir=" + shots, "--menu-script",
                               script + ",240:toast=done,260:close"},
                              options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        size_t said = 0;
        for (size_t at = r.out.find("[menu] Screenshot saved: "); at != std::string::npos;
             at = r.out.find("[menu] Screenshot saved: ", at + 1))
            ++said;
        EXPECT_EQ(said, 5u) << r.out;
        size_t files = 0;
        if (std::filesystem::is_directory(shots))
            for (const auto& entry : std::filesystem::directory_iterator(shots)) files += entry.is_regular_file();
        EXPECT_EQ(files, 5u);
    }
}

}  // namespace

namespace {

// The pixels unlike between two screens in a rectangle.
size_t unlike_in(const test_support::Screen& a, const test_support::Screen& b, int x0, int y0, int x1, int y1) {
    size_t n = 0;
    for (int y = std::max(y0, 0); y < y1 && y < static_cast<int>(std::min(a.height, b.height)); ++y)
        for (int x = std::max(x0, 0); x < x1 && x < static_cast<int>(std::min(a.width, b.width)); ++x)
            n += test_support::near(a.at(x, y), b.at(x, y), 8) ? 0 : 1;
    return n;
}

// After F1 opened the menu, a pointer only moved over the page (no click) lights the
// row under it and shows the row's help in the footer, and a click then keeps it, with
// real X pointer events.
TEST_F(MenuProgram, APointerMovedAfterF1ShowsTheHelpOfTheRowUnderIt) {
    ProgramOptions options;
    test_support::on_null_device(options);  // the menu is still drawn, over it
    Printed printed;
    options.ready = [&](const ProgramResult& so_far) {
        std::lock_guard<std::mutex> lock(printed.mutex);
        printed.text = so_far.out;
        return printed.done.load();
    };
    std::string why;
    bool helped = false, clicked_helped = false;
    std::thread player([&] {
        PlayerKeys keys([&] { return printed.get(); });
        test_support::Screen before, after;
        // The screen is read from the server while the program draws: a read may fail.
        const auto grab = [&](test_support::Screen* screen) {
            for (int i = 0; i < 5; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
                if (read_screen(screen)) return true;
            return false;
        };
        int left = 0, top = 0;
        if (!keys.start()) why = "the window did not take the keyboard";
        else if (!keys.keys("key F1") || !keys.wait_for("[menu] opened on")) why = "F1 did not open the menu";
        else if (FILE* pipe = popen(("xdotool getwindowgeometry --shell " + keys.window()).c_str(), "r")) {
            char line[64];
            while (std::fgets(line, sizeof line, pipe)) {
                std::sscanf(line, "X=%d", &left);
                std::sscanf(line, "Y=%d", &top);
            }
            pclose(pipe);
        }
        // The pointer over the game beside the panel first, as it was when F1 was pressed.
        keys.run("mousemove --window " + keys.window() + " 600 240");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the slide-in
        if (why.empty() && !grab(&before)) why = "the screen cannot be read";
        // Down the page's rows over their labels; the footer (help line and hints) of
        // the panel, left of the frame rate, changes once a row's help shows.
        for (int y = 110; why.empty() && !helped && y < 330; y += 12) {
            keys.run("mousemove --window " + keys.window() + " 110 " + std::to_string(y));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!grab(&after)) why = "the screen cannot be read";
            else helped = unlike_in(before, after, left + 60, top + 480 - 120, left + 300, top + 480 - 20) > 30;
        }
        // A click on the row's label then keeps its help shown.
        if (helped) {
            keys.run("click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (!grab(&after)) why = "the screen cannot be read";
            else clicked_helped = unlike_in(before, after, left + 60, top + 480 - 120, left + 300, top + 480 - 20) > 30;
        }
        printed.done = true;
    });
    ProgramResult r = run({}, options);
    printed.done = true;
    player.join();
    EXPECT_TRUE(why.empty()) << why << "\n" << r.out;
    EXPECT_TRUE(helped) << "no row under the moving pointer showed its help";
    EXPECT_TRUE(clicked_helped) << "the row clicked shows no help";
}

}  // namespace

// tools/run.sh on a machine without a display, run from a copy of the tools folder
// whose set-up and build steps do nothing and whose build/ holds this build's program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramOptions;
using test_support::ProgramResult;

constexpr const char* kShotsLine = "[run] the run's screenshots are in ";
// Frames drawn before each screenshot, as a watched run would have drawn them: the
// fades and the frame-to-frame copies a picture shows settle within them.
constexpr int kDrawnBeforeAShot = 30;

TALVOR_PROGRAM_SUITE(RunScript);

// A copy of tools/ whose set-up and build do nothing, beside this build's program; answers its root.
std::string copy_run_script(const test_support::TempDir& dir) {
    const std::string root = dir.file("root");
    fs::create_directories(root + "/tools");
    fs::create_directories(root + "/build");
    fs::copy_file(fs::path(TALVOR_SOURCE_DIR) / "tools" / "run.sh", fs::path(root) / "tools" / "run.sh");
    for (const char* step : {"/tools/setup.sh", "/tools/build.sh"}) test_support::write_text_file(root + step, "exit 0\n");
    fs::create_symlink(test_support::talvor_qz_path(), root + "/build/talvor_qz");
    return root;
}

ProgramOptions run_script_options(const test_support::TempDir& dir) {
    ProgramOptions options;
    options.env_unset = {"DISPLAY", "WAYLAND_DISPLAY", "TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR",
                         "PORT_CACHE_DIR", "PORT_CRASH_DIR", "PORT_MODS", "SDL_VIDEO_DRIVER"};
    options.env_set = {{"PORT_DATA_DIR", dir.file("data")},
                       {"PORT_NO_MESSAGE_BOX", "1"},
                       {"SDL_AUDIODRIVER", "dummy"}};
    return options;
}

// A game disc's run that nobody can watch ends by itself, and the screenshots it
// says it takes are there and show something: the test disc has no opening movie,
// so its title stays black until its start prompt fades in.
TEST(RunScript, AGameRunWithoutADisplayTakesItsScreenshotsAndEnds) {
    test_support::TempDir dir;
    const std::string root = copy_run_script(dir);
    const std::string iso = dir.file("qz.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(iso, error)) << error;

    ProgramOptions options = run_script_options(dir);
    options.timeout_seconds = 600;
    // The game's own picture, one pixel each: a quarter of the default window's cost.
    std::vector<std::string> args = {"/bin/bash", root + "/tools/run.sh", "--disc", iso, "--window", "640x480"};
    // The script passes its arguments on: the program's own fast forward, held through
    // its menu script, which chooses neither screenshots nor an end, leaves the script
    // its defaults. Only the frames just before each screenshot are drawn in full; the
    // title and its demonstration battle are the game's ticks, which fast forward runs
    // all the same.
    test_support::fast_forward_between_shots({600, 1500, 1800}, kDrawnBeforeAShot, args);
    const ProgramResult r = test_support::run_program(args, options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[run] nobody can watch or play a run without a display: this one takes screenshots at game "
                         "frames 600 (the title), 1500 and 1800 (the title's demonstration battle) and ends there "
                         "(--shot, --frames or --seconds choose otherwise)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[port] frame limit reached (1810 frames)\n"), std::string::npos) << r.out;

    const size_t at = r.out.find(kShotsLine);
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t from = at + std::string(kShotsLine).size();
    const std::string shots = r.out.substr(from, r.out.find(":\n", from) - from);
    const char* const names[] = {"frame_00600.png", "frame_01500.png", "frame_01800.png"};
    test_support::Screen shots_read[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        test_support::Screen& shot = shots_read[i];
        ASSERT_TRUE(test_support::read_png(shots + "/" + names[i], &shot)) << r.out;
        EXPECT_EQ(shot.width, 640u);
        EXPECT_EQ(shot.height, 480u);
        const test_support::Rgb first = shot.pixels.front();
        EXPECT_TRUE(std::any_of(shot.pixels.begin(), shot.pixels.end(),
                                [&](const test_support::Rgb& p) { return !test_support::near(p, first, 0); }))
            << "all one colour";
    }
    // Three different things, not one picture three times: at least 1% of the pixels differ.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const std::vector<test_support::Rgb>& x = shots_read[a].pixels;
            const std::vector<test_support::Rgb>& y = shots_read[b].pixels;
            ASSERT_EQ(x.size(), y.size());
            size_t differ = 0;
            for (size_t i = 0; i < x.size(); ++i) differ += test_support::near(x[i], y[i], 8) ? 0 : 1;
            EXPECT_GT(differ, x.size() / 100) << names[a] << " and " << names[b] << " show the same picture";
        }
}

// A DISPLAY that does not answer (a closed forwarding, a container) is no display:
// the run goes to the virtual X server, where the program then reports its own
// failure, which the script passes on instead of asking for --shot; no screenshot
// folder is left behind.
TEST(RunScript, ADisplayThatDoesNotAnswerFallsBackToXvfbAndAFailedStartIsReportedAsSuch) {
    test_support::TempDir dir;
    const std::string root = copy_run_script(dir);
    ProgramOptions options = run_script_options(dir);
    options.env_set.emplace("DISPLAY", ":4711");
    options.timeout_seconds = 300;
    const ProgramResult r =
        test_support::run_program({"/bin/bash", root + "/tools/run.sh", "--disc", dir.file("gone.iso")}, options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("[run] DISPLAY=:4711 does not answer: running in a virtual X server (Xvfb)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("needs a display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.file("gone.iso")), std::string::npos) << "the program's own reason: " << r.err;
    EXPECT_NE(r.out.find("[run] talvor_qz ended with exit code 1 before taking any screenshot; its own lines above "
                         "say why\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("--shot <frames> asks"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(root + "/build/shots")) << "a start that failed left a screenshot folder behind";
}

// A start that the program refuses in the virtual X server, where nobody can answer
// the message box it would show, says why in its lines and ends.
TEST(RunScript, AStartRefusedInTheVirtualServerEndsWithoutWaitingOnABox) {
    test_support::TempDir dir;
    const std::string root = copy_run_script(dir);
    test_support::write_text_file(dir.file("a file"), "");
    ProgramOptions options = run_script_options(dir);
    options.env_set.erase("PORT_NO_MESSAGE_BOX");
    options.env_unset.push_back("PORT_NO_MESSAGE_BOX");
    options.env_set["PORT_DATA_DIR"] = dir.file("a file") + "/data";
    options.timeout_seconds = 120;
    const ProgramResult r = test_support::run_program({"/bin/bash", root + "/tools/run.sh"}, options);
    ASSERT_FALSE(r.timed_out) << "the start waits on a message box nobody sees: " << r.out << r.err;
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("The data folder " + dir.file("a file") + "/data/ cannot be made or written to"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[run] talvor_qz ended with exit code 1 before taking any screenshot"), std::string::npos)
        << r.out;
}

// The runtime folder the script makes when none is set lies in the system's temporary
// folder as TMPDIR names it, and goes when the run ends.
TEST(RunScript, TheRuntimeFolderItMakesGoesWithTheRun) {
    test_support::TempDir dir;
    const std::string root = copy_run_script(dir);
    fs::remove(root + "/build/talvor_qz");
    test_support::write_text_file(root + "/build/talvor_qz", "#!/bin/sh\necho \"runtime $XDG_RUNTIME_DIR\"\nexit 3\n");
    fs::permissions(root + "/build/talvor_qz", fs::perms::owner_all);
    ProgramOptions options = run_script_options(dir);
    options.env_unset.push_back("XDG_RUNTIME_DIR");
    options.env_set["TMPDIR"] = dir.file("tmp");
    fs::create_directories(dir.file("tmp"));
    options.timeout_seconds = 120;
    const ProgramResult r = test_support::run_program({"/bin/bash", root + "/tools/run.sh"}, options);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    const std::string said = "runtime " + dir.file("tmp") + "/talvor-xdg-";
    const size_t at = r.out.find(said);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string runtime = r.out.substr(at + 8, r.out.find('\n', at) - at - 8);
    EXPECT_FALSE(fs::exists(runtime)) << runtime;
    for (const auto& entry : fs::directory_iterator(dir.file("tmp"))) ADD_FAILURE() << "left behind: " << entry.path();
}

}  // namespace

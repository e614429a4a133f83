// Runs build/talvor_qz with options and checks what it prints and how it ends.
// Every run keeps its files in a temporary data folder; runs that get as far as the
// SDK layer's start open their window on a private Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::read_text_file;
using test_support::run_program;
using test_support::talvor_qz_path;
using test_support::TempDir;
using test_support::write_text_file;

namespace fs = std::filesystem;

namespace {

// Two unpaced frames on the null device with the disc `iso`, the extra options
// `args` and the variables `env` set.
ProgramResult run_two_frames(const std::string& iso, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env, const std::string& data_dir) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    for (const auto& [name, value] : env) options.env_set[name] = value;
    std::vector<std::string> argv = {"--disc", iso, "--frames", "2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_talvor(argv, data_dir, options);
}

// The frame limit line of the copy started at `relaunched` in a run's output: what
// the first copy left of `limit` (the frames it ran, as its report line says).
std::string next_copys_limit_line(const std::string& out, size_t relaunched, int limit) {
    const std::string ran = "[port] ran ";
    const size_t first_ran = out.rfind(ran, relaunched);
    if (first_ran == std::string::npos) return "(the first copy's report is missing)";
    const int frames = std::stoi(out.substr(first_ran + ran.size()));
    return "[port] frame limit reached (" + std::to_string(limit - frames) + " frames)";
}

class Program : public test_support::ProgramTest {
protected:

    // Runs with the data folder set through the environment, so that the command
    // line under test stays exactly as written.
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        // A start without an image would open the file dialog: it is answered "cancel"
        // unless the test keeps the variable unset.
        bool keep_unset = false;
        for (const auto& name : options.env_unset) keep_unset = keep_unset || name == "PORT_DISC_DIALOG";
        if (!keep_unset) options.env_set.emplace("PORT_DISC_DIALOG", "cancel");
        options.timeout_seconds = 30;
        options.small_window = false;
        return test_support::run_talvor(std::move(args), data(), options);
    }
    std::string data() const { return data_dir(); }
    // A machine without a display: no X server and no Wayland compositor to reach.
    static ProgramOptions without_a_display() {
        ProgramOptions options;
        options.env_unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        return options;
    }
    std::string paths_line() const {
        return "[paths] data folder (--data-dir): folder " + data() + "/, settings " + data() +
               "/talvor_qz.ini, cache " + data() + "/cache/, crash reports " + data() + "/crash\n";
    }
    // What a run that started the SDK layer prints before the disc is chosen.
    std::string started_lines() const {
        return paths_line() + "[card] cache folder: " + data() + "/cache/\n" +
               "[card] user folder (memory card, controller mappings): " + data() + "/user/\n";
    }
    // An interactive start without an image whose file dialog is cancelled.
    static std::string no_disc_line() {
        return "[disc] file dialog answered by PORT_DISC_DIALOG: cancel\n[disc] no disc image chosen: the game ends\n";
    }
    static bool starts_with(const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    }
    // The standard output of a run that started the SDK layer: the start-up's lines,
    // the SDK layer's log lines, then what the run printed after the SDK start.
    void expect_started_then(const ProgramResult& r, const std::string& after) const {
        const std::string sdk_first = "[INFO: platform;Platform initializing]\n";
        EXPECT_TRUE(starts_with(r.out, started_lines() + sdk_first)) << r.out;
        size_t last_sdk_line = r.out.rfind("[INFO: ");
        ASSERT_NE(last_sdk_line, std::string::npos) << r.out;
        std::string rest = r.out.substr(r.out.find('\n', last_sdk_line) + 1);
        // The port's layers start with the menu's fonts (their scale follows the window),
        const std::string fonts = "[menu] fonts built for scale ";
        ASSERT_TRUE(starts_with(rest, fonts)) << rest;
        rest = rest.substr(rest.find('\n') + 1);
        // then the GPU backend line, whose names depend on the machine.
        const std::string gpu = "[gpu] backend ";
        ASSERT_TRUE(starts_with(rest, gpu)) << rest;
        EXPECT_NE(rest.find("; Dawn toggles: "), std::string::npos) << rest;
        EXPECT_EQ(rest.substr(rest.find('\n') + 1), after);
    }
};
TALVOR_PROGRAM_SUITE(Program);

TEST_F(Program, HelpListsTheGroupsWithAlignedHelpTexts) {
    ProgramResult r = run({"--help"});
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: talvor_qz [options]\n\nTalvor! The Marrowgate Kingdom for the PC.", 0), 0u);
    const char* expected_lines[] = {
        "Playing:",
        "  --disc <path>          the disc image (else TALVOR_DISC, the setting disc.path, then a file dialog)",
        "  --verify-disc          check the disc image as a start does and each of its files as the game reads it, "
        "print its digests and exit (no window, no dialog)",
        "Files (by default everything is in the program's folder; see --print-paths):",
        "  --data-dir <dir>       keep everything the game writes in this folder instead (PORT_DATA_DIR; created if "
        "missing)",
        "Display and sound:",
        "  --windowed, --fullscreen  a window, or borderless fullscreen",
        "  --gpu-backend auto|d3d12|vulkan|d3d11  the graphics API tried first",
        "Testing:",
        "  --scripted-clamp sdk|platform  the stick clamp of scripted input",
        "Developer:",
        "  --skip-text            skip the \"now loading\" text",
        "Versus:",
        "  --net-test-desync <tick>   online versus test hooks: two programs in lockstep from the first tick",
        "  --help, -h             this text",
    };
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const char* expected : expected_lines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // The list of options ends with help and version; the environment switches follow it.
    const auto help = std::find(lines.begin(), lines.end(), "  --help, -h             this text");
    ASSERT_NE(help, lines.end());
    EXPECT_EQ(*(help - 1), "");
    EXPECT_EQ(*(help + 1), "  --version              the program's version");
    EXPECT_EQ(*(help + 3), "Environment switches (tests and diagnostics):");
    EXPECT_FALSE(fs::exists(data())) << "help creates no folder";

    for (const char* form : {"-h", "-?", "/?"}) EXPECT_EQ(run({form}).out, r.out) << form;
    ProgramResult after_frames = run({"--frames", "10", "--help"});
    EXPECT_EQ(after_frames.exit_code, 0);
    EXPECT_EQ(after_frames.out, r.out) << "help is printed and nothing else happens";
}

TEST_F(Program, SetTakesHelpAsItsValue) {
    ProgramResult r = run({"--set", "--help"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "") << "no help: \"--help\" is the value of --set";
    EXPECT_EQ(r.err, "--set expects key=value\n");
}

// A refused option ends the run with its own sentence before any folder is made or
// the display is looked for, so that a machine without a display says the same.
TEST_F(Program, RefusedOptionsEndWithCodeTwoOnAnyMachine) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const auto shot_list = [](const std::string& text) {
        return "--shot expects game frame numbers (0 or more) separated by commas, not \"" + text + "\".\n";
    };
    const Case cases[] = {
        {{"--window", "639x480"}, "bad window size '639x480' (expected WxH, at least 640x480)\n"},
        {{"--window", "800"}, "bad window size '800' (expected WxH, at least 640x480)\n"},
        // Numbers that do not fit are refused, not read as what they wrap to (640x480, frame 3).
        {{"--window", "4294967936x480"}, "bad window size '4294967936x480' (expected WxH, at least 640x480)\n"},
        {{"--shot", "100,4294967299"},
         "--shot: '100,4294967299' holds a frame number that does not fit (at most 2147483647)\n"},
        {{"--shot", "abc"}, shot_list("abc")},
        {{"--shot", "5x"}, shot_list("5x")},
        {{"--shot", "10,abc"}, shot_list("10,abc")},
        {{"--shot", "20;40"}, shot_list("20;40")},
        {{"--shot", "-1"}, shot_list("-1")},
        // An option that stands for a setting is refused under the name typed.
        {{"--aspect", "16:9"}, "--aspect: '16:9' is not one of: 4:3, wide, stretch\n"},
        {{"--gpu-backend", "metal"}, "--gpu-backend: 'metal' is not one of: auto, d3d12, vulkan, d3d11\n"},
        {{"--scripted-clamp", "fast"}, "--scripted-clamp: expected sdk or platform, got \"fast\"\n"},
        {{"--settings-script", "10:display.aspect=wide,20display.aspect"},
         "settings script: '20display.aspect' is not FRAME:key=value\n"},
        {{"--settings-script", "1:" + std::string(48, 'k') + "=1"},
         "settings script: '1:" + std::string(48, 'k') + "=1' is not FRAME:key=value\n"},
        {{"--settings-script", "10x:display.aspect=wide"},
         "settings script: FRAME is not a number from 0 to 2147483647 in '10x:display.aspect=wide'\n"},
        // A key or value the settings refuse is met at the start, not at its frame.
        {{"--settings-script", "10:nosuch=1"}, "settings script: unknown setting 'nosuch'\n"},
        {{"--settings-script", "10:graphics.fps=abc"},
         "settings script: graphics.fps: 'abc' is not one of: 30, 60, 90, 120, 144, 165, 240, display, unlimited\n"},
        {{"--menu-script", "5:tab=nowhere"},
         "menu script: unknown tab 'nowhere' (graphics audio controls enhancements cheats mods versus developer "
         "help)\n"},
        {{"--menu-script", "5:open,10x:close"},
         "menu script: FRAME is not a number from 0 to 2147483647 in '10x:close'\n"},
        {{"--set", "no.such=1"}, "unknown setting 'no.such'\n"},
        {{"--set", "graphics.vsync=maybe"}, "graphics.vsync: 'maybe' is not a boolean (0/1, true/false, on/off)\n"},
        {{"--effects", "fancy"}, "--effects: 'fancy' is not one of: c, stub\n"},
        {{"--net-delay", "9"}, "--net-delay: expected a number from 1 to 8, got '9'\n"},
        {{"--net-code"}, "--net-code needs a value\n"},
        {{"--net-bogus", "1"}, "unknown option --net-bogus\n"},
        {{"--vs-auto"}, "--vs-auto needs a file\n"},
        {{"--vs-auto-again"}, "--vs-auto-again needs a count\n"},
        {{"--vs-auto-again", "-1"}, "--vs-auto-again needs a count\n"},
        {{"--replay"}, "--replay needs a file\n"},
        {{"--replay-shots"}, "--replay-shots needs a folder\n"},
        {{"--net-sim", "jitter=-1"}, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'jitter=-1'\n"},
        {{"--frames", "ten"}, "--frames expects a whole number of game frames, not \"ten\".\n"},
        {{"--frames", "10x"}, "--frames expects a whole number of game frames, not \"10x\".\n"},
        {{"--frames", "--3"}, "--frames expects a whole number of game frames, not \"--3\".\n"},
        {{"--frames", "99999999999999"},
         "--frames: '99999999999999' is a number of game frames that does not fit (at most 2147483647)\n"},
        {{"--log-every", "-99999999999"},
         "--log-every: '-99999999999' is a number of game frames that does not fit (at least -2147483648)\n"},
        {{"--frames", "-2147483649"},
         "--frames: '-2147483649' is a number of game frames that does not fit (at least -2147483648)\n"},
        {{"--log-every", ""}, "--log-every expects a whole number of game frames, not \"\".\n"},
        {{"--seconds", "1.5s"}, "--seconds expects a number of seconds, not \"1.5s\".\n"},
        {{"--seconds", "nan"}, "--seconds expects a number of seconds, not \"nan\".\n"},
        {{"--seconds", "1e999"}, "--seconds expects a number of seconds, not \"1e999\".\n"},
        {{"--input-script", "10:SELECT"}, "input script: unknown button \"SELECT\"\n"},
    };
    for (const bool display : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args[0] + (display ? " with a display" : " without a display"));
            ProgramResult r = run(c.args, display ? ProgramOptions{} : without_a_display());
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(fs::exists(data())) << "a folder was made";
        }
    }
}

// The pre-passes and the tool modes need no window: they run without a display, and a
// tool mode takes the line before the option loop would refuse anything on it.
TEST_F(Program, WithoutADisplayHelpPathsAndToolModesStillRun) {
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* out_begins;
    } cases[] = {
        {{"--help"}, 0, "Usage: talvor_qz [options]\n"},
        {{"--version"}, 0, "talvor_qz v0.1.0\n"},
        {{"--print-paths"}, 0, "mode: data-dir (everything in the --data-dir folder)\n"},
        {{"--verify-disc", "--frames", "ten"}, 1, ""},
        {{"--dump-data", "out", "--window", "10x10"}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProgramResult r = run(c.args, without_a_display());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_EQ(r.out.rfind(c.out_begins, 0), 0u) << r.out;
        if (c.exit_code == 1) {
            EXPECT_NE(r.err.find("Cannot open the game disc image. "), std::string::npos) << r.err;
        }
    }
}

TEST_F(Program, AcceptedOptionsStartTheSdkLayerAndEndWithoutADisc) {
    const std::vector<std::string> cases[] = {
        {},
        {"--window", "640x480", "--aspect", "wide", "--scripted-clamp", "platform"},
        {"--settings-script", "10:display.aspect=wide,20:display.aspect=4:3", "--menu-script", "5:open,9:key=F1"},
        // Unknown and trailing options are ignored, a misspelt --replay name among them.
        {"--unknown-option", "--replay-quiet", "--log-every", "10", "--shot", "100,50,", "--disc"},
        {"--net-host", "7777", "--net-code", "abc", "--replay-quit", "--versus-lobby"},
        {"--log-every", "1", "--framegen-offline", "x"},  // the offline tool only as the first option
        {"--frames", "-5", "--seconds", "-1.5", "--log-every", "-1"},  // 0 or less: no limit, no status line
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        ProgramResult r = run(args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        expect_started_then(r, no_disc_line());
    }
}

// It says so before the window and the graphics device are made: no line of the SDK
// layer's start comes before the sentence.
TEST_F(Program, UnattendedRunWithoutADiscIsAFailure) {
    ProgramOptions no_dialog_answers;
    no_dialog_answers.env_unset.push_back("PORT_DISC_DIALOG");
    ProgramResult r = run({"--frames", "10", "--input-script", "120:START,180:A"}, no_dialog_answers);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, started_lines() + "[port] input script: 2 events\n");
    EXPECT_NE(r.err.find("Cannot open the game disc image. Pass --disc <GQWEZ9 image>, set TALVOR_DISC or set "
                         "disc.path in " + data() + "/talvor_qz.ini.\n"),
              std::string::npos)
        << r.err;
    ProgramResult bad_script = run({"--input-script", "10:SELECT"});
    EXPECT_EQ(bad_script.exit_code, 2);
    EXPECT_EQ(bad_script.err, "input script: unknown button \"SELECT\"\n") << "refused before the SDK layer starts";
}

// The first start leaves the settings file that the documents and the no-disc sentence
// name, every entry at its default; a file that cannot be written is said in one line
// and the start goes on; a tool mode writes none.
TEST_F(Program, TheFirstStartWritesTheSettingsFileWithItsDefaults) {
    ProgramOptions no_dialog_answers;
    no_dialog_answers.env_unset.push_back("PORT_DISC_DIALOG");
    const std::string ini = data() + "/talvor_qz.ini";
    const ProgramResult first = run({"--frames", "2"}, no_dialog_answers);
    EXPECT_EQ(first.exit_code, 1) << "no disc";
    ASSERT_TRUE(fs::exists(ini)) << first.err;
    const std::string written = read_text_file(ini);
    for (const char* entry : {"\n# Audio\n", "\naudio.master = 100\n", "\naudio.music = 100\n", "\naudio.mute = false\n"})
        EXPECT_NE(written.find(entry), std::string::npos) << entry << "\n" << written;
    EXPECT_EQ(first.err.find("[settings]"), std::string::npos) << first.err;

    write_text_file(dir_.file("a file"), "");
    const std::string unwritable = dir_.file("a file") + "/talvor_qz.ini";
    const ProgramResult refused = run({"--frames", "2", "--settings", unwritable}, no_dialog_answers);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("[settings] the settings file " + unwritable +
                               " cannot be written, so none was made: this run starts from the defaults, and what "
                               "the menu changes lasts for this run only\n"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("Cannot open the game disc image."), std::string::npos) << "the start goes on";

    // A pipe nobody writes to, named as the settings file, would hold the start for good:
    // it is neither read nor written over.
    const std::string fifo = dir_.file("settings.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ProgramResult piped = run({"--frames", "2", "--settings", fifo}, no_dialog_answers);
    EXPECT_FALSE(piped.timed_out);
    EXPECT_EQ(piped.exit_code, 1);
    EXPECT_NE(piped.err.find("[settings] the settings file " + fifo +
                             " is a pipe, a device or a socket, not a file: this run starts from the defaults, and "
                             "what the menu changes lasts for this run only\n"),
              std::string::npos)
        << piped.err;
    EXPECT_NE(piped.err.find("Cannot open the game disc image."), std::string::npos) << "the start goes on";
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo) << "the pipe is left as it was";

    fs::remove(ini);
    const ProgramResult tool = run({"--verify-disc"});
    EXPECT_EQ(tool.exit_code, 1);
    EXPECT_FALSE(fs::exists(ini)) << "a tool mode writes no settings file";
}

// The file the first start writes reads as a list of the settings: each under the one
// heading of its section, each once, each with a line saying what it does (a choice's
// "one of:" line alone says nothing), and no line speaks of another system's folders
// or graphics interfaces, nor names the SDK layer, which a player does not know.
TEST_F(Program, TheFirstStartsSettingsFileHasEachSettingOnceUnderOneHeadingWithItsComment) {
    ProgramOptions no_dialog_answers;
    no_dialog_answers.env_unset.push_back("PORT_DISC_DIALOG");
    run({"--frames", "2"}, no_dialog_answers);
    const std::string written = read_text_file(data() + "/talvor_qz.ini");
    ASSERT_FALSE(written.empty());
    std::map<std::string, int> headings, keys;
    std::map<std::string, std::string> comment_of;  // a setting's comment lines, "one of:" left out
    std::vector<std::string> uncommented;
    bool after_blank = false;
    std::string comment;  // of the setting that follows
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            after_blank = true;
            continue;
        }
        if (line.rfind("# ", 0) == 0) {
            if (after_blank) {
                ++headings[line.substr(2)];
                comment.clear();
            } else if (line.rfind("# one of:", 0) != 0) comment += line.substr(2) + "\n";
        } else if (const size_t eq = line.find(" ="); eq != std::string::npos) {
            const std::string key = line.substr(0, eq);
            ++keys[key];
            if (comment.empty()) uncommented.push_back(key);
            comment_of[key] = comment;
            comment.clear();
        }
        after_blank = false;
    }
    // Each comment says what its own setting does: no two settings share one (a
    // keyboard binding carrying its gamepad binding's comment would).
    std::map<std::string, std::string> setting_of_comment;
    for (const auto& [key, text] : comment_of) {
        if (text.empty()) continue;
        const auto [first, fresh] = setting_of_comment.emplace(text, key);
        EXPECT_TRUE(fresh) << key << " and " << first->second << " share the comment: " << text;
    }
    // A binding's comment names what it binds, of its own kind (a key, or a gamepad input).
    int bindings = 0;
    for (const auto& [key, text] : comment_of) {
        const bool keyboard = key.rfind("input.key.", 0) == 0, gamepad = key.rfind("input.pad.", 0) == 0;
        if (!keyboard && !gamepad) continue;
        ++bindings;
        EXPECT_EQ(text.rfind(keyboard ? "the key for " : "the gamepad input for ", 0), 0u) << key << ": " << text;
    }
    EXPECT_EQ(bindings, 40) << "twenty pad inputs, each with a key and a gamepad binding";
    EXPECT_GT(keys.size(), 100u) << written;
    for (const auto& [key, count] : keys) EXPECT_EQ(count, 1) << key;
    for (const auto& [heading, count] : headings) EXPECT_EQ(count, 1) << "# " << heading;
    for (const char* heading : {"Graphics", "Keyboard", "Gamepad", "Developer", "Mouse"})
        EXPECT_EQ(headings.count(heading), 1u) << heading;
    EXPECT_TRUE(uncommented.empty()) << "no comment: " << ::testing::PrintToString(uncommented);
    for (const char* untrue : {"next to the executable", "in the game's folder", "Direct3D 12 first", "Platform"})
        EXPECT_EQ(written.find(untrue), std::string::npos) << untrue;
}

TEST_F(Program, OfflineFrameToolTakesTheRestOfTheLine) {
    ProgramResult r = run({"--framegen-offline", "--help"});
    EXPECT_EQ(r.exit_code, 0) << "help is answered first";
    r = run({"--framegen-offline", "recording"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "usage: talvor_qz --framegen-offline <in pairs.bin> <out pairs.bin> [--no-inst] [--ticks]\n");
}

// A crash's window vanishes: a copy of the program started for it shows the player a
// box that says what was lost, what was kept and where the report is, once the report
// is written. Its standard streams are not the crashed run's, so the run ends at once.
TEST_F(Program, ACrashShowsThePlayerABoxNamingItsReport) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string box = dir_.file("box.txt");
    // A stack overflow's report and box come from a fresh thread; a worker's crash from
    // a thread that is not the main one.
    const std::pair<const char*, bool> runs[] = {{"av@30", true}, {"stack@30", true}, {"thread@30", true}, {"av@30", false}};
    for (const auto& [crash, boxes] : runs) {
        SCOPED_TRACE(std::string(crash) + (boxes ? ", message boxes on" : ", PORT_NO_MESSAGE_BOX=1"));
        std::filesystem::remove(box);
        ProgramOptions options;
        test_support::on_null_device(options);
        options.env_set["PORT_CRASH_TEST"] = crash;
        options.env_set["PORT_MESSAGE_BOX_FILE"] = box;
        options.env_set["PORT_NO_MESSAGE_BOX"] = boxes ? "0" : "1";
        const ProgramResult r = run({"--disc", iso, "--frames", "600"}, options);
        ASSERT_EQ(r.exit_code, 3) << r.err;
        const size_t saved = r.err.find("Report saved as: ");
        ASSERT_NE(saved, std::string::npos) << r.err;
        const std::string report = r.err.substr(saved + 17, r.err.find('\n', saved) - saved - 17);
        const std::string expected =
            "Talvor! The Marrowgate Kingdom stopped\nThe game stopped because of a fault in this program. Progress "
            "since the last save is lost; the saved games on the memory card are kept as last saved. The report of "
            "the fault is saved as " + report +
            ": to have the fault mended, send that file with a few words on what you were doing. Start the game "
            "again and load the last save to go on.";
        std::string shown;
        for (int waited = 0; waited < 600 && shown.empty() && boxes; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::filesystem::exists(box)) shown = test_support::read_text_file(box);
        }
        std::string flat = shown;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        if (boxes) {
            // The box's lines are broken to fit the screen: compare the words.
            ASSERT_FALSE(shown.empty()) << "no box was shown";
            std::string want = expected;
            for (char& c : want)
                if (c == '\n') c = ' ';
            EXPECT_EQ(flat, want + "  ") << shown;
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            EXPECT_FALSE(std::filesystem::exists(box)) << "a box was shown where none may be";
        }
    }
}

// A home folder reached through a link and a data folder given relative to the working
// folder: the box names the report from the top, with the home written "~" in either
// spelling, and the report holds the home's real spelling nowhere.
TEST_F(Program, ACrashReportIsNamedWholeWithTheHomeInEitherSpelling) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string real_home = dir_.file("real home"), home = dir_.file("home");
    fs::create_directories(real_home);
    fs::create_directory_symlink(real_home, home);
    const std::string box = dir_.file("box.txt");
    ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set["PORT_CRASH_TEST"] = "av@30";
    options.env_set["PORT_MESSAGE_BOX_FILE"] = box;
    options.env_set["PORT_NO_MESSAGE_BOX"] = "0";
    options.env_set["HOME"] = home;
    options.working_dir = home;  // the system names it by its real path
    const ProgramResult r = run({"--disc", iso, "--frames", "600", "--data-dir", "data"}, options);
    ASSERT_EQ(r.exit_code, 3) << r.err;
    std::string shown;
    for (int waited = 0; waited < 600 && shown.empty(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fs::exists(box)) shown = test_support::read_text_file(box);
    }
    for (char& c : shown)
        if (c == '\n') c = ' ';
    EXPECT_NE(shown.find("The report of the fault is saved as ~/data/crash/crash-"), std::string::npos) << shown;
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(real_home + "/data/crash")) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = test_support::read_text_file(reports[0].string());
    EXPECT_EQ(report.find(real_home), std::string::npos) << report;
    EXPECT_NE(report.find("~/data/crash/crash-"), std::string::npos) << report;
}

// With the crash folder not writable no report is saved, and a player started from a
// desktop has no console to read one on: the box holds what the report would have
// said first of the fault, and sends the player to no console.
TEST_F(Program, ACrashWithNoWritableCrashFolderShowsTheFaultInTheBox) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string box = dir_.file("box.txt");
    write_text_file(dir_.file("plain-file"), "not a folder\n");
    ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set["PORT_CRASH_TEST"] = "av@30";
    options.env_set["PORT_CRASH_DIR"] = dir_.file("plain-file") + "/crash";
    options.env_set["PORT_MESSAGE_BOX_FILE"] = box;
    options.env_set["PORT_NO_MESSAGE_BOX"] = "0";
    const ProgramResult r = run({"--disc", iso, "--frames", "600"}, options);
    ASSERT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.err.find("Report saved as: "), std::string::npos) << r.err;
    std::string shown;
    for (int waited = 0; waited < 600 && shown.empty(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::filesystem::exists(box)) shown = test_support::read_text_file(box);
    }
    for (char& c : shown)
        if (c == '\n') c = ' ';
    ASSERT_FALSE(shown.empty()) << "no box was shown";
    EXPECT_NE(shown.find("No crash folder could be written, so no report was saved; it would have begun: "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("(access violation). To have the fault mended, send these words"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("standard error"), std::string::npos) << shown;
}

// Requests the program cannot act on are refused once the disc is read, before the
// game runs, and a versus series beside the lobby never starts.
TEST_F(Program, StartAndVersusRequestsAreRefusedAfterTheDiscIsRead) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    // A pipe nobody writes to, named where a session file goes, would hold the start for good.
    const std::string fifo = dir_.file("session.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string automation = dir_.file("lobby.auto");
    write_text_file(automation, "role = host\nchange_rules = " + fifo + "\n");
    const std::string not_a_file = ": is a pipe, a device or a socket, not a session file\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--versus", "s.txt", "--versus-lobby"}, "--versus: s.txt: cannot be opened\n"},
        {{"--versus", fifo}, "--versus: " + fifo + not_a_file},
        {{"--vs-auto", automation}, "--versus-lobby: --vs-auto " + automation + " line 2: change_rules: " + fifo + not_a_file},
        {{"--start-battle", "49"}, "--start-battle: arena 49 cannot hold a battle: "},
        {{"--start-mission", "a05,map=2"}, "--start-mission: unknown option 'map=2' "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"--disc", iso};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run(args);
        EXPECT_EQ(r.exit_code, 2) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("[port] game_init"), std::string::npos) << "the game never ran";
    }
}

// A machine without a display is no crash: one line says what is missing and how
// to run anyway, the run ends with its own code, leaves no crash report and makes no
// folder. A video driver that SDL lacks, or one without a screen, is met the same
// way, with a sentence of its own: the display may well be there.
TEST_F(Program, WithoutADisplayItSaysSoAndEndsLeavingNothingBehind) {
    const std::string no_display = "talvor_qz needs a display for its window and found none ";
    const std::string run_anyway =
        ": start it from a desktop session, or with tools/run.sh, which runs it in a virtual X server (Xvfb) when "
        "there is no display\n";
    const std::string no_window = "talvor_qz cannot open its window: ";
    const std::string unset = "; unset it or set it to x11\n";
    const struct {
        const char* display;  // null: unset; "inherited": the test's own X server
        const char* driver;
        std::string err;
    } cases[] = {
        {nullptr, "x11", no_display + "(neither DISPLAY nor WAYLAND_DISPLAY is set)" + run_anyway},
        {":4711", "x11", no_display + "(DISPLAY=:4711 cannot be reached)" + run_anyway},
        {"inherited", "offscreen",
         no_window + "SDL_VIDEO_DRIVER=offscreen chooses a video driver without a screen" + unset},
        {"inherited", "dummy", no_window + "SDL_VIDEO_DRIVER=dummy chooses a video driver without a screen" + unset},
        {"inherited", "no-such-driver",
         no_window + "SDL_VIDEO_DRIVER=no-such-driver names no video driver of this build" + unset},
        // SDL matches names without case, but starts its drivers without a screen only by
        // their exact name; a driver that needs a display, named in the list, is tried.
        {"inherited", "OFFSCREEN",
         no_window + "SDL_VIDEO_DRIVER=OFFSCREEN starts no video driver: SDL starts its drivers without a screen "
                     "only when the value is one of their names alone, in lower case" + unset},
        {":4711", "offscreen,X11", no_display + "(DISPLAY=:4711 cannot be reached)" + run_anyway},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        ProgramOptions options;
        options.env_unset = {"WAYLAND_DISPLAY"};
        options.env_set["SDL_VIDEO_DRIVER"] = c.driver;
        if (!c.display) options.env_unset.push_back("DISPLAY");
        else if (std::string(c.display) != "inherited") options.env_set.emplace("DISPLAY", c.display);
        ProgramResult r = run({"--disc", dir_.file("qz.iso")}, options);
        EXPECT_EQ(r.exit_code, 7) << r.out;
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(data())) << "the data folder was made: "
                                         << (fs::exists(data() + "/crash") ? "with a crash report" : "");
    }
}

// A backend whose device is lost at its start (Mesa's OpenGL ES under Xvfb loses it
// at the first submit from the render worker's thread) is no crash: one line names it
// and the backend tried next, which then draws the run.
TEST_F(Program, ADeviceLostAtTheStartMovesOnToTheNextBackend) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    ProgramOptions options;
    options.env_set["PORT_GPU_BACKEND_RAW"] = std::to_string(kPlatformBackendOpenGLES);
    ProgramResult r = run({"--disc", iso, "--window", "640x480", "--frames", "3"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(data() + "/crash")) << "a crash report was written";
    // Where this machine's OpenGL ES keeps its device, there is nothing to move on from.
    if (r.out.find("[gpu] backend OpenGLES;") == std::string::npos) {
        EXPECT_NE(r.out.find("[WARNING: platform;OpenGLES lost its graphics device at the start ("), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("): trying Vulkan]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("[port] frame limit reached (3 frames)"), std::string::npos) << r.out;
    }
}

// Direct3D has no driver on this system: the start says which backend draws instead
// of the one asked for, and it is the one the run reports; standard error, which a
// run that works leaves without errors, holds no failure for it.
TEST_F(Program, ABackendAskedForThatDoesNotStartIsNamedWithTheOneThatDraws) {
    for (const char* name : {"d3d12", "d3d11"}) {
        const std::string asked = name;
        SCOPED_TRACE(asked);
        ProgramResult r = run({"--gpu-backend", asked});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string said = std::string("[WARNING: platform;") + (asked == "d3d12" ? "D3D12" : "D3D11") +
                                 " was asked for but did not start: drawing with ";
        const size_t at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << r.out;
        const size_t name = at + said.size();
        const std::string drawing = r.out.substr(name, r.out.find(']', name) - name);
        EXPECT_NE(r.out.find("[gpu] backend " + drawing + ";"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("[ERROR"), std::string::npos) << r.err;
    }
}

// Every pipeline compile made slow, with no wait budget, skips draws for longer than
// half a second: a burst that shows the shader message to someone who watches (a
// run without a limit, ended once the message shows), but never in a --frames run.
TEST_F(Program, TheShaderMessageShowsOnASlowCompileOnlyWhenSomeoneWatches) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string shown = "[port] shader message: shown after ";
    const struct {
        const char* run;
        std::vector<std::string> args;
        bool message;
    } cases[] = {
        {"watched", {}, true},
        {"unattended", {"--frames", "90"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        ProgramOptions options;
        options.env_set.emplace("PORT_PIPELINE_WAIT_MS", "0");
        options.env_set.emplace("PORT_PIPELINE_DELAY_MS", "600");
        options.ready = [&](const ProgramResult& so_far) { return so_far.out.find(shown) != std::string::npos; };
        std::vector<std::string> args = {"--disc", iso, "--window", "640x480"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run(args, options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out.find(shown) != std::string::npos, c.message) << r.out;
        if (!c.message) {
            EXPECT_NE(r.out.find("[port] frame limit reached (90 frames)"), std::string::npos) << r.out;
        }
    }
}

// The game check hashes the program and the disc on a thread of its own; a run that
// ends meanwhile waits for it instead of leaving it running into the process's exit.
TEST_F(Program, EndingWhileTheGameCheckHashesWaitsForItsThread) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    ProgramOptions options;
    test_support::on_null_device(options);
    ProgramResult r = run({"--disc", iso, "--frames", "3", "--menu-script", "1:vscheck=0"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const size_t limit = r.out.find("[port] frame limit reached (3 frames)");
    const size_t built = r.out.find("[manifest] built in ");
    ASSERT_NE(limit, std::string::npos) << r.out;
    EXPECT_NE(built, std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Leaked thread"), std::string::npos) << r.err;
}

// A switch whose value is not of its form or outside its range, and a PORT_ name
// nothing has, are each said in a line naming the variable and left out, and the run
// goes on past where each would act (at 60 frames a second, so that the display's rate
// is read): the device is made on the back end graphics.backend names, not on 99, which
// no build has; every pipeline compiles without a delay that never ends; the device is
// not lost at frame 150; the display keeps its own rate, not 16 Hz; the frame's
// pipeline wait keeps its default; no present stalls for ten minutes; the sound plays
// paced on its device; and the run ends at its frame limit.
TEST_F(Program, RefusedEnvironmentSwitchIsReportedAndStartUpGoesOn) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    ProgramOptions options;
    options.env_set["PORT_DISC_DIALOG"] = "cancel";
    options.env_set["PORT_ALLOW_CPU_ADAPTER"] = "1";
    options.env_set["PORT_GRAPHICS_FPS"] = "60";
    options.timeout_seconds = 240;
    options.small_window = false;
    const struct {
        const char* name;
        const char* value;
        const char* said;   // after "[port] <name>=<value>: "
        const char* acted;  // in standard output only if the value were read anyway
    } wrong[] = {
        {"PORT_EFFECTS", " stub", "effects.mode: ' stub' is not one of: c, stub", nullptr},
        {"PORT_MOUSE", "yes", "not 0 or 1", nullptr},
        {"PORT_MODS", "abc", "not 0 or 1", nullptr},
        {"PORT_AUDIO", "x", "not 0 or 1", nullptr},
        {"PORT_DEBUG_MENU", "x", "not 0 or 1", nullptr},
        {"PORT_WINDOW_MINIMIZED", "foo", "not 0, 1 or offscreen", nullptr},
        {"PORT_DISPLAY_HZ", "0x10", "not a number", "display 16.00 Hz"},
        {"PORT_GPU_LOSE_AT", "150x", "not a whole number", "losing the graphics device"},
        {"PORT_GPU_BACKEND_RAW", "99", "not a whole number from 0 to 8", "API: Null"},
        {"PORT_PIPELINE_DELAY_MS", "2147483648", "not a whole number from 0 to 60000", nullptr},
        {"PORT_PIPELINE_WAIT_MS", "1e3", "not a whole number", "(PORT_PIPELINE_WAIT_MS)"},
        {"PORT_TURBO", "no", "not 0 or 1", "unpaced"},
        {"PORT_SEED", "xyz", "not a whole number, with a minus sign or none, or 0x and hexadecimal digits", nullptr},
        {"PORT_FRAMEGEN_STALL", "40:600000",
         "not TICK:MS, a tick up to 2147483647 and a wait of at most 60000 ms", "[framegen] test: the present at"},
        {"PORT_FRAMEGEN_K", "65", "not a whole number from 1 to 64", nullptr},
        {"PORT_FLIGHT_SAVE_AT", "s2+x",
         "not a game frame N from 1, or sS or sS+N (N frames after scene S begins), each up to 2147483647", nullptr},
    };
    for (const auto& w : wrong) options.env_set[w.name] = w.value;
    options.env_set["PORT_MOUSE_ENABLE"] = "1";
    // Of the right forms: nothing is said of them.
    options.env_set["PORT_SEED_FRAME"] = "5";
    options.env_set["PORT_DISPLAY_WIDTH"] = "1280";
    options.env_set["PORT_TRACE_MODS"] = "1";
    const ProgramResult r = test_support::run_talvor({"--disc", iso, "--frames", "200"}, data(), options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] frame limit reached (200 frames)"), std::string::npos)
        << "no pipeline compile waits for weeks\n" << r.out;
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.name);
        const std::string line =
            std::string("[port] ") + w.name + "=" + w.value + ": " + w.said + ", so the switch is left out\n";
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
        if (w.acted != nullptr) {
            EXPECT_EQ(r.out.find(w.acted), std::string::npos) << r.out;
        }
    }
    EXPECT_NE(r.err.find("[port] PORT_MOUSE_ENABLE: no switch, trace channel or setting of this program has that "
                         "name, so it is left out\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), static_cast<std::ptrdiff_t>(std::size(wrong) + 1))
        << "one line each, and nothing else\n" << r.err;
    // Where each would have acted, the run shows that it went as without the switch.
    EXPECT_NE(r.out.find("[gpu] backend "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[audio] source 'ax': 32000 Hz stereo to the device"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[port]   pacing at the end: display "), std::string::npos)
        << "frame generation ran, and read the display's rate\n" << r.out;
}

TEST_F(Program, WindowPositionTextIsCheckedButNotFatal) {
    // A number that does not fit is no position, not what it wraps to (10,0).
    for (const char* text : {"10", "4294967306,0"}) {
        ProgramResult r = run({"--window-pos", text});
        EXPECT_EQ(r.exit_code, 0) << text;
        EXPECT_EQ(r.err, std::string("bad window position '") + text + "' (expected X,Y)\n");
    }
    ProgramResult r = run({"--window-pos", "-20,30"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, SettingsFileAndEnvironmentErrorsAreReportedAndStartUpGoesOn) {
    fs::create_directories(data());
    std::string ini = data() + "/talvor_qz.ini";
    write_text_file(ini, "# mine\ndisplay.width = 1024\nthis line has no equals sign\ngraphics.vsync = maybe\n");
    ProgramOptions options;
    options.env_set.emplace("PORT_GRAPHICS_VSYNC", "maybe");
    ProgramResult r = run({}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "[settings] " + ini + ":3: expected key = value\n" + "[settings] " + ini +
                         ":4: graphics.vsync: 'maybe' is not a boolean (0/1, true/false, on/off)\n" +
                         "[settings] PORT_GRAPHICS_VSYNC: graphics.vsync: 'maybe' is not a boolean (0/1, true/false, "
                         "on/off)\n");
    EXPECT_EQ(read_text_file(ini),
              "# mine\ndisplay.width = 1024\nthis line has no equals sign\ngraphics.vsync = maybe\n");
}

TEST_F(Program, LastSettingsOptionWins) {
    fs::create_directories(data());
    write_text_file(dir_.file("a.ini"), "graphics.vsync = nonsense-a\n");
    write_text_file(dir_.file("b.ini"), "graphics.vsync = nonsense-b\n");
    ProgramResult r = run({"--settings", dir_.file("a.ini"), "--settings", dir_.file("b.ini")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find("nonsense-b"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nonsense-a"), std::string::npos) << r.err;
}

// Two copies on one folder would save over each other's settings and memory cards:
// the second start says the folder is in use and how to run two; a memory card folder
// shared through --card-dir, or a settings file through --settings, by two data folders
// is held the same way. Once the first
// copy ended, the folder starts again.
TEST_F(Program, ASecondCopyOnAFolderInUseRefusesToStartAndSaysHowToRunTwo) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string cards = dir_.file("cards"), shared = dir_.file("shared"), work = dir_.file("work");
    std::filesystem::create_directories(work);
    // The advice names only the folders in use: a second copy with a data folder of its
    // own is not told to take another. A folder in use that two options name is moved
    // by both, and both are named.
    const struct {
        const char* what;
        std::vector<std::string> first, second;
        std::string second_data, in_use, advice, working_dir;
    } cases[] = {
        {"one data folder", {}, {}, data(), "folder " + data() + "/ is", "--data-dir <another folder>.", ""},
        {"one card folder", {"--card-dir", cards}, {"--card-dir", cards}, dir_.file("other"),
         "folder " + cards + "/ is", "--card-dir <another card folder>.", ""},
        {"one data folder and its card folder elsewhere", {"--card-dir", cards}, {"--card-dir", cards}, data(),
         "folders " + data() + "/ and " + cards + "/ are",
         "--data-dir <another folder> and --card-dir <another card folder>.", ""},
        {"one data folder that is its card folder too", {"--card-dir", data()}, {"--card-dir", data()}, data(),
         "folder " + data() + "/ is", "--data-dir <another folder> and --card-dir <another card folder>.", ""},
        {"one data folder that holds a settings file named in it", {"--settings", data() + "/mine.ini"},
         {"--settings", data() + "/mine.ini"}, data(), "folder " + data() + "/ is",
         "--data-dir <another folder> and --settings <another file>.", ""},
        {"one settings file", {"--settings", shared + "/talvor_qz.ini"}, {"--settings", shared + "/talvor_qz.ini"},
         dir_.file("third"), "folder " + shared + "/ is", "--settings <another file>.", ""},
        // A settings file named without a folder is the working folder's, and named by its real path.
        {"one settings file in the working folder", {"--settings", "talvor_here.ini"}, {"--settings", "talvor_here.ini"},
         dir_.file("fourth"), "folder " + std::filesystem::canonical(work).string() + "/ is",
         "--settings <another file>.", work},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> second_done{false};
        std::atomic<bool> first_started{false};
        ProgramResult first;
        std::thread first_run([&] {
            ProgramOptions options;
            test_support::on_null_device_unpaced(options);
            options.timeout_seconds = 120;
            options.working_dir = c.working_dir;
            options.ready = [&](const ProgramResult& so_far) {
                // The folders are held by the time the card folder is reported.
                if (so_far.out.find("[card] ") != std::string::npos) first_started = true;
                return second_done.load();
            };
            std::vector<std::string> args = {"--disc", iso};
            args.insert(args.end(), c.first.begin(), c.first.end());
            first = test_support::run_talvor(args, data(), options);
            first_started = true;
        });
        for (int i = 0; i < 1200 && !first_started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A second copy that started anyway ends by itself.
        std::vector<std::string> args = {"--disc", iso, "--frames", "30"};
        args.insert(args.end(), c.second.begin(), c.second.end());
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 60;
        options.working_dir = c.working_dir;
        const ProgramResult second = test_support::run_talvor(args, c.second_data, options);
        second_done = true;
        first_run.join();
        EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
        EXPECT_EQ(second.exit_code, 1) << second.out << second.err;
        EXPECT_NE(second.err.find("talvor_qz: the " + c.in_use +
                                  " in use by another running copy of the program; two copies on one folder would "
                                  "overwrite each other's settings and saves. To run two at once, give the second one "
                                  "a folder of its own: " +
                                  c.advice + "\n"),
                  std::string::npos)
            << second.err;
        EXPECT_EQ(second.out.find("[card] "), std::string::npos) << "the second copy went on\n" << second.out;
    }
    // The first copy let go of the folder at its end; a folder named twice, spelt two
    // ways, is locked once.
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    const ProgramResult again = test_support::run_talvor(
        {"--disc", iso, "--frames", "2", "--settings", data() + "/./talvor_qz.ini"}, data(), options);
    EXPECT_EQ(again.exit_code, 0) << again.err;
}

// A lock file that cannot be taken for any reason but a read-only folder stops the
// start with a line naming it and why: the copy would otherwise run unguarded where it
// saves. A read-only card folder runs, with an earlier run's lock file in it (which
// still locks) or none (no lock at all).
TEST_F(Program, ALockThatCannotBeTakenIsSaidAndRefusedButAReadOnlyFolderRuns) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string cards = dir_.file("cards");
    const auto in_data = [this](const char* name) { return data() + "/" + name; };
    const struct {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string folder;  // the folder whose lock fails, "" when the game runs
        const char* reason;
    } cases[] = {
        {"a folder at the lock's name", [&] { fs::create_directories(in_data("talvor_qz.lock")); }, {}, data(),
         "Is a directory"},
        {"a link into a missing folder",
         [&] { fs::create_symlink(data() + "/gone/talvor_qz.lock", in_data("talvor_qz.lock")); }, {}, data(),
         "No such file or directory"},
        {"a lock file this user may not open",
         [&] {
             write_text_file(in_data("talvor_qz.lock"), "");
             fs::permissions(in_data("talvor_qz.lock"), fs::perms::none);
         },
         {}, data(), "Permission denied"},
        {"a folder at the card folder's lock", [&] { fs::create_directories(cards + "/talvor_qz.lock"); },
         {"--card-dir", cards}, cards, "Is a directory"},
        {"a read-only card folder",
         [&] {
             fs::create_directories(cards + "/USA/Card A");
             fs::permissions(cards + "/USA/Card A", fs::perms::owner_read | fs::perms::owner_exec);
             fs::permissions(cards, fs::perms::owner_read | fs::perms::owner_exec);
         },
         {"--card-dir", cards}, "", ""},
        // As an earlier run left it, lock file and all, then made read-only whole.
        {"a card folder made read-only with an earlier run's files",
         [&] {
             fs::create_directories(cards + "/USA/Card A");
             write_text_file(cards + "/talvor_qz.lock", "");
             for (const std::string& made : {cards + "/talvor_qz.lock", cards + "/USA/Card A", cards + "/USA", cards})
                 fs::permissions(made, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                 fs::perm_options::remove);
         },
         {"--card-dir", cards}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(data());
        c.make();
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        test_support::as_a_player(options);
        // A copy that went on anyway ends by itself.
        std::vector<std::string> args = {"--disc", iso, "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = test_support::run_talvor(args, data(), options);
        if (fs::exists(cards)) {
            fs::permissions(cards, fs::perms::owner_all);
            if (fs::exists(cards + "/USA")) fs::permissions(cards + "/USA", fs::perms::owner_all);
            if (fs::exists(cards + "/USA/Card A")) fs::permissions(cards + "/USA/Card A", fs::perms::owner_all);
        }
        fs::remove_all(cards);
        fs::remove_all(data());
        if (c.folder.empty()) {
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
            EXPECT_EQ(r.err.find("talvor_qz: the lock file"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("[card] slot A's folder " + cards + "/USA/Card A cannot be written"),
                      std::string::npos)
                << r.err;
            continue;
        }
        const std::string real = fs::weakly_canonical(c.folder).string();
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("talvor_qz: the lock file " + real + "/talvor_qz.lock cannot be taken (" + c.reason +
                             "), so another running copy of the program could not be kept off the folder " + real +
                             "; two copies on one folder would overwrite each other's settings and saves. Remove "
                             "what stands at that name, or let this user open it, and start again.\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("[card] "), std::string::npos) << "the copy went on\n" << r.out;
    }
}

// A memory card folder that is no folder, and where none can be made, is refused as
// a data folder is, with a sentence and exit code 1, before any folder is locked: the
// copy would run on without a card and unguarded.
TEST_F(Program, ACardFolderThatIsNoFolderIsRefusedWithCodeOne) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string file = dir_.file("a file");
    write_text_file(file, "x");
    const struct {
        std::string card_dir;
        const char* why;
    } cases[] = {
        {file, " is a file, not a folder"},
        {"/dev/zero", " is a pipe, a device or a socket, not a folder"},
        {file + "/cards", " cannot be made (Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card_dir);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        const ProgramResult r = test_support::run_talvor({"--disc", iso, "--frames", "2", "--card-dir", c.card_dir},
                                                         data(), options);
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("The memory card folder " + c.card_dir + c.why + " (--card-dir / card.dir).\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("[card] "), std::string::npos) << "the copy went on\n" << r.out;
        EXPECT_FALSE(fs::exists(data() + "/talvor_qz.lock")) << "refused before any folder was locked";
        fs::remove_all(data());
    }
}

// The shader cache and mods folders named by the player are refused alike when they
// name a file or a device, not said as a card folder's failure or as "no mods in": the
// cache folder the run makes with code 1, the mods folder it reads as a refused value
// with code 2. With the mods off the mods folder is not read: one line, and the run goes on.
TEST_F(Program, ACacheOrModsFolderThatIsNoFolderIsRefusedAndAModsFolderOnlyWithTheModsOn) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string file = dir_.file("a file");
    write_text_file(file, "x");
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string err;
        int exit_code;
    } cases[] = {
        {{"--cache-dir", file}, {}, "The shader cache folder " + file + " is a file, not a folder (--cache-dir / PORT_CACHE_DIR).\n", 1},
        {{}, {{"PORT_CACHE_DIR", "/dev/zero"}},
         "The shader cache folder /dev/zero is a pipe, a device or a socket, not a folder (--cache-dir / PORT_CACHE_DIR).\n", 1},
        {{"--mods-dir", file}, {}, "The mods folder " + file + " is a file, not a folder (--mods-dir / mods.dir).\n", 2},
        {{"--set", "mods.dir=/dev/null"}, {},
         "The mods folder /dev/null is a pipe, a device or a socket, not a folder (--mods-dir / mods.dir).\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const ProgramResult r = run_two_frames(iso, c.args, c.env, data());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("[card] "), std::string::npos) << "the copy went on\n" << r.out;
        fs::remove_all(data());
    }
    // The settings file's mods.dir with the mods off, in the file or for the run.
    const struct {
        std::string ini;
        std::vector<std::string> args;
    } mods_off[] = {
        {"[Mods]\nmods.dir = " + file + "\nmods.enabled = false\n", {}},
        {"[Mods]\nmods.dir = " + file + "\n", {"--no-mods"}},
    };
    for (const auto& c : mods_off) {
        SCOPED_TRACE(c.ini);
        fs::create_directories(data());
        write_text_file(data() + "/talvor_qz.ini", c.ini);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        std::vector<std::string> args = {"--disc", iso, "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = test_support::run_talvor(args, data(), options);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[mods] The mods folder " + file + " is a file, not a folder (--mods-dir / mods.dir). The "
                             "mods are off for this run, so it is not read.\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("[port] frame limit reached"), std::string::npos) << r.out;
        fs::remove_all(data());
    }
    // A folder that is not there yet is made, or holds no mods: no refusal.
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    const ProgramResult r = test_support::run_talvor(
        {"--disc", iso, "--frames", "2", "--cache-dir", dir_.file("new cache"), "--mods-dir", dir_.file("no mods")},
        data(), options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// A memory card or mods folder in the settings file or the environment longer than a
// setting holds is not taken: the start stops with exit code 2 rather than save to, or
// read the mods of, the default folder beside the player's own. A folder named for the
// run, or the mods off, leaves nothing to stop for.
TEST_F(Program, AFolderOfTheSettingsFileOrTheEnvironmentThatIsNotTakenStopsTheStart) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string deep = dir_.file(std::string(1100, 'c'));
    const auto refusal = [&](const std::string& of, const char* key, const char* instead) {
        return of + " is not taken (" + key + ": the text is " + std::to_string(deep.size()) +
               " bytes, longer than the 1023 a setting holds): the game would " + instead +
               " in another folder. Give a shorter path to it (a link, say).\n";
    };
    const std::string in_file = " of the settings file " + data() + "/talvor_qz.ini (line 2)";
    const std::string card_line = "[Memory card]\ncard.dir = " + deep + "\n";
    const struct {
        std::string ini;
        std::map<std::string, std::string> env;
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {card_line, {}, {}, 2, refusal("The memory card folder" + in_file, "card.dir", "keep its saves")},
        {"[Mods]\nmods.dir = " + deep + "\n", {}, {}, 2,
         refusal("The mods folder" + in_file, "mods.dir", "look for the mods")},
        {"", {{"PORT_CARD_DIR", deep}}, {}, 2,
         refusal("The memory card folder of PORT_CARD_DIR", "card.dir", "keep its saves")},
        {card_line, {}, {"--card-dir", dir_.file("cards")}, 0, ""},
        {card_line, {{"PORT_CARD_DIR", dir_.file("cards")}}, {}, 0, ""},
        {"[Mods]\nmods.dir = " + deep + "\n", {}, {"--no-mods"}, 0, ""},
        {card_line + "card.dir = " + dir_.file("cards") + "\n", {}, {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini.substr(0, 30) + testing::PrintToString(c.env) + testing::PrintToString(c.args));
        fs::create_directories(data());
        write_text_file(data() + "/talvor_qz.ini", c.ini);
        const ProgramResult r = run_two_frames(iso, c.args, c.env, data());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("[card] "), std::string::npos) << "the copy went on\n" << r.out;
            EXPECT_FALSE(fs::exists(data() + "/user")) << "no card was made in the default folder";
        }
        fs::remove_all(data());
    }
}

// A relaunch starts the next copy on the same folders: the first lets go of them
// before it starts the next, which runs instead of saying the folder is in use.
// "Back to the game" on the page of a refused replay is the relaunch here.
TEST_F(Program, ARelaunchedCopyTakesTheFoldersOver) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string replay = dir_.file("bad.qzreplay");
    test_support::write_text_file(replay, "not a replay");
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    const ProgramResult r = test_support::run_talvor({"--disc", iso, "--replay", replay, "--frames", "200", "--log-every",
                                                      "0", "--menu-script", "20:tab=versus,40:key=Return"},
                                                     data(), options);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const size_t relaunched = r.out.find("[relaunch] started the game (process ");
    ASSERT_NE(relaunched, std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("is in use by another running copy"), std::string::npos) << r.err;
    // The parent ended with the replay; the relaunched copy ends where the run's limit said.
    EXPECT_NE(r.out.find(next_copys_limit_line(r.out, relaunched, 200), relaunched), std::string::npos) << r.out;
}

// The menu's Start online versus from a copy started in another mode, by its option or
// by the environment: the copy that follows opens the lobby, neither refusing the
// first copy's mode beside it nor starting that mode again.
TEST_F(Program, StartOnlineVersusFromAnotherModeReachesTheLobby) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    const std::string series = dir_.file("series.txt");
    write_text_file(series, "seed = 0x5EED\nformat = single\narena = 3\nat_end = stay\nfusions = on\n"
                            "[player.1]\nname = Left\ncontroller = computer\nteam = 1@30; 1@30, 2@30, 3@30\n"
                            "[player.2]\nname = Right\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n");
    const struct {
        const char* what;
        std::vector<std::string> mode;
        const char* env;  // or the environment's switch for it
        const char* first_copys_mode;  // what the first copy prints of it
    } cases[] = {
        {"a local series", {"--versus", series}, nullptr, "[versus] session queued (local)"},
        {"a battle from the title", {"--start-battle", "3"}, nullptr, "[missionsel] battle arena=3 "},
        {"a battle from the title by the environment", {}, "PORT_START_BATTLE", "[missionsel] battle arena=3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        if (c.env) options.env_set[c.env] = "3";
        options.timeout_seconds = 120;
        std::vector<std::string> args = {"--disc", iso, "--frames", "60", "--log-every", "0", "--menu-script",
                                         "20:versus=start"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        const ProgramResult r = test_support::run_talvor(args, data(), options);
        ASSERT_FALSE(r.timed_out) << r.out << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        const size_t relaunched = r.out.find("[relaunch] started an online versus session (process ");
        ASSERT_NE(relaunched, std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.rfind(c.first_copys_mode, relaunched), std::string::npos) << r.out;
        const std::string next = r.out.substr(relaunched);
        EXPECT_NE(next.find("[vso] online versus session process: the lobby is up\n"), std::string::npos)
            << next << r.err;
        EXPECT_EQ(next.find(c.first_copys_mode), std::string::npos) << next;
        EXPECT_EQ(r.err.find("cannot be combined"), std::string::npos) << r.err;
        // The next copy goes on with what is left of the 60 frames, not with 60 of its own.
        EXPECT_NE(next.find(next_copys_limit_line(r.out, relaunched, 60)), std::string::npos) << next;
        EXPECT_EQ(next.find("[port] frame limit reached (60 frames)"), std::string::npos) << next;
    }
}

TEST_F(Program, PrintPathsOnAMissingDataFolderCreatesNothing) {
    std::string missing = dir_.file("not/yet");
    ProgramResult r = run({"--print-paths", "--data-dir", missing, "--set", "dev.screenshot_dir=" + dir_.file("shots")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string root = missing + "/";
    EXPECT_EQ(r.out, "mode: data-dir (everything in the --data-dir folder)\n"
                     "program: " + fs::path(talvor_qz_path()).parent_path().string() + "/\n"
                     "root: " + root + "\n"
                     "settings: " + root + "talvor_qz.ini\n"
                     "mods: " + root + "mods\n"
                     "user: " + root + "user/\n"
                     "saves: " + root + "user/USA/Card A\n"
                     "cache: " + root + "cache/\n"
                     "disc hash cache: " + root + "cache/hash_cache.txt\n"
                     "crash: " + root + "crash\n"
                     "replays: " + root + "replays\n"
                     "screenshots: " + dir_.file("shots") + "\n"
                     "flight: " + dir_.file("shots") + "/flight\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir_.file("not")));
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(Program, PrintPathsHonoursFolderOptionsAndVariables) {
    ProgramOptions options;
    options.env_set.emplace("PORT_CRASH_DIR", "/crash/here");
    ProgramResult r = run({"--print-paths", "--card-dir", "/cards\\", "--mods-dir", "C:\\mods", "--cache-dir", "/c"},
                          options);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("\nuser: /cards\\\nsaves: /cards\\USA\\Card A\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nmods: C:/mods\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ncache: /c/\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ncrash: /crash/here\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nscreenshots: " + data() + "/screenshots\nflight: " + data() + "/flight\n"),
              std::string::npos);
}

// Below `top`, a folder of 100-byte names exactly `bytes` long: deeper than the fields
// that once held 1,023 bytes.
std::string deep_folder(const std::string& top, size_t bytes) {
    std::string folder = top;
    while (folder.size() < bytes) {
        size_t name = std::min<size_t>(100, bytes - folder.size() - 1);
        if (bytes - folder.size() - 1 - name == 1) --name;  // no room left for a "/" and a name after it
        folder += "/" + std::string(name, 'd');
    }
    return folder;
}

// The folder report of deep folders: every one is shown whole, and each name joined to
// a folder comes after its separator, for the data folder, the shader cache folder, the
// program's folder (portable) and the per-user folder (the program's cannot be written).
TEST_F(Program, PrintPathsShowsDeepFoldersWholeWithTheirSeparators) {
    const auto report = [](const std::string& mode, const std::string& program, const std::string& root,
                           const std::string& user, const std::string& cache, const std::string& default_cache) {
        return "mode: " + mode + "\nprogram: " + program + "/\nroot: " + root + "/\nsettings: " + root +
               "/talvor_qz.ini\nmods: " + root + "/mods\nuser: " + user + "\nsaves: " + user +
               "USA/Card A\ncache: " + cache + "\ndisc hash cache: " + default_cache + "hash_cache.txt\ncrash: " +
               root + "/crash\nreplays: " + root + "/replays\nscreenshots: " + root + "/screenshots\nflight: " + root +
               "/flight\n";
    };
    const std::string data = deep_folder(dir_.file("data"), 1100), cache = deep_folder(dir_.file("cache"), 1100);
    const ProgramResult r = run({"--print-paths", "--data-dir", data, "--cache-dir", cache});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, report("data-dir (everything in the --data-dir folder)",
                            fs::path(talvor_qz_path()).parent_path().string(), data, data + "/user/", cache + "/",
                            data + "/cache/"));
    EXPECT_EQ(r.err, "");

    // The program in a deep folder of its own, with no folder named for it.
    const std::string program = deep_folder(dir_.file("program"), 1100);
    fs::create_directories(program);
    fs::copy_file(talvor_qz_path(), program + "/talvor_qz");
    ProgramOptions options;
    options.env_unset = {"PORT_DATA_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR", "PORT_USER_DIR", "PORT_SETTINGS"};
    const ProgramResult portable = run_program({program + "/talvor_qz", "--print-paths"}, options);
    EXPECT_EQ(portable.exit_code, 0) << portable.err;
    EXPECT_EQ(portable.out, report("portable (everything in the program's folder)", program, program,
                                   program + "/user/", program + "/cache/", program + "/cache/"));

    // The same program's folder read-only: the per-user folder, deep too, holds everything.
    const std::string per_user = deep_folder(dir_.file("per-user"), 1100);
    options.env_unset.erase(std::find(options.env_unset.begin(), options.env_unset.end(), "PORT_USER_DIR"));
    options.env_set["PORT_USER_DIR"] = per_user;
    test_support::as_a_player(options);
    std::vector<std::string> argv = options.launcher;
    argv.insert(argv.end(), {program + "/talvor_qz", "--print-paths"});
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramResult per_user_run = run_program(argv, options);
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_EQ(per_user_run.exit_code, 0) << per_user_run.err;
    EXPECT_EQ(per_user_run.out,
              report("per-user (the program's folder cannot be written: the per-user folder)", program, per_user,
                     per_user + "/", per_user + "/", per_user + "/"));
}

// A data folder deeper than a fixed field is kept whole: the run makes it, its
// settings file, slot A's card and reads the mods there; one too deep for the game's
// files in it, though the system opens it, or past the system's limit is refused as a
// bad value is, in one sentence with its length, and nothing is made.
TEST_F(Program, ADataFolderWithRoomForTheGamesFilesIsKeptWholeAndADeeperOneRefused) {
    const std::string iso = dir_.file("qz.iso");
    disc_test::write_disc(iso);
    std::string deep = dir_.file("deep");
    while (deep.size() < 3995) deep += "/" + std::string(std::min<size_t>(200, 3995 - deep.size() - 1), 'd');
    fs::create_directories(deep + "/mods/drake");
    write_text_file(deep + "/mods/drake/mod.ini", "name = Drake\n");
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    const ProgramResult r = test_support::run_talvor({"--disc", iso, "--frames", "2", "--data-dir", deep}, data(),
                                                     options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[paths] data folder (--data-dir): folder " + deep + "/, settings " + deep + "/talvor_qz.ini"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[mods] 1 mod(s) in " + deep + "/mods: "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(deep + "/talvor_qz.ini"));
    EXPECT_TRUE(fs::is_directory(deep + "/user/USA/Card A"));
    // Nothing beside it: a folder cut short would stand next to the real one.
    for (const auto& entry : fs::directory_iterator(fs::path(deep).parent_path()))
        EXPECT_EQ(entry.path().string(), deep);

    // Opened by the system, but too deep for the game's own files in it.
    const std::string too_long = deep + "/" + std::string(60, 'e');
    std::string five_thousand = too_long;
    while (five_thousand.size() < 5000) five_thousand += "/" + std::string(std::min<size_t>(200, 4999 - five_thousand.size()), 'f');
    ASSERT_EQ(five_thousand.size(), 5000u);
    const auto said = [](const std::string& folder) {
        char length[32];
        std::snprintf(length, sizeof length, "%zu,%03zu", folder.size() / 1000, folder.size() % 1000);
        return " " + folder + " is " + length +
               " bytes long, more than the 3,995 a folder may have for the system to open the files the game keeps "
               "in it (";
    };
    const struct {
        std::vector<std::string> args;
        const char* variable;
        std::string err;
    } refused[] = {
        {{"--data-dir", too_long}, nullptr, "The data folder" + said(too_long) + "--data-dir / PORT_DATA_DIR).\n"},
        {{"--print-paths", "--data-dir", too_long}, nullptr,
         "The data folder" + said(too_long) + "--data-dir / PORT_DATA_DIR).\n"},
        {{"--print-paths", "--data-dir", five_thousand}, nullptr,
         "The data folder" + said(five_thousand) + "--data-dir / PORT_DATA_DIR).\n"},
        {{"--verify-disc", "--cache-dir", too_long}, nullptr,
         "The shader cache folder" + said(too_long) + "--cache-dir / PORT_CACHE_DIR).\n"},
        {{}, "PORT_DATA_DIR", "The data folder" + said(too_long) + "--data-dir / PORT_DATA_DIR).\n"},
        {{}, "PORT_CACHE_DIR", "The shader cache folder" + said(too_long) + "--cache-dir / PORT_CACHE_DIR).\n"},
        {{}, "PORT_CRASH_DIR", "The crash report folder" + said(too_long) + "PORT_CRASH_DIR).\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.err.substr(0, 30));
        ProgramOptions env = without_a_display();
        if (c.variable) env.env_set[c.variable] = too_long;
        std::vector<std::string> args = {"--disc", iso};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult refusal = test_support::run_talvor(args, data(), env);
        EXPECT_EQ(refusal.exit_code, 2) << refusal.out << refusal.err;
        EXPECT_EQ(refusal.err, c.err);
        EXPECT_EQ(refusal.out, "");
        for (const auto& entry : fs::directory_iterator(deep))
            EXPECT_NE(entry.path().filename().string()[0], 'e') << "nothing is made: " << entry.path();
    }
}

// The program's folder and the per-user folder as a player meets them: the program
// copied into a deep folder, or into one it cannot write with the per-user folder deep
// below XDG_DATA_HOME, HOME or PORT_USER_DIR. Past the limit each is refused with its
// length before anything is made; at the limit the folder report shows it whole, and a
// deep program's folder that keeps nothing (a data folder named) is no fault.
TEST_F(Program, AProgramOrPerUserFolderPastTheLimitIsRefusedWhereTheRunKeepsItsFiles) {
    const auto deep = [](std::string folder, size_t bytes) {
        while (folder.size() < bytes) folder += "/" + std::string(std::min<size_t>(200, bytes - folder.size() - 1), 'd');
        return folder;
    };
    const std::string limit = " bytes long, more than the 3,995 a folder may have for the system to open the files the "
                              "game keeps in it (";
    ProgramOptions options;
    options.env_unset = {"PORT_DATA_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR", "PORT_USER_DIR", "PORT_SETTINGS",
                         "XDG_DATA_HOME"};
    options.timeout_seconds = 30;

    const std::string program = deep(dir_.file("program"), 3996);
    fs::create_directories(program);
    fs::copy_file(talvor_qz_path(), program + "/talvor_qz");
    const ProgramResult portable = run_program({program + "/talvor_qz", "--print-paths"}, options);
    EXPECT_EQ(portable.exit_code, 2) << portable.out;
    EXPECT_EQ(portable.err, "The program's folder " + program + "/ is 3,996" + limit + "where the program lies).\n");
    EXPECT_EQ(portable.out, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 1) << "nothing is made beside it";
    const ProgramResult elsewhere =
        run_program({program + "/talvor_qz", "--print-paths", "--data-dir", dir_.file("data")}, options);
    EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.err;
    EXPECT_NE(elsewhere.out.find("root: " + dir_.file("data") + "/\n"), std::string::npos) << elsewhere.out;

    // A program's folder it cannot write: the per-user folder holds everything.
    const std::string locked = dir_.file("locked");
    fs::create_directories(locked);
    fs::copy_file(talvor_qz_path(), locked + "/talvor_qz");
    test_support::as_a_player(options);
    const std::string title = "/Talvor! The Marrowgate Kingdom/";
    const std::string xdg_fits = deep(dir_.file("xdg"), 3995 - title.size() + 1);
    const std::string xdg = xdg_fits + "d", home = deep(dir_.file("home"), 3980);
    const std::string user = deep(dir_.file("user"), 3996);
    const struct {
        std::map<std::string, std::string> env;
        std::string per_user;  // the folder the report names
        std::string err;       // empty: it fits
    } cases[] = {
        {{{"XDG_DATA_HOME", xdg_fits}}, xdg_fits + title, ""},
        {{{"XDG_DATA_HOME", xdg}}, "",
         "The per-user folder " + xdg + title + " is 3,996" + limit + "XDG_DATA_HOME / HOME).\n"},
        {{{"HOME", home}}, "",
         "The per-user folder " + home + "/.local/share" + title + " is 4,024" + limit + "XDG_DATA_HOME / HOME).\n"},
        {{{"PORT_USER_DIR", user}}, "", "The per-user folder " + user + "/ is 3,996" + limit + "PORT_USER_DIR).\n"},
    };
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.begin()->first + (c.err.empty() ? " fits" : " too long"));
        ProgramOptions run_options = options;
        for (const auto& [name, value] : c.env) run_options.env_set[name] = value;
        std::vector<std::string> argv = run_options.launcher;
        argv.insert(argv.end(), {locked + "/talvor_qz", "--print-paths"});
        const ProgramResult r = run_program(argv, run_options);
        EXPECT_EQ(r.exit_code, c.err.empty() ? 0 : 2) << r.out << r.err;
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) EXPECT_NE(r.out.find("\nroot: " + c.per_user + "\n"), std::string::npos) << r.out;
        else EXPECT_EQ(r.out, "");
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(Program, DataFolderBelowAFileEndsWithCodeOne) {
    write_text_file(dir_.file("file"), "x");
    ProgramResult r = run({"--data-dir", dir_.file("file/sub")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The data folder " + dir_.file("file/sub") +
                         "/ cannot be made or written to (--data-dir / PORT_DATA_DIR).\n");
}

TEST_F(Program, ToolModesWithoutADiscEndWithCodeOne) {
    struct Case {
        std::vector<std::string> args;
        const char* tool;
    };
    const Case cases[] = {
        {{"--verify-disc"}, "--verify-disc"},
        {{"--dump-data", "out"}, "--dump-data"},
        {{"--verify-disc", "--dump-data", "out"}, "--dump-data"},
    };
    for (const auto& c : cases) {
        ProgramResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("Cannot open the game disc image. ") + c.tool +
                             " needs --disc <GQWEZ9 image> (or TALVOR_DISC, or disc.path in " + data() +
                             "/talvor_qz.ini): the program has no game data of its own.\n");
    }
    ProgramOptions with_disc;
    with_disc.env_set.emplace("TALVOR_DISC", "/discs/env.iso");
    ProgramResult named = run({"--settings", dir_.file("none.ini"), "--verify-disc", "--disc", "/discs/qz.iso"}, with_disc);
    EXPECT_EQ(named.exit_code, 1);
    EXPECT_EQ(named.out, "[disc] /discs/qz.iso (from the command line (--disc))\n") << "--disc wins over TALVOR_DISC";
    EXPECT_EQ(named.err, "Cannot open the game disc image: /discs/qz.iso (the file does not exist or cannot be read).\n");
    ProgramResult refused = run({"--verify-disc", "--mods-dir", ""});
    EXPECT_EQ(refused.exit_code, 1) << "an empty mods folder is a text like any other";
    ProgramResult dump_last = run({"--dump-data"});
    EXPECT_EQ(dump_last.exit_code, 0) << "--dump-data without a folder is not a tool run";
}

TEST_F(Program, AMissingGivenDiscEndsTheStartWithoutADialog) {
    ProgramOptions options;
    options.env_set.emplace("TALVOR_DISC", "/discs/qz.iso");
    ProgramResult from_env = run({}, options);
    EXPECT_EQ(from_env.exit_code, 1);
    EXPECT_EQ(from_env.out, started_lines()) << "refused before the window is made";
    EXPECT_NE(from_env.err.find("Cannot open the game disc image: /discs/qz.iso (the file does not exist or cannot be "
                                "read).\n"),
              std::string::npos)
        << from_env.err;
    EXPECT_EQ(from_env.out.find("PORT_DISC_DIALOG"), std::string::npos) << "a bad explicit image is never replaced";

    ProgramResult from_option = run({"--disc", "/discs/other.iso"}, options);
    EXPECT_NE(from_option.err.find("/discs/other.iso (the file"), std::string::npos) << "--disc wins";
}

}  // namespace

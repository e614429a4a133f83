// The map scene in the real program: the debug menu pushes the local map on
// stage 0, which reads its terrain, world file and a debug script from the test
// disc; the script's start block brings an enemy unit onto the map and hands
// over to its main loop, which calls a block once a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "tests/support/disc_error_run.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/map_ground.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/text_pattern.h"
#include "tests/support/xvfb.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/test_disc.h"

namespace {

class MapProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(MapProgram);

using test_support::has;
using test_support::mission_script::kScriptBytes, test_support::mission_script::offset_of,
    test_support::mission_script::put16;
constexpr int kLoop = 10;
constexpr int kBlock = 20;

// The debug menu's local map row (six rows down) and A.
std::string local_map_row() {
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    return script + "180:A/2";
}

// One command in the disc's byte order: kind 0 with its opcode and the bytes given.
void command(std::vector<uint8_t>& s, int index, uint8_t op, std::initializer_list<std::pair<int, uint16_t>> words,
             std::initializer_list<std::pair<int, uint8_t>> bytes = {}) {
    const size_t at = offset_of(index);
    s[at] = 0;
    s[at + 1] = op;
    for (auto [offset, v] : words) put16(s, at + offset, v);
    for (auto [offset, v] : bytes) s[at + offset] = v;
}

// The debug script: a start block (variable 0 = 1, a marker to the loop's mode),
// a loop that waits 30 frames and calls block 20 while variable 0 is 1, and the
// block, which plays a sound and returns.
std::vector<uint8_t> debug_script() {
    std::vector<uint8_t> s(kScriptBytes, 0);
    s[3] = 12;  // starts at day 0, 12:00
    s[6] = 1;   // ends at day 1
    for (int i = 0; i < 1024; ++i) s[offset_of(i)] = 0xFF;  // every other record ends a block
    put16(s, 298, offset_of(kLoop));
    command(s, kLoop - 3, 28, {}, {{2, 0}, {3, 1}});
    s[offset_of(kLoop - 2)] = 0x4C;
    put16(s, offset_of(kLoop - 2) + 2, 4);
    command(s, kLoop - 1, 16, {});
    command(s, kLoop, 25, {{2, 30}});
    command(s, kLoop + 1, 52, {{4, offset_of(kBlock)}, {6, 0}}, {{2, 0}, {3, 1}});
    command(s, kBlock, 64, {{2, 0x9002}});
    command(s, kBlock + 1, 30, {});
    return s;
}

// Stage 0's files: flat ground of cell type 0 and a world file of zeros.
std::vector<std::pair<std::string, std::vector<uint8_t>>> stage_files() {
    return {{"map000_map_000.dat", std::vector<uint8_t>(41248, 0)}, {"map000W.dat", std::vector<uint8_t>(1236, 0)}};
}

constexpr int kEnemyBlock = 30;

// The debug script whose start block first goes to a block that brings enemy
// unit 2 (marshal 1 at level 5, monsters 1, 2 and 3) onto the map at (300, -200),
// then comes back to its marker.
std::vector<uint8_t> enemy_unit_script() {
    std::vector<uint8_t> s = debug_script();
    command(s, kLoop - 3, 27, {{2, offset_of(kEnemyBlock)}});
    command(s, kEnemyBlock, 41, {}, {{3, 2}, {4, 5}, {5, 1}, {6, 5}, {7, 1}, {11, 5}, {12, 2}, {16, 5}, {17, 3}});
    command(s, kEnemyBlock + 2, 45, {{6, 300}, {8, uint16_t(-200)}}, {{2, 1}, {3, 2}, {4, 1}, {10, 1}, {11, 2}});
    command(s, kEnemyBlock + 3, 28, {}, {{2, 0}, {3, 1}});
    command(s, kEnemyBlock + 4, 27, {{2, offset_of(kLoop - 2)}});
    return s;
}

TEST_F(MapProgram, TheDebugMapRunsItsScript) {
    auto files = stage_files();
    files.emplace_back("dbg.lsc", enemy_unit_script());
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "2";
    const std::string block = "[map] script dbg.lsc: pc " + std::to_string(kBlock) + " kind 0 op 64 mode 4 sp 1";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        size_t first = so_far.err.find(block);
        return first != std::string::npos && so_far.err.find(block, first + 1) != std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    EXPECT_TRUE(r.ready) << r.err;
    EXPECT_NE(r.err.find("[map] enter: stage 0, story mission 0, after a battle 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[map] \"dbg.lsc\": loaded; the start block runs from command 7, the loop from 10"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the read failed"), std::string::npos) << r.err;
    // The start block's enemy unit stands where it was placed, with its marshal.
    const test_support::Pattern placed(R"(unit 1\.2 flags [0-9A-F]{7}[13579BDF] base -1 pos \(300\.0 -200\.0\))");
    EXPECT_TRUE(placed.search(r.out)) << r.out;
}

// A script whose loop starts an engagement where player unit 0 was placed.
std::vector<uint8_t> engagement_script() {
    std::vector<uint8_t> s = debug_script();
    const size_t placements = 168;
    for (int u = 0; u < 16; ++u) s[placements + 8 * u + 2] = 2;  // not deployed
    s[placements + 2] = 1;                                         // unit 0 on the map at (0, 0)
    command(s, kLoop, 33, {{2, 0}, {4, 0}, {6, 50}, {12, 0}, {14, 0}}, {{10, 0}, {11, 4}});
    return s;
}

TEST_F(MapProgram, AnEngagementStartsTheBattle) {
    auto files = stage_files();
    files.emplace_back("dbg.lsc", engagement_script());
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "1";
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.err.find("[map] battle: arena 4") != std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    EXPECT_TRUE(r.ready) << r.err;
    EXPECT_NE(r.err.find("[map] engagement: player unit 0 against enemy unit 0, base 255"), std::string::npos) << r.err;
    // The port's map trace reads the map's view: the placed unit stands at (0, 0).
    EXPECT_NE(r.out.find("unit 0.0 flags 00000001 base -1 pos (0.0 0.0)"), std::string::npos) << r.out.substr(0, 4000);
}

// The test disc's own debug map: the debug menu's local map row reaches a map whose
// start block fades it in and whose main loop runs.
TEST_F(MapProgram, TheTestDiscsLocalMapRowReachesAMapWhoseScriptRuns) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "2";
    const std::string loop =
        "[map] script dbg.lsc: pc " + std::to_string(testdisc::kDebugMapLoop) + " kind 0 op 25 mode 4 ";
    const std::string again = "[map] script dbg.lsc: pc " + std::to_string(testdisc::kDebugMapLoop + 1) + " kind 255";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        const size_t first = so_far.err.find(again);
        return first != std::string::npos && so_far.err.find(loop, first) != std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", local_map_row()}, data_dir(), options);
    ASSERT_TRUE(r.ready) << "the loop did not come round: " << r.err.substr(0, 4000);
    // The start block's fade in, then the loop's wait, round again after its block end.
    EXPECT_TRUE(test_support::has(r.err, "[map] script dbg.lsc: pc 8 kind 0 op 13 mode 3 ")) << r.err.substr(0, 4000);
    EXPECT_FALSE(test_support::has(r.err, "cannot be read")) << r.err.substr(0, 4000);
    EXPECT_FALSE(test_support::has(r.err, ": refused")) << r.err.substr(0, 4000);
}

// A map session as a player plays it on the test disc's debug map: edge pans, zoom
// out, a middle drag, two windows, then the debug menu opened over the map (while the
// script's main loop waits) and left with START, and the pointer moved again. The map
// entered again starts its script anew, whose fade in must not take the old wait for
// its own: its ground shows again.
TEST_F(MapProgram, TheDebugMenusRoundTripLeavesTheMapsGroundInView) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    const std::string script =
        local_map_row() +
        ",400:MX=500+MY=500,420:MX=995+MY=500/60,500:MX=500+MY=995/60,580:MX=5+MY=500/60,660:MW=-4,670:MW=-4,"
        "680:MW=-4,700:MX=500+MY=500,710:MX=500+MY=500+M3/40,720:MX=600+MY=550+M3/30,760:A/2,800:B/2,820:Y/2,"
        "860:B/2,900:MX=400+MY=400,1100:START/2,1160:MX=520+MY=520,1180:MX=560+MY=500,1200:MX=600+MY=450";
    const std::string fade_done = "[map] script dbg.lsc: pc 9 kind 76 ";
    double earth = 0.0;
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_TRACE_MAP"] = "2";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        const size_t first = so_far.err.find("[map] enter: ");
        const size_t again = first == std::string::npos ? first : so_far.err.find("[map] enter: ", first + 1);
        if (again == std::string::npos || so_far.err.find(fade_done, again) == std::string::npos) return false;
        test_support::Screen screen;
        if (read_screen(&screen)) earth = std::max(earth, test_support::earth_share(screen));
        return earth >= 0.9;
    };
    std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--debug-menu", "--window",
                                     "640x480",        "--window-pos",      "0,0",          "--input-script",
                                     script,           "--menu-script",     "1000:debugmenu=open"};
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    EXPECT_TRUE(r.ready) << "the map entered again after the debug menu: ground share " << earth << "\n"
                         << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
}

// Without its script or its ground the map cannot start: the disc error shows over it
// (the shade and the retry message's window and text), the menu's note under it names
// the file and the image and says what to do, and the read is tried again. The debug
// menu's map is stage 0.
TEST_F(MapProgram, AMissingMapFileHoldsTheMapWithADiscError) {
    for (const char* missing : {"dbg.lsc", "map000_map_000.dat", "map000W.dat"}) {
        SCOPED_TRACE(missing);
        const std::string iso = dir_.file("qz.iso");
        const test_support::DiscErrorRun run = test_support::run_until_disc_error(
            {missing}, iso, data_dir(),
            {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--input-script", local_map_row()},
            [&](test_support::Screen* screen) { return read_screen(screen); });
        EXPECT_TRUE(run.drawn) << "no disc error drawn: " << run.seen << "\n" << run.result.err.substr(0, 4000);
        EXPECT_TRUE(run.noted) << "no note under it: " << run.seen << "\n" << run.result.out.substr(0, 4000);
        EXPECT_TRUE(has(run.result.out, "[menu] under the disc error: \"" + std::string(missing) +
                                            "\" is not on the disc image " + iso +
                                            ": its file table has no such file, and the game cannot go on without "
                                            "it. Give another image with Change disc... on the Help page of the menu "
                                            "(F1, or hold the gamepad's Back button for a second): the program then "
                                            "starts again with it, at the title, and what was not saved on the "
                                            "memory card is lost.\n"))
            << run.result.out.substr(0, 4000);
    }
}

// A map file of the wrong size is no read error: it is refused in one line, however
// long the map waits, the map holds under the disc error, and the note says what is
// wrong with the file.
TEST_F(MapProgram, AMapFileOfTheWrongSizeIsRefusedOnceAndTheNoteSaysWhy) {
    const auto count_status = [](const std::string& out) {
        size_t n = 0;
        const std::string status = "[port] frame ";
        for (size_t at = out.find(status); at != std::string::npos; at = out.find(status, at + 1)) ++n;
        return n;
    };
    const struct {
        test_support::DiscFault fault;  // one longer than its kind's size, one shorter
        const char* kind;
        int size;
    } cases[] = {
        {{"map000W.dat", 1300}, "a world map file", 1236},
        {{"map000_map_000.dat", 40000}, "a terrain file", 41248},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.path);
        const std::string iso = dir_.file("qz.iso"), length = std::to_string(c.fault.wrong_size);
        size_t status_lines = std::string::npos;
        // Past the note, four status lines of 30 frames: three tries again would have been due.
        const test_support::DiscErrorRun run = test_support::run_until_disc_error(
            c.fault, iso, data_dir(),
            {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--log-every", "30", "--input-script",
             local_map_row()},
            [&](test_support::Screen* screen) { return read_screen(screen); },
            [&](const test_support::ProgramResult& so_far) {
                if (status_lines == std::string::npos) status_lines = count_status(so_far.out);
                return count_status(so_far.out) >= status_lines + 4;
            });
        ASSERT_TRUE(run.result.ready) << run.seen << "\n"
                                      << run.result.out.substr(0, 4000) << run.result.err.substr(0, 4000);
        EXPECT_TRUE(run.noted) << run.seen;
        const std::string refused = "[file] \"" + c.fault.path + "\": " + length + " bytes, " + c.kind + " has " +
                                    std::to_string(c.size) + ": refused\n";
        const size_t first = run.result.err.find(refused);
        ASSERT_NE(first, std::string::npos) << run.result.err.substr(0, 4000);
        EXPECT_EQ(run.result.err.find(refused, first + 1), std::string::npos) << "refused again:\n"
                                                                              << run.result.err;
        EXPECT_FALSE(has(run.result.err, "cannot be read")) << run.result.err.substr(0, 4000);
        EXPECT_TRUE(has(run.result.out, "[menu] under the disc error: \"" + c.fault.path + "\" on the disc image " +
                                            iso + " is " + length + " bytes long, where " + c.kind + " has " +
                                            std::to_string(c.size) +
                                            ": it is not read again, and the game cannot go on without it."))
            << run.result.out.substr(0, 4000);
        // The command the note names runs as a player pastes it, from any folder, and
        // names the file the game refused.
        const std::string before = "Check the image with ", after = ", or give another one";
        const size_t from = run.result.out.find(before), to = run.result.out.find(after, from);
        ASSERT_NE(to, std::string::npos) << run.result.out.substr(0, 4000);
        test_support::ProgramOptions shell;
        shell.working_dir = dir_.path();
        shell.env_set["PORT_DATA_DIR"] = data_dir();
        const test_support::ProgramResult check = test_support::run_program(
            {"/bin/sh", "-c", run.result.out.substr(from + before.size(), to - from - before.size())}, shell);
        EXPECT_EQ(check.exit_code, 1) << check.out << check.err;
        EXPECT_TRUE(has(check.err, "[disc] file \"" + c.fault.path + "\" is " + length + " bytes long, where " +
                                       c.kind + " has " + std::to_string(c.size) +
                                       ": the game cannot go on where it needs it\n"))
            << check.err;
    }
}

// At menu size 2.5 the menu's font grows while the game's units do not: the note still
// stands under the game's message and ends inside the window, its last lines uncut.
TEST_F(MapProgram, AtMenuSizeTwoAndAHalfTheDiscNoteEndsInsideTheWindow) {
    const std::string iso = dir_.file("qz.iso");
    double bottom = 1;
    const test_support::DiscErrorRun run = test_support::run_until_disc_error(
        {"map000W.dat", 1300}, iso, data_dir(),
        {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--set", "menu.scale=2.5", "--input-script",
         local_map_row()},
        [&](test_support::Screen* screen) { return read_screen(screen); },
        [&](const test_support::ProgramResult&) {
            test_support::Screen screen;
            if (!read_screen(&screen)) return false;
            bottom = test_support::disc_note_fill_share_at_bottom(screen);
            return true;
        });
    ASSERT_TRUE(run.result.ready) << run.seen << "\n" << run.result.out.substr(0, 4000);
    EXPECT_TRUE(run.noted) << run.seen;
    EXPECT_LT(bottom, 0.05) << "the note runs off the window's bottom edge";
}

// Change disc..., reached as a player does while the disc error holds the map, by keys
// (F1, down the sidebar to Help, into its page and Enter on its first button), by the
// gamepad (Back held for a second, then the same moves on its pad and A) or by the
// pointer (F1, then clicks on the Help tab and on the button where the menu drew them),
// saves the image given and starts the program again with it at once: the next copy
// plays the new image, the run's options but its disc kept, and reads no file the old
// one lacked.
TEST_F(MapProgram, ChangeDiscWhileTheDiscErrorHoldsTheMapStartsAgainWithTheNewImage) {
    const std::string good = dir_.file("good.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(good, error)) << error;
    // The disc error shows from about frame 190; the menu opens well after, once the
    // screen had the time to be read without the menu over it.
    const auto moves = [](const std::function<std::string(int, const char*)>& press, const std::string& open) {
        std::string menu = open;
        for (int frame = 560; frame <= 650; frame += 10) menu += "," + press(frame, "down");
        return menu + "," + press(680, "right") + "," + press(710, "a");
    };
    const auto key = [](int frame, const char* move) {
        const std::string name = std::strcmp(move, "a") == 0 ? "Return" : std::strcmp(move, "down") == 0 ? "Down"
                                                                                                          : "Right";
        return std::to_string(frame) + ":key=" + name;
    };
    // A button is let go two frames after it is pressed.
    const auto button = [](int frame, const char* move) {
        const std::string name = std::strcmp(move, "a") == 0 ? "a" : std::string("dp") + move;
        return std::to_string(frame) + ":vpad=down:" + name + "," + std::to_string(frame + 2) + ":vpad=up:" + name;
    };
    const struct {
        const char* way;
        std::string menu;
    } ways[] = {
        {"keys", moves(key, "450:key=F1")},
        // Back held for a second of real time: the run is paced.
        {"gamepad", moves(button, "440:vpad=attach,450:vpad=down:back,530:vpad=up:back")},
        // The button lies below the page's view: the wheel, over the page, brings it up.
        {"pointer", "450:key=F1,560:clickon=Help,590:wheel=200:300:-3,620:clickon=Change disc..."},
    };
    const std::string started = "[relaunch] started the game on the disc image chosen (process ";
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const std::string& menu = w.menu;
        const std::string iso = dir_.file(std::string("qz-") + w.way + ".iso"),
                          data = dir_.file(std::string("data-") + w.way);
        const test_support::DiscErrorRun run = test_support::run_until_disc_error(
            {"map000W.dat"}, iso, data,
            {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--frames", "1000", "--input-script",
             local_map_row(), "--menu-script", menu},
            [&](test_support::Screen* screen) { return read_screen(screen); },
            [&](const test_support::ProgramResult& so_far) {
                const size_t at = so_far.out.find(started);
                const std::string plays = "[disc] " + good + " (from the command line";
                return at != std::string::npos && so_far.out.find(plays, at) != std::string::npos;
            },
            {{"PORT_DISC_DIALOG", good}, {"PORT_TURBO", "0"}});
        const std::string& out = run.result.out;
        ASSERT_TRUE(run.result.ready) << run.seen << "\n" << out.substr(out.size() > 6000 ? out.size() - 6000 : 0)
                                      << run.result.err.substr(0, 4000);
        EXPECT_TRUE(has(out, "[menu] Change disc: Saved: the program starts again now with " + good)) << out;
        EXPECT_TRUE(has(out, " frames to start again on the disc image chosen\n")) << out;
        const size_t at = out.find(started);
        EXPECT_FALSE(has(out.substr(at), "[disc] " + iso)) << "the next copy played the old image";
        EXPECT_TRUE(has(test_support::read_text_file(data + "/talvor_qz.ini"), "disc.path = " + good));
    }
}

// The program closed while the image chosen in Change disc... has its files read,
// under the disc error that would start it again on that image: the check stops at
// once, nothing is saved, and no new copy starts.
TEST_F(MapProgram, AProgramClosedDuringChangeDiscsCheckSavesNothingAndStartsNoCopy) {
    const std::string good = dir_.file("good.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(good, error)) << error;
    const std::string iso = dir_.file("qz.iso");
    const test_support::DiscErrorRun run = test_support::run_until_disc_error(
        {"map000W.dat"}, iso, data_dir(),
        {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--input-script", local_map_row(),
         "--menu-script", "450:key=F1,560:clickon=Help,590:wheel=200:300:-3,620:clickon=Change disc..."},
        [&](test_support::Screen* screen) { return read_screen(screen); },
        // The close comes while the check reads, a second a file: a slow disk.
        [&](const test_support::ProgramResult& so_far) {
            return has(so_far.out, "[disc] Change disc: checking the files of " + good);
        },
        {{"PORT_DISC_DIALOG", good}, {"PORT_DISC_CHECK_DELAY_MS", "1000"}});
    const std::string& out = run.result.out;
    ASSERT_TRUE(run.result.ready) << run.seen << "\n" << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    EXPECT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err.substr(0, 4000);
    EXPECT_TRUE(has(out, "[disc] Change disc: the check of " + good +
                             " was stopped by the program's close: nothing was saved\n"))
        << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    EXPECT_FALSE(has(out, "[menu] Change disc: ")) << "no answer after the close";
    EXPECT_FALSE(has(out, "[relaunch] started")) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    EXPECT_FALSE(has(test_support::read_text_file(data_dir() + "/talvor_qz.ini"), "disc.path = " + good));
}

// The run ends (here at its frame limit) while the image chosen in Change disc... has
// its files read under the disc error, so that it is saved and the program is due to
// start again on it; the X server ends meanwhile: the image is saved whole, and no new
// copy starts to find no display.
TEST_F(MapProgram, AnXServerThatEndsWithARelaunchDueStartsNoNewCopy) {
    const std::string good = dir_.file("good.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(good, error)) << error;
    const std::string iso = dir_.file("qz.iso");
    ASSERT_TRUE(test_support::write_disc_with_fault({"map000W.dat"}, iso, &error)) << error;
    // DISPLAY names this server until it is stopped.
    auto own = std::make_unique<test_support::Xvfb>(1280, 1024);
    ASSERT_TRUE(own->running()) << own->error();
    std::atomic<bool> ending = false, ended = false;
    std::thread ender([&] {
        for (int i = 0; i < 1200 && !ending; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ending) return;
        // The check goes on a tenth of a second a file: long enough to be under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        own.reset();
        ended = true;
    });
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_DISC_DIALOG"] = good;
    options.env_set["PORT_DISC_CHECK_DELAY_MS"] = "100";
    options.on_output = [&](const test_support::ProgramResult& so_far, int) {
        if (has(so_far.out, "[disc] Change disc: checking the files of " + good) &&
            has(so_far.out, "[port] frame limit reached"))
            ending = true;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", iso, "--debug-menu", "--window", "640x480", "--frames", "700", "--input-script", local_map_row(),
         "--menu-script", "450:key=F1,560:clickon=Help,590:wheel=200:300:-3,620:clickon=Change disc..."},
        data_dir(), options);
    ender.join();
    own.reset();
    const std::string tail = r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
    ASSERT_TRUE(ended) << "the run never ended under the check:\n" << tail << r.err.substr(0, 4000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << "signal " << r.signal << "\n" << r.err.substr(0, 4000);
    EXPECT_TRUE(has(test_support::read_text_file(data_dir() + "/talvor_qz.ini"), "disc.path = " + good)) << tail;
    EXPECT_TRUE(has(r.err, "talvor_qz: the display went away, so the program does not start the game again by "
                           "itself: start it again once the display is back\n"))
        << r.err.substr(0, 4000);
    EXPECT_FALSE(has(r.out, "[relaunch] started")) << tail;
    EXPECT_FALSE(has(r.err, "needs a display")) << r.err.substr(0, 4000);
}

// A debug script whose start block leaves the script's mode: the map waits in its
// free cursor with player unit 0 on the map.
std::vector<uint8_t> free_cursor_script() {
    std::vector<uint8_t> s = debug_script();
    const size_t placements = 168;
    for (int u = 0; u < 16; ++u) s[placements + 8 * u + 2] = 2;  // not deployed
    s[placements + 2] = 1;                                         // unit 0 on the map
    command(s, kLoop - 3, 40, {}, {{2, 0}});                       // event mode off: mode 0
    return s;
}

TEST_F(MapProgram, ZOpensAndClosesTheUnitList) {
    auto files = stage_files();
    files.emplace_back("dbg.lsc", free_cursor_script());
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    // Z every second: each press either opens or closes the list, or waits for its motions.
    for (int frame = 240; frame < 1800; frame += 30) script += "," + std::to_string(frame) + ":Z/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "1";
    options.ready = [](const test_support::ProgramResult& so_far) {
        const size_t open = so_far.err.find("[map] unit list opens");
        return open != std::string::npos && so_far.err.find("[map] unit list closes", open) != std::string::npos &&
               so_far.err.find("[map] unit list opens", so_far.err.find("[map] unit list closes", open)) !=
                   std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    EXPECT_TRUE(r.ready) << r.err;
    EXPECT_EQ(r.err.find("without holding the guard"), std::string::npos) << r.err;
}

}  // namespace

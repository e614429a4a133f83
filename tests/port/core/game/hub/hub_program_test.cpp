// The hub in the real program: the debug menu opens it for story 0's first
// mission; it reads the mission's terrain, world file and script from the test
// disc, shows the title card, runs the script's opening block and, at the end of
// the briefing, asks for Diro Veza Du.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "tests/support/disc_error_run.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/screen_text.h"
#include "tools/testdisc/test_disc.h"

namespace {

class HubProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(HubProgram);

using test_support::mission_script::kScriptBytes, test_support::mission_script::offset_of,
    test_support::mission_script::put16;

// The mission script: a sound, a marker to the briefing's mode 2 and the
// briefing's block end; entry_a at the sound.
std::vector<uint8_t> briefing_script() {
    std::vector<uint8_t> s(kScriptBytes, 0);
    s[3] = 12;
    s[6] = 1;
    for (int i = 0; i < 1024; ++i) s[offset_of(i)] = 0xFF;
    put16(s, 296, offset_of(0));
    put16(s, 298, offset_of(10));
    s[offset_of(0)] = 0;
    s[offset_of(0) + 1] = 64;
    put16(s, offset_of(0) + 2, 0x9002);
    s[offset_of(1)] = 0x4C;
    put16(s, offset_of(1) + 2, 2);
    return s;
}

TEST_F(HubProgram, TheHubLoadsTheMissionAndPlaysItsBriefing) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"map000_map_000.dat", std::vector<uint8_t>(41248, 0)},
        {"map000W.dat", std::vector<uint8_t>(1236, 0)},
        {"a01.lsc", briefing_script()},
    };
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    std::string script;
    for (int i = 0; i < 5; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MAP"] = "2";
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.err.find("[hub] to Diro Veza Du") != std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    EXPECT_TRUE(r.ready) << r.err;
    EXPECT_NE(r.err.find("[hub] enter: story 0, mission 0, stage 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[hub] \"a01.lsc\": loaded; the script runs from command 0"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the read failed"), std::string::npos) << r.err;
}

// The hub reads the mission's map files and script for the map and the briefing: one
// that cannot be read shows the disc error over the hub (the shade and the retry
// message's window and text), with the menu's note under it naming the file and the
// image and what to do, and is tried again. The debug menu's hub row opens story 0's
// first mission, a01 on stage 0.
TEST_F(HubProgram, AMissionFileThatCannotBeReadShowsTheDiscError) {
    std::string script;
    for (int i = 0; i < 5; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    for (const char* missing : {"a01.lsc", "map000_map_000.dat", "map000W.dat"}) {
        SCOPED_TRACE(missing);
        const std::string iso = dir_.file("qz.iso");
        const test_support::DiscErrorRun run = test_support::run_until_disc_error(
            {missing}, iso, data_dir(),
            {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--input-script", script},
            [&](test_support::Screen* screen) { return read_screen(screen); });
        EXPECT_TRUE(run.drawn) << "no disc error drawn: " << run.seen << "\n" << run.result.err.substr(0, 4000);
        EXPECT_TRUE(run.noted) << "no note under it: " << run.seen << "\n" << run.result.out.substr(0, 4000);
        EXPECT_TRUE(test_support::has(run.result.out, "[menu] under the disc error: \"" + std::string(missing) +
                                                          "\" is not on the disc image " + iso +
                                                          ": its file table has no such file, and the game cannot "
                                                          "go on without it. Give another image with Change disc..."))
            << run.result.out.substr(0, 4000);
    }
}

// A mission script of the right size that the hub cannot play (here every byte 0: its
// first command is none the hub runs) would leave the hub waiting on a black screen
// for good: it shows the disc error with the note naming the file and why, as a
// damaged file does.
TEST_F(HubProgram, AMissionScriptTheHubCannotPlayShowsTheDiscErrorNamingIt) {
    std::string script;
    for (int i = 0; i < 5; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    const std::string iso = dir_.file("qz.iso");
    const test_support::DiscErrorRun run = test_support::run_until_disc_error(
        {.path = "a01.lsc", .zeroed = true}, iso, data_dir(),
        {"--debug-menu", "--window", "640x480", "--window-pos", "0,0", "--input-script", script},
        [&](test_support::Screen* screen) { return read_screen(screen); });
    EXPECT_TRUE(run.drawn) << "no disc error drawn: " << run.seen << "\n" << run.result.err.substr(0, 4000);
    EXPECT_TRUE(run.noted) << "no note under it: " << run.seen << "\n" << run.result.out.substr(0, 4000);
    EXPECT_TRUE(test_support::has(run.result.out,
                                  "[menu] under the disc error: \"a01.lsc\" on the disc image " + iso +
                                      " is a mission script the hub cannot play: its command 0 (opcode 0) is no "
                                      "command the hub runs, and the game cannot go on without it. Check the image "
                                      "with \""))
        << run.result.out.substr(0, 4000);
    EXPECT_FALSE(test_support::has(run.result.err, "so the script waits here for good")) << run.result.err;
}

}  // namespace

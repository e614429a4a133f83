// An event script played by the real program: the debug menu's event row (row 9,
// A) starts script 0 of the test disc's block, which shows message 200 in window
// 0, plays a sound, calls the shared subroutine and ends; the scene machine then
// stops it. The event trace shows both frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

class EventProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(EventProgram);

constexpr const char* kEnded = "script 0 pc +0xC opcode 12  window texts: [0]=00C8\n";
constexpr const char* kStopped = "script 0 pc 0x0 opcode 00  window texts: [0]=00C8\n";

TEST_F(EventProgram, TheDebugMenuPlaysAScriptToItsEnd) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    std::string script;
    for (int i = 0; i < 9; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "200:A/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_EVT"] = "1";
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.out.find(kStopped) != std::string::npos;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    const size_t ended = r.out.find(kEnded);
    ASSERT_NE(ended, std::string::npos) << r.out;
    EXPECT_LT(ended, r.out.find(kStopped)) << r.out;
    EXPECT_EQ(r.out.find("the script stops"), std::string::npos) << r.out;  // no refusal on the way
}

}  // namespace

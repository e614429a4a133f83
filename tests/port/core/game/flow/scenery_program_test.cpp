// A map stage's scenery loaded by the real program: the debug menu pushes the
// local map (row 6, A) on stage 0, and the test disc's LOCAL00.MRG fills the 20
// scenery rows but its empty ones, each member converted once (the model trace shows
// it) and set up (the model layer refuses none of them).
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/scenery.h"

namespace {

class SceneryProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(SceneryProgram);

constexpr int kSceneryMembers =
    testdisc::kStageSceneryMembers - static_cast<int>(std::size(testdisc::kStageEmptyPieces));
constexpr const char* kConverted = "[model] converted ";

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(SceneryProgram, TheLocalMapLoadsItsStagesScenery) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    std::string script;
    for (int i = 0; i < 6; ++i) script += std::to_string(120 + 8 * i) + ":DOWN/2,";
    script += "180:A/2";
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MODEL"] = "1";
    options.ready = [](const test_support::ProgramResult& so_far) {
        return count_of(so_far.out, kConverted) >= kSceneryMembers;
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--input-script", script}, data_dir(), options);
    EXPECT_TRUE(r.ready) << r.out << r.err;
    EXPECT_EQ(count_of(r.out, "[model] Model/LOCAL"), 0) << r.out;  // no refusal of the archive
    EXPECT_EQ(count_of(r.out, "[model] the model archive of slot"), 0) << r.out;  // nor of one of its members
}

}  // namespace

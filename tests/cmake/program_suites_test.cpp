// The mark of the suites whose tests start build/talvor_qz: the test program lists
// the marked suites for CTest's registration, and its run holds each mark to what
// the suite's tests do.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using test_support::ProgramResult;

constexpr const char* kMarkVariable = "PROGRAM_SUITES_TEST_MARK";
// A child run of this program marks the suite this names, as a mark put by mistake would.
[[maybe_unused]] const bool kChildMark =
    std::getenv(kMarkVariable) != nullptr && test_support::mark_program_suite(std::getenv(kMarkVariable));

// This test program run with the arguments, marking the named suite ("": none).
ProgramResult run_self(const std::vector<std::string>& args, const std::string& marked) {
    std::vector<std::string> argv = {std::filesystem::read_symlink("/proc/self/exe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ProgramOptions options;
    if (marked.empty()) options.env_unset = {kMarkVariable};
    else options.env_set = {{kMarkVariable, marked}};
    return test_support::run_program(argv, options);
}

TEST(ProgramSuites, TheTestProgramListsItsMarkedSuitesOneALine) {
    for (const std::string marked : {"", "Walkthrough"}) {
        SCOPED_TRACE(marked);
        // The filter keeps a program that ignored the option from running this test again.
        const ProgramResult r = run_self({test_support::kListProgramSuitesOption, "--gtest_filter=-*"}, marked);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, marked.empty() ? "" : marked + "\n");
    }
}

TEST(ProgramSuites, AskingForTheProgramFailsATestOfAnUnmarkedSuite) {
    EXPECT_NONFATAL_FAILURE(test_support::talvor_qz_path(),
                            "ProgramSuites.AskingForTheProgramFailsATestOfAnUnmarkedSuite starts build/talvor_qz, but "
                            "its suite is not marked: add TALVOR_PROGRAM_SUITE(ProgramSuites);");
}

TEST(ProgramSuites, AMarkedSuiteWhoseTestPassesWithoutStartingTheProgramFailsTheRun) {
    const std::vector<std::string> args = {"--gtest_filter=ProgramSuites.TheTestProgramListsItsMarkedSuitesOneALine"};
    const ProgramResult marked = run_self(args, "ProgramSuites");
    EXPECT_EQ(marked.exit_code, 1) << marked.out;
    EXPECT_NE(marked.out.find("ProgramSuites.TheTestProgramListsItsMarkedSuitesOneALine passed without starting "
                              "build/talvor_qz, but its suite is marked TALVOR_PROGRAM_SUITE"),
              std::string::npos)
        << marked.out;
    const ProgramResult unmarked = run_self(args, "");
    EXPECT_EQ(unmarked.exit_code, 0) << unmarked.out;
}

}  // namespace

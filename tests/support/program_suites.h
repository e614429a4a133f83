#pragma once
// The suites whose tests start build/talvor_qz. CTest runs such a suite a test to a
// process and every other suite of the program together in one shuffled process
// (cmake/test_groups.py), so a suite says what it does beside its tests:
//   TALVOR_PROGRAM_SUITE(MenuProgram);
// The mark is checked both ways while the tests run: talvor_qz_path() fails a test of
// an unmarked suite, and ProgramSuiteCheck fails a run in which a test of a marked
// suite passed without asking for the program.
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace test_support {

// The test program's option that prints the marked suites, one a line, and ends.
inline constexpr const char* kListProgramSuitesOption = "--list-program-suites";

// Marks a suite by the name GoogleTest lists it under; true, for a static's initialiser.
bool mark_program_suite(const char* suite);
// The marked suites of this test program, by name.
std::set<std::string> program_suites();
// Called by talvor_qz_path(): the running test starts the program.
void note_program_start();

// A global environment whose tear-down fails the run when a test of a marked suite
// passed without starting the program: such a suite belongs in the shuffled run.
class ProgramSuiteCheck : public ::testing::Environment {
public:
    void TearDown() override;
};

}  // namespace test_support

#define TALVOR_PROGRAM_SUITE(suite) \
    [[maybe_unused]] static const bool talvor_program_suite_##suite = ::test_support::mark_program_suite(#suite)

/*
 * Runs the program with --version and expects exit code 0 and the version line as its whole
 * output.
 */
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

using test_support::run_program;
using test_support::talvor_qz_path;

TALVOR_PROGRAM_SUITE(ProgramVersion);

TEST(ProgramVersion, PrintsVersionLineAndExitsZero) {
    auto result = run_program({talvor_qz_path(), "--version"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "talvor_qz v0.1.0\n");
}

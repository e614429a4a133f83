// Every test program's main: GoogleTest's run, and on request the suites that start
// build/talvor_qz, for CTest's registration of the program's tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/support/program_suites.h"
#include "tests/support/run_program.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2 && std::strcmp(argv[1], test_support::kListProgramSuitesOption) == 0) {
        for (const std::string& suite : test_support::program_suites()) std::printf("%s\n", suite.c_str());
        return 0;
    }
    ::testing::AddGlobalTestEnvironment(new test_support::ProgramSuiteCheck);
    const test_support::ChildFolders child_folders;
    return RUN_ALL_TESTS();
}

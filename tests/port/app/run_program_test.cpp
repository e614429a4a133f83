#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/death_test_style.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

// A test's in-process peer may hold a socket, opened without close-on-exec, when it
// starts the program: the program must not inherit it, or the port stays bound in the
// program for its whole run and the peer cannot open it again.
TEST(RunProgram, AChildGetsOnlyTheStandardThreeDescriptors) {
    const int held = open("/dev/null", O_RDONLY);  // no O_CLOEXEC, as the network library's sockets
    ASSERT_GE(held, 3);
    const std::string fd = std::to_string(held);
    const test_support::ProgramResult r = test_support::run_program(
        {"/bin/sh", "-c", "for n in 0 1 2 " + fd + "; do [ -e /proc/$$/fd/$n ] && echo \"$n open\" || echo \"$n shut\"; done"});
    close(held);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0 open\n1 open\n2 open\n" + fd + " shut\n");
}

// A death test's child is started again from the top and ends with _Exit, which runs no
// destructor and no exit handler: the folders it makes lie in the one its test program
// removes at its end, and its XDG_RUNTIME_DIR is the parent's, so that nothing of it
// stays behind in the system's temporary folder.
TEST(TestFolders, ADeathTestsChildLeavesNothingOfItsOwnInTheTemporaryFolder) {
    const test_support::DeathTestStyle style("threadsafe");
    test_support::ensure_private_runtime_dir();
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* children = std::getenv("TALVOR_TEST_CHILD_FOLDERS");
    ASSERT_NE(children, nullptr);
    const std::string inside = std::string(children) + "/";
    EXPECT_EXIT(
        {
            const test_support::TempDir dir;
            const char* xdg = std::getenv("XDG_RUNTIME_DIR");
            std::fprintf(stderr, "folder %s, runtime %s\n", dir.path().rfind(inside, 0) == 0 ? "inside" : "outside",
                         xdg != nullptr && runtime == xdg ? "the parent's" : "its own");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "folder inside, runtime the parent's");
}

// The children's folder goes, with what they left in it, when the test program that made
// it ends; a test program that a test started uses its starter's, and leaves it.
TEST(TestFolders, TheChildrensFolderIsRemovedWithWhatItHoldsByTheProgramThatMadeIt) {
    const char* before = std::getenv("TALVOR_TEST_CHILD_FOLDERS");
    ASSERT_NE(before, nullptr);
    const std::string kept = before;
    {
        const test_support::ChildFolders started;
        EXPECT_EQ(std::getenv("TALVOR_TEST_CHILD_FOLDERS"), kept);
    }
    EXPECT_TRUE(std::filesystem::is_directory(kept));

    unsetenv("TALVOR_TEST_CHILD_FOLDERS");  // as a program started from nothing finds it
    std::string made;
    {
        const test_support::ChildFolders folders;
        const char* now = std::getenv("TALVOR_TEST_CHILD_FOLDERS");
        if (now != nullptr) made = now;
        if (!made.empty()) {
            std::filesystem::create_directories(made + "/talvor-test-left/sub");
            test_support::write_text_file(made + "/talvor-test-left/sub/file", "x");
        }
    }
    setenv("TALVOR_TEST_CHILD_FOLDERS", kept.c_str(), 1);
    ASSERT_FALSE(made.empty());
    EXPECT_NE(made, kept);
    EXPECT_FALSE(std::filesystem::exists(made));
}

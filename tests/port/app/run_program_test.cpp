#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "tests/support/run_program.h"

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

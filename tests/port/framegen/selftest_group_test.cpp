// The self test's frame-generation group runs clean in the unit tests too.
#include <gtest/gtest.h>

#include "port/src/selftest/selftest_groups.h"
#include "tests/support/run_program.h"

TEST(FramegenSelftestGroup, PassesEveryCheck) {
    int failures = -1;
    const std::string out = test_support::capture_stdout([&] { failures = selftest_framegen(); });
    EXPECT_EQ(failures, 0) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
}

// The file lock that keeps a second copy of the program off a folder: one holder at
// a time, free again once let go, and a file that cannot be made is no lock at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "port/src/system/os_services.h"
#include "tests/support/run_program.h"

namespace {

TEST(OsLockFile, OneHolderAtATimeAndFreeAgainOnceLetGo) {
    test_support::TempDir dir;
    const std::string path = dir.file("talvor_qz.lock");
    const int first = os_lock_file(path.c_str());
    ASSERT_GE(first, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    // A second open of the file is refused as a second program would be.
    EXPECT_EQ(os_lock_file(path.c_str()), kOsLockHeld);
    os_unlock_file(first);
    const int again = os_lock_file(path.c_str());
    EXPECT_GE(again, 0);
    os_unlock_file(again);

    EXPECT_EQ(os_lock_file(dir.file("missing/talvor_qz.lock").c_str()), kOsLockUnavailable);
    os_unlock_file(kOsLockUnavailable);  // nothing to let go of
}

}  // namespace

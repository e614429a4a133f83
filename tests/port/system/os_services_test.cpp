// The file lock that keeps a second copy of the program off a folder: one holder at
// a time, free again once let go; a read-only folder holds no lock, and anything else
// that keeps the lock from being taken is told apart from it with its error number.
// And the home folder read into a path as a shell reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "port/src/system/os_services.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(OsLockFile, OneHolderAtATimeAndFreeAgainOnceLetGo) {
    test_support::TempDir dir;
    const std::string path = dir.file("talvor_qz.lock");
    const int first = os_lock_file(path.c_str());
    ASSERT_GE(first, 0);
    EXPECT_TRUE(fs::exists(path));
    // A second open of the file is refused as a second program would be.
    EXPECT_EQ(os_lock_file(path.c_str()), kOsLockHeld);
    os_unlock_file(first);
    const int again = os_lock_file(path.c_str());
    EXPECT_GE(again, 0);
    os_unlock_file(again);
    os_unlock_file(kOsLockUnavailable);  // nothing to let go of
}

// Each way the name can fail, as a player (not the superuser) meets it: a folder that
// cannot be written answers "unavailable" (no lock can be made there), every other
// cause "failed" with its own error number.
TEST(OsLockFile, AReadOnlyFolderIsToldApartFromWhatStandsInTheLocksWay) {
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> make;
        int answer;  // kOsLockUnavailable, kOsLockFailed, or 0 for a lock taken
        int error_number;
    } cases[] = {
        {"a read-only folder", [](const std::string& f) { chmod(f.c_str(), 0555); }, kOsLockUnavailable, 0},
        // A lock file an earlier run left in a folder made read-only since still locks.
        {"a read-only folder with an earlier run's lock file",
         [](const std::string& f) {
             test_support::write_text_file(f + "/talvor_qz.lock", "");
             chmod(f.c_str(), 0555);
         },
         0, 0},
        // The same after the whole folder was made read-only, its lock file with it.
        {"a folder made read-only with its files",
         [](const std::string& f) {
             test_support::write_text_file(f + "/talvor_qz.lock", "");
             chmod((f + "/talvor_qz.lock").c_str(), 0444);
             chmod(f.c_str(), 0555);
         },
         0, 0},
        {"a read-only lock file in a writable folder",
         [](const std::string& f) {
             test_support::write_text_file(f + "/talvor_qz.lock", "");
             chmod((f + "/talvor_qz.lock").c_str(), 0444);
         },
         0, 0},
        {"a folder at the name", [](const std::string& f) { fs::create_directory(f + "/talvor_qz.lock"); },
         kOsLockFailed, EISDIR},
        {"a link into a missing folder",
         [](const std::string& f) { fs::create_symlink(f + "/gone/talvor_qz.lock", f + "/talvor_qz.lock"); },
         kOsLockFailed, ENOENT},
        {"a lock file this user may not open",
         [](const std::string& f) {
             test_support::write_text_file(f + "/talvor_qz.lock", "");
             chmod((f + "/talvor_qz.lock").c_str(), 0);
         },
         kOsLockFailed, EACCES},
        {"a missing folder", [](const std::string& f) { fs::remove(f); }, kOsLockFailed, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        const std::string folder = dir.file("folder");
        fs::create_directory(folder);
        c.make(folder);
        int answer = 0, error_number = -1;
        {
            const OsPermissionsHold as_a_player;
            ASSERT_TRUE(as_a_player.holds()) << "file permissions must hold for the test";
            answer = os_lock_file((folder + "/talvor_qz.lock").c_str(), &error_number);
        }
        if (c.answer == 0) {
            EXPECT_GE(answer, 0);
            EXPECT_EQ(os_lock_file((folder + "/talvor_qz.lock").c_str()), kOsLockHeld) << "a second copy is kept off";
            os_unlock_file(answer);
        } else {
            EXPECT_EQ(answer, c.answer);
        }
        if (c.answer == kOsLockFailed) EXPECT_EQ(error_number, c.error_number) << std::strerror(error_number);
        else EXPECT_EQ(error_number, -1) << "no error number for a lock taken or a read-only folder";
        if (fs::exists(folder)) chmod(folder.c_str(), 0755);
    }
}

}  // namespace

// A leading "~/" and "~" alone are the home folder, as a shell reads them; a "~" that
// starts a name, or one inside a path, is a name.
TEST(OsExpandHome, TakesTheHomeFolderWhereAShellDoes) {
    const char* saved = std::getenv("HOME");
    const std::string kept = saved ? saved : "";
    const struct {
        const char* home;
        const char* path;
        const char* read_as;
    } cases[] = {
        {"/home/ada", "~/games/talvor.iso", "/home/ada/games/talvor.iso"},
        {"/home/ada/", "~/talvor.iso", "/home/ada/talvor.iso"},
        {"/home/ada", "~", "/home/ada"},
        {"/home/ada//", "~", "/home/ada"},
        {"/", "~", "/"},
        {"/", "~/talvor.iso", "/talvor.iso"},
        {"/home/ada", "~ada/talvor.iso", "~ada/talvor.iso"},
        {"/home/ada", "games/~/talvor.iso", "games/~/talvor.iso"},
        {"", "~", "~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + c.path);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(os_expand_home(c.path), c.read_as);
    }
    if (saved) setenv("HOME", kept.c_str(), 1);
    else unsetenv("HOME");
}

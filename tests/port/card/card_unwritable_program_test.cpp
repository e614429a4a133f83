// A memory card folder the program cannot write in, met at the start of the real
// program on the test disc rather than at the first save: one this user may not
// write, with slot A's folder not in it yet, and one on a disk with no room for
// another file (a tmpfs with no free inode, mounted in a namespace of the run), each
// told with the reason the system gave and what mends that reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace fs = std::filesystem;

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

// The launcher that runs the program with `folder` on a tmpfs of its own whose inodes
// are all taken, after `prepare` (shell commands run in the folder) made what an
// earlier run would have left there.
std::vector<std::string> on_a_disk_without_inodes(const std::string& folder, const std::string& prepare) {
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
            "mount -t tmpfs -o size=1m,nr_inodes=16 tmpfs '" + folder + "' || exit 97; cd '" + folder +
                "' || exit 97; " + prepare + " i=0; while touch filler$i 2>/dev/null; do i=$((i+1)); done; cd /; "
                "\"$@\"",
            "sh"};
}

// The launcher that runs the program with `folder` on a tmpfs of its own, made read-only
// after `prepare` (shell commands run in the folder) made what an earlier run left there.
std::vector<std::string> on_a_read_only_disk(const std::string& folder, const std::string& prepare) {
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
            "mount -t tmpfs -o size=1m tmpfs '" + folder + "' || exit 97; cd '" + folder + "' || exit 97; " + prepare +
                " cd /; mount -o remount,ro '" + folder + "' || exit 97; \"$@\"",
            "sh"};
}

class CardUnwritableProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
    ProgramResult run_with_cards(const std::string& cards, ProgramOptions options) {
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 180;
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--card-dir", cards, "--frames", "60"},
                                        data_dir(), options);
    }
    static bool namespaces_allowed(const std::string& folder) {
        std::vector<std::string> launcher = on_a_disk_without_inodes(folder, "");
        launcher.push_back("/bin/true");
        return test_support::run_program(launcher).exit_code == 0;
    }
};
TALVOR_PROGRAM_SUITE(CardUnwritableProgram);

// An existing card folder this user may not write, slot A's folder not made yet: the
// start says so, on the console and over the game, where the game would only say at
// its first save that there is no card in slot A.
TEST_F(CardUnwritableProgram, AFolderThisUserMayNotWriteIsSaidAtTheStartBeforeSlotAIsInIt) {
    const std::string cards = dir_.file("cards");
    fs::create_directories(cards);
    fs::permissions(cards, fs::perms::owner_read | fs::perms::owner_exec);
    ProgramOptions options;
    test_support::as_a_player(options);
    const ProgramResult r = run_with_cards(cards, options);
    fs::permissions(cards, fs::perms::owner_all);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string slot_a = cards + "/USA/Card A";
    EXPECT_NE(r.err.find("[card] slot A's folder " + slot_a + " cannot be made (Permission denied): saves cannot be "
                         "written there, and the game will find no memory card in slot A. Make the folder writable, "
                         "or give another with --card-dir\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[menu] notice: Slot A's memory card folder " + slot_a + " cannot be made (Permission "
                         "denied): the game cannot save there. Make the folder writable, or give another with "
                         "--card-dir\n"),
              std::string::npos)
        << r.out;
}

// A disk with no free inode refuses a new file as a full one does: neither the lock's
// refusal nor the folder's notice sends the player to remove a name or change a
// permission that is not at fault.
TEST_F(CardUnwritableProgram, ADiskWithNoRoomForAnotherFileIsToldAsAFullDisk) {
    const std::string cards = dir_.file("cards");
    fs::create_directories(cards);
    if (!namespaces_allowed(cards))
        GTEST_SKIP() << "this machine lets no user mount a file system in a namespace of its own";

    ProgramOptions fresh;
    fresh.launcher = on_a_disk_without_inodes(cards, "");
    const ProgramResult refused = run_with_cards(cards, fresh);
    EXPECT_EQ(refused.exit_code, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("talvor_qz: the lock file " + cards + "/talvor_qz.lock cannot be taken (No space left "
                               "on device), so another running copy of the program could not be kept off the folder " +
                               cards + "; two copies on one folder would overwrite each other's settings and saves. "
                               "The disk holding it is full, or has no room for another file: free some space on it, "
                               "and start again.\n"),
              std::string::npos)
        << refused.err;

    // An earlier run left the lock file and slot A's folder: the start goes on, and says why no save will be made.
    ProgramOptions earlier;
    earlier.launcher = on_a_disk_without_inodes(cards, "mkdir -p 'USA/Card A' && touch talvor_qz.lock &&");
    const ProgramResult r = run_with_cards(cards, earlier);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string slot_a = cards + "/USA/Card A";
    EXPECT_NE(r.err.find("[card] slot A's folder " + slot_a + " cannot be written (No space left on device): saves "
                         "cannot be written there, and the game will say that it could not save. The disk holding it "
                         "is full, or has no room for another file: free some space on it, or give another folder "
                         "with --card-dir\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Make the folder writable"), std::string::npos) << r.err;
}

// A card folder on a read-only disk is told as one: no permission the player could
// change is at fault, and the start goes on without a lock that the disk cannot hold.
TEST_F(CardUnwritableProgram, AFolderOnAReadOnlyDiskIsToldAsSuch) {
    const std::string cards = dir_.file("cards");
    fs::create_directories(cards);
    if (!namespaces_allowed(cards))
        GTEST_SKIP() << "this machine lets no user mount a file system in a namespace of its own";
    ProgramOptions options;
    options.launcher = on_a_read_only_disk(cards, "mkdir -p 'USA/Card A' &&");
    const ProgramResult r = run_with_cards(cards, options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string slot_a = cards + "/USA/Card A";
    EXPECT_NE(r.err.find("[card] slot A's folder " + slot_a + " cannot be written (Read-only file system): saves "
                         "cannot be written there, and the game will say that it could not save. The disk holding it "
                         "is read-only: give a folder on another disk with --card-dir\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Make the folder writable"), std::string::npos) << r.err;
}

}  // namespace

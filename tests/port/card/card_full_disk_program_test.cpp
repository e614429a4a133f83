// A save on a really full disk, in the real program on the test disc: the card's
// folder lies on a small file system of its own (a tmpfs mounted in a namespace of
// the run), with room for the save's file but not for the copy a save writes first.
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

// A 303,168-byte save fits once in it, not twice.
constexpr const char* kDiskSize = "size=500k";

// The launcher that runs the program with `folder` on a tmpfs of its own (a user and
// mount namespace needs no superuser where the system lets users make them), and
// then prints what slot A's folder holds: the tmpfs goes with the namespace.
std::vector<std::string> on_a_small_disk(const std::string& folder) {
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
            std::string("mount -t tmpfs -o ") + kDiskSize + " tmpfs '" + folder +
                "' || exit 97; \"$@\"; code=$?; echo \"[test] slot A holds: [$(ls -A '" + folder +
                "/USA/Card A')]\"; exit $code",
            "sh"};
}

class CardFullDiskProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(CardFullDiskProgram);

TEST_F(CardFullDiskProgram, AFirstSaveOnAFullDiskSaysSoAndLeavesNoFile) {
    const std::string cards = dir_.file("cards");
    fs::create_directories(cards);
    std::vector<std::string> probe = on_a_small_disk(cards);
    probe.push_back("/bin/true");
    if (test_support::run_program(probe).exit_code != 0)
        GTEST_SKIP() << "this machine lets no user mount a file system in a namespace of its own";

    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    const std::string notice = "[menu] notice: The disk holding the memory card is full: free some space; no save "
                               "was made.\n";
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.launcher = on_a_small_disk(cards);
    options.timeout_seconds = 180;
    // The debug menu's last row (Save), A, and A again to save; the run ends by itself,
    // so that the folder can be listed after it.
    const ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--card-dir", cards, "--input-script",
         "150:UP/2,180:A/2,400:A/2", "--frames", "900"},
        data_dir(), options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(notice), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("[card] a save to " + cards + "/USA/Card A failed: the disk holding it is full (No space "
                         "left on device); no save was made. Free some space and save again\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[test] slot A holds: []\n"), std::string::npos) << "a save that could not be made leaves "
                                                                             "no file\n" << r.out;
}

}  // namespace

// A save on a really full disk, in the real program on the test disc: the card's
// folder lies on a small file system of its own (a tmpfs mounted in a namespace of
// the run), mostly with room for the save's file but not for the copy a save writes
// first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace fs = std::filesystem;

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

// A 303,168-byte save fits once in it, not twice.
constexpr const char* kDiskSize = "size=500k";
// A disk too full for the save's file itself.
constexpr const char* kTinyDiskSize = "size=200k";
constexpr uint16_t kSaveBlocks = 37;

// The launcher that runs the program with `folder` on a tmpfs of its own (a user and
// mount namespace needs no superuser where the system lets users make them), with
// `save` (when given) copied into slot A first, and then prints what slot A's folder
// holds and whether the save there is still `save`: the tmpfs goes with the namespace.
std::vector<std::string> on_a_small_disk(const std::string& folder, const std::string& save = "",
                                         const char* size = kDiskSize) {
    const std::string slot_a = "'" + folder + "/USA/Card A'";
    const std::string copy =
        save.empty() ? "" : "mkdir -p " + slot_a + " && cp '" + save + "' " + slot_a + " || exit 97; ";
    const std::string compare = save.empty() ? ""
                                             : "cmp -s '" + save + "' " + slot_a + "/Z9-GQWE-Talvor_QZ.gci && "
                                               "echo '[test] the save is unchanged'; ";
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
            std::string("mount -t tmpfs -o ") + size + " tmpfs '" + folder + "' || exit 97; " + copy +
                "\"$@\"; code=$?; echo \"[test] slot A holds: [$(ls -A " + slot_a + " | tr '\\n' ' ')]\"; " +
                compare + "exit $code",
            "sh"};
}

class CardFullDiskProgram : public test_support::ProgramTest {
protected:
    // Whether this machine lets a user mount a file system in a namespace of its own.
    static bool small_disks_allowed(std::vector<std::string> launcher) {
        launcher.push_back("/bin/true");
        return test_support::run_program(launcher).exit_code == 0;
    }

    // The program on the test disc through `launcher`, saving from the debug menu by
    // `script`; the run ends by itself, so that the folder can be listed after it.
    ProgramResult save_from_the_debug_menu(const std::string& cards, std::vector<std::string> launcher,
                                           const char* script) {
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.launcher = std::move(launcher);
        options.timeout_seconds = 180;
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--debug-menu", "--card-dir", cards,
                                         "--input-script", script, "--frames", "900"},
                                        data_dir(), options);
    }
};
TALVOR_PROGRAM_SUITE(CardFullDiskProgram);

// The save's file made and its write then out of room, and a disk with no room for the
// file at all: either way the notice says no save was made, and none is left.
TEST_F(CardFullDiskProgram, AFirstSaveOnAFullDiskSaysSoAndLeavesNoFile) {
    fs::create_directories(dir_.file("probe"));
    if (!small_disks_allowed(on_a_small_disk(dir_.file("probe"))))
        GTEST_SKIP() << "this machine lets no user mount a file system in a namespace of its own";

    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    const std::string notice = "[menu] notice: The disk holding the memory card is full: free some space; no save "
                               "was made.\n";
    for (const char* size : {kDiskSize, kTinyDiskSize}) {
        SCOPED_TRACE(size);
        const std::string cards = dir_.file(std::string("cards-") + size);
        fs::create_directories(cards);
        // The debug menu's last row (Save), A, and A again to save.
        const ProgramResult r =
            save_from_the_debug_menu(cards, on_a_small_disk(cards, "", size), "150:UP/2,180:A/2,400:A/2");
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(notice), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("[card] a save to " + cards + "/USA/Card A failed: the disk holding it is full (No "
                             "space left on device); no save was made. Free some space and save again\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find("[test] slot A holds: []\n"), std::string::npos)
            << "a save that could not be made leaves no file\n" << r.out;
    }
}

// Saving over a save on the same full disk: the old save stays byte for byte, alone in
// slot A, and the notice says why beside the game's own "could not be saved".
TEST_F(CardFullDiskProgram, SavingOverASaveOnAFullDiskSaysSoAndKeepsTheOldSave) {
    const std::string cards = dir_.file("cards");
    fs::create_directories(cards);
    const std::string save = dir_.file("Z9-GQWE-Talvor_QZ.gci");
    card_test::write_bytes(save, card_test::make_gci("GQWE", "Z9", "Talvor_QZ", kSaveBlocks));
    if (!small_disks_allowed(on_a_small_disk(cards, save)))
        GTEST_SKIP() << "this machine lets no user mount a file system in a namespace of its own";

    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    // Save, then Yes (left of No) to the question whether to save over the save.
    const ProgramResult r =
        save_from_the_debug_menu(cards, on_a_small_disk(cards, save), "150:UP/2,180:A/2,400:LEFT/2,430:A/2");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[menu] notice: The disk holding the memory card is full: free some space; the saved game "
                         "is as it was.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("[card] a save to " + cards + "/USA/Card A failed: the disk holding it is full (No space "
                         "left on device); the saved game is as it was. Free some space and save again\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[test] slot A holds: [Z9-GQWE-Talvor_QZ.gci ]\n"), std::string::npos)
        << "no temporary file is left\n" << r.out;
    EXPECT_NE(r.out.find("[test] the save is unchanged\n"), std::string::npos) << r.out;
}

}  // namespace

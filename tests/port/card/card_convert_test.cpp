// The save converted on the card: a byte-for-byte backup, the new file whole, and
// the old file left alone whenever anything fails.
#include "port/src/card/card_convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/base/byte_order.h"
#include "port/src/card/card_check.h"
#include "port/core/src/gamedata/save_convert.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/player_permissions.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

using card_test::old_save_gci;

// Each test gets its own temporary directory, in which folder_ names a "Card A" folder that does
// not exist until the test makes it. A test puts a file at save(), calls convert(), and then
// judges the returned code (1 converted, 0 nothing to do, -1 failed), the captured console text
// and the files on disk.
class CardConvert : public ::testing::Test {
protected:
    // Each call replaces output_, so it holds the console text of the latest call alone; text_ is
    // not cleared between calls.
    int32_t convert(bool notice = false) {
        testing::internal::CaptureStdout();
        const int32_t result = card_convert_save(folder_.c_str(), notice ? 1 : 0, text_, sizeof text_);
        std::fflush(stdout);
        output_ = testing::internal::GetCapturedStdout();
        return result;
    }
    fs::path save() const { return folder_ / kCardSaveFileName; }

    test_support::TempDir dir_;
    // Must stay declared after dir_: members are initialized in declaration order, and this
    // initializer calls dir_.file().
    fs::path folder_ = fs::path(dir_.file("Card A"));
    char text_[512] = {};
    std::string output_;
};

TEST_F(CardConvert, NothingToDoLeavesNoTrace) {
    EXPECT_EQ(convert(), 0);  // no folder
    fs::create_directories(folder_);
    EXPECT_EQ(convert(), 0);  // no save
    // 64 bytes is the size of the header alone, with no 8192-byte block behind it.
    card_test::write_bytes(save(), std::vector<uint8_t>(64, 1));
    EXPECT_EQ(convert(), 0);  // too short to hold data
    EXPECT_EQ(output_, "");
    EXPECT_FALSE(fs::exists(folder_ / kCardBackupFolder));
}

TEST_F(CardConvert, AnOldSaveIsBackedUpThenReplacedWhole) {
    fs::create_directories(folder_);
    const std::vector<uint8_t> old_file = old_save_gci();
    card_test::write_bytes(save(), old_file);
    ASSERT_EQ(convert(true), 1) << output_;
    const fs::path backup = folder_ / kCardBackupFolder / "Z9-GQWE-Talvor_QZ.v2.gci";
    EXPECT_EQ(card_test::read_bytes(backup), old_file);
    EXPECT_EQ(std::string(text_), backup.string());
    const std::vector<uint8_t> new_file = card_test::read_bytes(save());
    // The block count is a big-endian 16-bit number at offset 0x38, and the file must be exactly
    // as long as it says: a count of 37 would ask for 64 + 37 * 8192 = 303168 bytes.
    const uint16_t blocks = platform::load_be16(new_file.data() + 0x38);
    EXPECT_EQ(new_file.size(), 64u + blocks * 8192u);
    EXPECT_EQ(std::memcmp(new_file.data(), old_file.data(), 0x38), 0);  // the header but its block count
    EXPECT_NE(output_.find("was converted to version 3 for the larger monster list"), std::string::npos);
    // Directories must have no extension and files must end in .gci, so a working file left under
    // another extension fails here.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".gci") << entry.path();

    // The converted save is current: nothing more to do.
    EXPECT_EQ(convert(), 0);
    // Another old save later gets the next free backup name; the first stays.
    card_test::write_bytes(save(), old_file);
    ASSERT_EQ(convert(), 1);
    EXPECT_TRUE(fs::exists(folder_ / kCardBackupFolder / "Z9-GQWE-Talvor_QZ.v2 (2).gci"));
    EXPECT_EQ(card_test::read_bytes(backup), old_file);
}

TEST_F(CardConvert, ARefusedSaveStaysAsItWasWithoutABackup) {
    fs::create_directories(folder_);
    const std::vector<uint8_t> old_file = old_save_gci(false);
    card_test::write_bytes(save(), old_file);
    EXPECT_EQ(convert(), -1);
    EXPECT_NE(output_.find("is not converted: "), std::string::npos) << output_;
    EXPECT_EQ(card_test::read_bytes(save()), old_file);
    // Looks for the backup file, not its folder, so an empty backup folder would pass.
    EXPECT_FALSE(fs::exists(folder_ / kCardBackupFolder / "Z9-GQWE-Talvor_QZ.v2.gci"));
}

TEST_F(CardConvert, AFolderThatCannotTakeTheNewFileKeepsTheOldOne) {
    // Made while folder_ is still writable: mode 0555 stops new entries in folder_ itself, but
    // this subfolder keeps its own mode.
    fs::create_directories(folder_ / kCardBackupFolder);
    const std::vector<uint8_t> old_file = old_save_gci();
    card_test::write_bytes(save(), old_file);
    chmod(folder_.c_str(), 0555);
    int32_t result = 0;
    {
        // Mode bits do not bind a superuser, so the conversion runs inside this scope, and holds()
        // confirms that they count before the result is trusted.
        const test_support::PlayerPermissions as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
        result = convert();
    }
    // Removing entries needs write permission on their folder, so the mode is put back before dir_
    // is destroyed.
    chmod(folder_.c_str(), 0755);
    EXPECT_EQ(result, -1);
    EXPECT_NE(output_.find("could not be rewritten; the original is unchanged"), std::string::npos) << output_;
    EXPECT_EQ(card_test::read_bytes(save()), old_file);
}

}  // namespace

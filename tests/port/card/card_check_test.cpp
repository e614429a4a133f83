// Slot A's folder checked before mounting: damaged files set aside under free
// names, unreadable ones left, impostors under the save's name moved, and the
// notices and messages the player gets.
#include "port/src/card/card_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/card/gci_folder.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/player_permissions.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using card_test::add_gci;
using card_test::make_gci;
using card_test::read_bytes;
using card_test::write_bytes;

// Each test gets its own temporary directory. The card folder inside it is only named here, not
// created: a test that needs it makes it first, and the missing-folder test relies on its absence.
class CardCheck : public ::testing::Test {
protected:
    // Runs the check with stdout captured and keeps the text in output_, which each call replaces,
    // so it belongs to the latest check. The flush brings text still in stdio's buffer into the
    // capture.
    CardCheckReport check(bool notices = false) {
        CardCheckReport report{};
        testing::internal::CaptureStdout();
        card_check_folder(folder_.c_str(), notices ? 1 : 0, &report);
        std::fflush(stdout);
        output_ = testing::internal::GetCapturedStdout();
        return report;
    }
    fs::path set_aside() const { return folder_ / "_unreadable"; }

    test_support::TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    fs::path folder_ = fs::path(dir_.file("Card A"));
    std::string output_;
};

TEST_F(CardCheck, AMissingFolderReportsNothingAndChangesNothing) {
    const CardCheckReport r = check(true);
    EXPECT_EQ(r.loaded + r.set_aside + r.not_moved + r.not_opened + r.too_many + r.unlistable, 0);
    EXPECT_EQ(output_, "");
    EXPECT_FALSE(fs::exists(set_aside()));
}

// Four files go in and two count as loaded: the ones add_gci writes, one of them with another
// game's code. The upper-case .GCI and the text file are neither counted nor reported.
TEST_F(CardCheck, GoodFilesOfAnyGameAndNamesTheCardSkipsAreLeftAlone) {
    fs::create_directories(folder_);
    add_gci(folder_, "Talvor_QZ");
    add_gci(folder_, "other", 2, "GZZE", "01");
    write_bytes(folder_ / "01-GZZE-other.GCI", make_gci("GZZE", "01", "other", 1));
    write_bytes(folder_ / "notes.txt", {1, 2, 3});
    const CardCheckReport r = check(true);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_EQ(r.set_aside, 0);
    EXPECT_EQ(output_, "");
    EXPECT_STREQ(card_check_notice(), "");
    EXPECT_EQ(card_check_message(0), nullptr);
}

TEST_F(CardCheck, ABrokenFileIsSetAsideUnderAFreeNameWithItsBytesUnchanged) {
    fs::create_directories(folder_);
    add_gci(folder_, "Talvor_QZ");
    std::vector<uint8_t> zero_blocks = make_gci("GQWE", "Z9", "broken", 1);
    // These two header bytes hold the block count. The file keeps its one block of data, so only
    // the header is wrong.
    zero_blocks[0x38] = zero_blocks[0x39] = 0;
    const fs::path broken = folder_ / "Z9-GQWE-broken.gci";
    // The same broken file comes back three times. The first keeps its name, the next two become
    // "(2)" and "(3)", since the earlier ones still hold the names before them.
    for (int run = 1; run <= 3; ++run) {
        write_bytes(broken, zero_blocks);
        const CardCheckReport r = check(true);
        EXPECT_EQ(r.loaded, 1);
        EXPECT_EQ(r.set_aside, 1);
        const fs::path expected =
            set_aside() / (run == 1 ? std::string("Z9-GQWE-broken.gci") : "Z9-GQWE-broken (" + std::to_string(run) + ").gci");
        EXPECT_EQ(read_bytes(expected), zero_blocks) << expected;
        EXPECT_NE(output_.find("its header gives 0 blocks. The game would refuse the whole card for it: moved to " +
                               expected.string()),
                  std::string::npos)
            << output_;
    }
    EXPECT_FALSE(fs::exists(broken));
    // Three files lie set aside by now, yet the notice says 1: it tells of the latest check, not
    // of all that the folder holds.
    EXPECT_EQ(std::string(card_check_notice()), "1 unreadable file was set aside at start, in " + set_aside().string());
}

TEST_F(CardCheck, SizesAndNamesDecideTheVerdict) {
    fs::create_directories(folder_);
    // A GCI file is a 64-byte header and 8192 bytes for each block, so two blocks make 64 + 16384
    // = 16448 bytes.
    std::vector<uint8_t> good = make_gci("GQWE", "Z9", "size", 2);
    std::string reason;
    struct Case {
        size_t size;
        GciFileVerdict verdict;
        const char* reason;
    } cases[] = {
        {good.size(), kGciLoads, ""},
        {good.size() + 1, kGciBadBlocks, "it is 16449 bytes but its header gives 2 blocks (16448 bytes): cut off or padded"},
        {good.size() - 1, kGciBadBlocks, "it is 16447 bytes but its header gives 2 blocks (16448 bytes): cut off or padded"},
        {63, kGciTooShort, "it is cut off: 63 bytes, less than a GCI header"},
        {0, kGciTooShort, "it is empty"},
    };
    const fs::path path = folder_ / "Z9-GQWE-size.gci";
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Cuts the good file or pads it with zeros. From 64 bytes on the header stays whole and
        // still says 2 blocks; 63 is the largest size that cannot hold one.
        bytes.resize(c.size, 0);
        write_bytes(path, bytes);
        // Emptied for each case, so a text left from the case before cannot be taken for this
        // one's.
        reason.clear();
        EXPECT_EQ(card_check_gci_file(path, "Z9-GQWE-size.gci", &reason), c.verdict) << c.size;
        EXPECT_EQ(reason, c.reason);
    }
    // The size is right this time, so only the header's name, "other" in a file named "size",
    // decides the verdict.
    write_bytes(path, make_gci("GQWE", "Z9", "other", 2));
    EXPECT_EQ(card_check_gci_file(path, "Z9-GQWE-size.gci", &reason), kGciNotThisCard);
    EXPECT_TRUE(card_gci_name_is_canonical("Z9-GQWE-Talvor_QZ.gci"));
    // A missing dash or an upper-case ending is enough to make a name not canonical.
    EXPECT_FALSE(card_gci_name_is_canonical("Z9GQWE-Talvor_QZ.gci"));
    EXPECT_FALSE(card_gci_name_is_canonical("Z9-GQWE-Talvor_QZ.GCI"));
}

// Whatever sits under the save's name without being the save is moved aside as it is
// (a link as a link, its target untouched), with what it is, and the card then
// mounts: a link to nowhere stopped the whole card.
TEST_F(CardCheck, ImpostorsUnderTheSavesNameAreMovedAsideAndTheCardMounts) {
    struct Case {
        const char* what;
        // Texts that end in a full stop and a space also pin where the reason stops, so an
        // addition to it would fail the search.
        const char* reason;
    } cases[] = {
        {"folder", "it takes the name of the game's save but is not a file"},
        {"other header", "it takes the name of the game's save but its header is another file's"},
        {"lower case", "it takes the name of the game's save but its header is another file's"},
        {"pipe", "it takes the name of the game's save but is a pipe. "},
        {"link to nowhere", "it is a link to missing.gci, which does not exist. "},
        {"link in a loop", "it is a link to Z9-GQWE-Talvor_QZ.gci, which cannot be read (Too many levels of "
                           "symbolic links). "},
        {"link to a folder", "it takes the name of the game's save but is not a file. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case: with an earlier impostor still set aside, the next would get a
        // numbered name and not the plain one expected below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const std::string what = c.what;
        fs::path impostor = folder_ / kCardSaveFileName;
        if (what == "folder") fs::create_directories(impostor);
        if (what == "other header") write_bytes(impostor, make_gci("GQWE", "Z9", "Other", 1));
        if (what == "lower case") {
            // The header is the save's own here; only the case of the file's name differs, and
            // that alone gets it moved.
            impostor = folder_ / "z9-gqwe-talvor_qz.gci";
            write_bytes(impostor, make_gci("GQWE", "Z9", "Talvor_QZ", 1));
        }
        if (what == "pipe") {
            ASSERT_EQ(mkfifo(impostor.c_str(), 0600), 0);
        }
        if (what == "link to nowhere") fs::create_symlink("missing.gci", impostor);
        // The link names itself, so following it never ends and the system gives up with the error
        // in the expected text.
        if (what == "link in a loop") fs::create_symlink(kCardSaveFileName, impostor);
        const fs::path target = folder_ / "target";
        if (what == "link to a folder") {
            fs::create_directories(target / "inner");
            fs::create_symlink("target", impostor);
        }
        const CardCheckReport r = check(true);
        EXPECT_EQ(r.set_aside, 1);
        EXPECT_EQ(r.not_opened, 0);
        std::error_code error;
        // symlink_status looks at the link itself. A plain exists() follows it, and would call a
        // link to nowhere gone even while it is still in the folder.
        EXPECT_FALSE(fs::exists(fs::symlink_status(impostor, error)));
        EXPECT_NE(output_.find(c.reason), std::string::npos) << output_;
        // That wording belongs to files that cannot be opened. An impostor must get its own
        // reason, not a guess that another program holds it.
        EXPECT_EQ(output_.find("another program"), std::string::npos) << output_;
        const fs::path moved = set_aside() / impostor.filename();
        // The three cases whose names begin with "link" must still be links after the move; the
        // others must not be.
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(moved, error)), what.rfind("link", 0) == 0);
        // Mounts the folder with the card code itself, to show that what was left in it no longer
        // stops the card.
        platform::card::CardGciFolder card;
        card.init("GQWE", "Z9");
        EXPECT_TRUE(card.open(folder_)) << "the card mounts";
        platform::card::CardFileHandle h;
        EXPECT_EQ(card.open_name("Talvor_QZ", h), platform::card::CARD_RESULT_NO_FILE)
            << "the game finds no save, not a damaged card";
        if (what == "link to a folder") {
            EXPECT_TRUE(fs::exists(target / "inner")) << "the link's target is untouched";
        }
    }
}

TEST_F(CardCheck, AFileThatCannotBeOpenedIsLeftInPlace) {
    fs::create_directories(folder_);
    const fs::path locked = add_gci(folder_, "locked");
    chmod(locked.c_str(), 0);
    CardCheckReport r{};
    {
        // File modes do not bind root, so the check runs under a player's permissions, and only
        // within this block. The report is declared outside it to outlive it.
        const test_support::PlayerPermissions as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "file permissions must hold for the test";
        r = check(true);
    }
    chmod(locked.c_str(), 0644);
    EXPECT_EQ(r.not_opened, 1);
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_NE(output_.find("is another program using it? Left in place"), std::string::npos) << output_;
    ASSERT_NE(card_check_message(0), nullptr);
    // The text asks a question, so no full stop may follow its question mark.
    EXPECT_EQ(std::string(card_check_message(0)).find("?."), std::string::npos) << card_check_message(0);
    // Nothing was set aside, so the notice stays empty although a message is there.
    EXPECT_STREQ(card_check_notice(), "");
}

TEST_F(CardCheck, TooManyFilesAreReportedAndNothingMoves) {
    fs::create_directories(folder_);
    // 127 files is the most a card holds, so this count must still pass without a word; the next
    // file is the first too many.
    for (int i = 0; i < 127; ++i) add_gci(folder_, "f" + std::to_string(i));
    EXPECT_EQ(check(true).too_many, 0);
    EXPECT_EQ(output_, "");
    add_gci(folder_, "one_more");
    const CardCheckReport r = check(true);
    // Files past the limit are still counted as loaded, and none is moved: each is good, only
    // their number is wrong.
    EXPECT_EQ(r.loaded, 128);
    EXPECT_EQ(r.too_many, 1);
    EXPECT_EQ(r.set_aside, 0);
    EXPECT_EQ(std::string(card_check_notice()),
              "The folder holds 128 save files, more than the 127 a card holds: move some out of it, or the game "
              "cannot use the card");
}

TEST_F(CardCheck, SixDamagedFilesGiveThreeMessagesAndACount) {
    fs::create_directories(folder_);
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> bytes = make_gci("GQWE", "Z9", "bad" + std::to_string(i), 1);
        // One byte short of the 8256 that the header's single block asks for, so every file counts
        // as cut off.
        bytes.pop_back();
        write_bytes(folder_ / ("Z9-GQWE-bad" + std::to_string(i) + ".gci"), bytes);
    }
    const CardCheckReport r = check();
    EXPECT_EQ(r.set_aside, 6);
    // Messages 0 to 2 take one file each and message 3 sums up the rest, 6 - 3 = 3. The null at 4
    // ends the list. They are there even though this check ran with notices off.
    ASSERT_NE(card_check_message(3), nullptr);
    EXPECT_EQ(card_check_message(4), nullptr);
    EXPECT_EQ(std::string(card_check_message(3)),
              "Memory card slot A: 3 more damaged files; the log names each one.\nSet aside in " + set_aside().string());
    EXPECT_NE(std::string(card_check_message(0)).find("a damaged file was set aside"), std::string::npos);
}

}  // namespace

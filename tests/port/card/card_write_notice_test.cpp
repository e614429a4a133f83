// A save that cannot be written, as the player meets it: the game hears only a result
// code (and says the card is full, or that the game could not be saved), so the port
// says why, on the console and over the game, and says whether the old save is still there.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/src/card/card_write_notice.h"
#include "port/src/overlay/notices.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/failing_disk.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using platform::card::CARD_RESULT_IO_ERROR;

namespace {

// Slot A's folder under user, with a save in it or none, and the card started there with
// the notice installed; answers the save's path.
fs::path start_card(const std::string& user, bool had_save) {
    const fs::path slot_a = fs::path(user) / "USA" / "Card A";
    if (had_save) card_test::add_gci(slot_a, "Talvor_QZ", 2);
    else fs::create_directories(slot_a);
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = user.c_str();
    menu_toasts_clear();
    card_install_write_notice();
    CARDInit("GQWE", "Z9");
    return slot_a / "Z9-GQWE-Talvor_QZ.gci";
}

// The card taken down and its notice off again, for the tests after.
void stop_card() {
    platform::card::set_write_failure_hook(nullptr);
    platform::card::set_write_done_hook(nullptr);
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = nullptr;
}

TEST(CardWriteNotice, AFailedSaveIsToldWithItsReasonAndWhetherTheOldSaveStays) {
    const struct {
        const char* what;
        bool had_save;
        int error;
        const char* console;  // after "[card] a save to <folder> failed"
        const char* notice;   // after the folder where it is named, else whole
        bool names_folder;
        int32_t result = CARD_RESULT_IO_ERROR;
    } cases[] = {
        {"a full disk under a save", true, ENOSPC,
         ": the disk holding it is full (No space left on device); the saved game is as it was. Free some space and "
         "save again\n",
         "The disk holding the memory card is full: free some space; the saved game is as it was.", false,
         platform::card::CARD_RESULT_NO_SPACE},
        {"a full disk and no save yet", false, ENOSPC,
         ": the disk holding it is full (No space left on device); no save was made. Free some space and save again\n",
         "The disk holding the memory card is full: free some space; no save was made.", false,
         platform::card::CARD_RESULT_NO_SPACE},
        {"a disk that fails", true, EIO, " (Input/output error); the saved game is as it was\n",
         " could not be written (Input/output error); the saved game is as it was.", true},
        {"a read-only file system and no save yet", false, EROFS,
         ": the folder cannot be written (Read-only file system); no save was made. Make the folder writable, or "
         "give another with --card-dir\n",
         " cannot be written (Read-only file system): make it writable; no save was made.", true,
         platform::card::CARD_RESULT_NO_PERMISSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir tmp;
        const std::string user = tmp.path();
        const fs::path save = start_card(user, c.had_save);
        const std::vector<uint8_t> before = card_test::read_bytes(save);

        platform::card::CardFileInfo info{};
        ASSERT_EQ(c.had_save ? CARDOpen(0, "Talvor_QZ", &info) : CARDCreate(0, "Talvor_QZ", 2 * 8192, &info), 0);
        const char data[] = "the new save";
        int32_t written = 0;
        const std::string err = test_support::capture_stderr([&] {
            const test_support::FailingDisk disk(c.error);
            written = CARDWrite(&info, data, sizeof data, 0);
        });
        EXPECT_EQ(written, c.result);
        const std::string line = "[card] a save to " + save.parent_path().string() + " failed" + c.console;
        EXPECT_NE(err.find(line), std::string::npos) << err;
        ASSERT_EQ(menu_toast_count(), 1);
        const MenuToast& shown = *menu_toast_at(0);
        EXPECT_EQ(shown.text, c.names_folder ? "The memory card folder " + save.parent_path().string() + c.notice : c.notice);
        EXPECT_EQ(shown.paths.size(), c.names_folder ? 1u : 0u);
        if (c.had_save) EXPECT_EQ(card_test::read_bytes(save), before);
        else EXPECT_FALSE(fs::exists(save)) << "a save that could not be made leaves no file";

        menu_toasts_clear();
        stop_card();
    }
}

// The disk filled between two saves and was then freed: the save, the delete or the
// rename of that card that then lands takes down what was said of the failed save,
// and leaves the other notices and those of another card's folder alone.
TEST(CardWriteNotice, AChangeThatLandsTakesDownTheNoticeOfTheFailedSave) {
    const struct {
        const char* what;
        int32_t (*lands)(platform::card::CardFileInfo& info);
    } cases[] = {
        {"a save", [](platform::card::CardFileInfo& info) { return CARDWrite(&info, "saved", 6, 0); }},
        {"a delete", [](platform::card::CardFileInfo&) { return CARDDelete(0, "Talvor_QZ"); }},
        {"a rename", [](platform::card::CardFileInfo&) { return CARDRename(0, "Talvor_QZ", "Kept"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir tmp;
        start_card(tmp.path(), true);
        menu_notice("A notice of something else.", 20.0);
        platform::card::CardFileInfo info{};
        ASSERT_EQ(CARDOpen(0, "Talvor_QZ", &info), 0);
        const char data[] = "the new save";
        test_support::capture_stderr([&] {
            const test_support::FailingDisk disk(ENOSPC);
            EXPECT_NE(CARDWrite(&info, data, sizeof data, 0), 0);
        });
        ASSERT_EQ(menu_toast_count(), 2);
        EXPECT_EQ(menu_toast_at(1)->text,
                  "The disk holding the memory card is full: free some space; the saved game is as it was.");

        card_tell_write_done("/another/card/folder");
        ASSERT_EQ(menu_toast_count(), 2) << "another card's change says nothing of this one";

        EXPECT_EQ(c.lands(info), 0);
        EXPECT_EQ(menu_toast_count(), 1);
        EXPECT_EQ(menu_toast_at(0)->text, "A notice of something else.");

        menu_toasts_clear();
        stop_card();
    }
}

// The save's data written and its icon and comment then refused (the game's status
// write after the data): the notice says the game was saved, which the next load finds,
// for a first save and for one over a save alike; a status alone that fails keeps the
// saved game as it was.
TEST(CardWriteNotice, AStatusThatFailsAfterTheDataSaysTheGameWasSaved) {
    const struct {
        const char* what;
        bool had_save, data_written;
        const char* notice;
    } cases[] = {
        {"a first save", false, true,
         "The disk holding the memory card is full: free some space; the game was saved, but its icon and comment "
         "were not updated."},
        {"a save over a save", true, true,
         "The disk holding the memory card is full: free some space; the game was saved, but its icon and comment "
         "were not updated."},
        {"a status with no data written", true, false,
         "The disk holding the memory card is full: free some space; the saved game is as it was."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir tmp;
        const std::string user = tmp.path();
        const fs::path save = start_card(user, c.had_save);

        platform::card::CardFileInfo info{};
        ASSERT_EQ(c.had_save ? CARDOpen(0, "Talvor_QZ", &info) : CARDCreate(0, "Talvor_QZ", 2 * 8192, &info), 0);
        const char data[] = "the new save";
        if (c.data_written) {
            ASSERT_EQ(CARDWrite(&info, data, sizeof data, 0), 0);
        }
        const std::vector<uint8_t> written = card_test::read_bytes(save);
        platform::card::CardStatus status{};
        ASSERT_EQ(CARDGetStatus(0, info.file_no, &status), 0);
        status.icon_address = 64;
        int32_t result = 0;
        const std::string err = test_support::capture_stderr([&] {
            const test_support::FailingDisk disk(ENOSPC);
            result = CARDSetStatus(0, info.file_no, &status);
        });
        // The game hears that it was saved when its data was.
        EXPECT_EQ(result, c.data_written ? platform::card::CARD_RESULT_OK : platform::card::CARD_RESULT_NO_SPACE);
        EXPECT_EQ(err.find("was written") != std::string::npos, c.data_written) << err;
        ASSERT_EQ(menu_toast_count(), 1);
        EXPECT_EQ(menu_toast_at(0)->text, c.notice);
        EXPECT_EQ(card_test::read_bytes(save), written) << "the file keeps what the data write put there";

        menu_toasts_clear();
        stop_card();
    }
}

// A delete that fails says that the save was not deleted, not that a save failed: on a
// full disk, in a folder that refuses it, and when _deleted/ has no free name left for
// it (each deleted save is kept there under a name of its own).
TEST(CardWriteNotice, AFailedDeleteSaysTheSaveIsStillThere) {
    test_support::TempDir tmp;
    const std::string user = tmp.path();
    const fs::path slot_a = fs::path(user) / "USA" / "Card A";
    const std::string folder = slot_a.string();
    for (int n = 1; n <= 999; ++n)
        card_test::write_bytes(slot_a / "_deleted" /
                                   (n == 1 ? std::string("Z9-GQWE-Talvor_QZ.gci")
                                           : "Z9-GQWE-Talvor_QZ (" + std::to_string(n) + ").gci"),
                               {});
    const fs::path save = start_card(user, true);
    int32_t deleted = 0;
    std::string err = test_support::capture_stderr([&] { deleted = CARDDelete(0, "Talvor_QZ"); });
    EXPECT_EQ(deleted, CARD_RESULT_IO_ERROR);
    EXPECT_TRUE(fs::exists(save));
    EXPECT_NE(err.find("[card] deleting a save in " + folder + " failed: " + folder +
                       "/_deleted holds 999 deleted saves of that name already; the save is still there. Move some "
                       "of them out and delete it again\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(menu_toast_count(), 1);
    EXPECT_EQ(menu_toast_at(0)->text, "The folder of deleted saves " + folder +
                                          "/_deleted holds 999 of this save already: move some of them out; the save "
                                          "was not deleted.");
    menu_toasts_clear();

    const struct {
        int error;
        const char* console;  // after "[card] deleting a save in <folder> failed"
        const char* notice;   // after the folder where it is named, else whole
        bool names_folder;
    } cases[] = {
        {ENOSPC,
         ": the disk holding it is full (No space left on device); the save is still there. Free some space and "
         "delete it again\n",
         "The disk holding the memory card is full: free some space; the save was not deleted.", false},
        {EROFS,
         ": the folder cannot be written (Read-only file system); the save is still there. Make the folder "
         "writable, or give another with --card-dir\n",
         " cannot be written (Read-only file system): make it writable; the save was not deleted.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        err = test_support::capture_stderr([&] {
            card_tell_write_failure({c.error, folder, true, platform::card::CardChange::deletion});
        });
        EXPECT_EQ(err, "[card] deleting a save in " + folder + " failed" + c.console);
        ASSERT_EQ(menu_toast_count(), 1);
        EXPECT_EQ(menu_toast_at(0)->text, c.names_folder ? "The memory card folder " + folder + c.notice : c.notice);
        menu_toasts_clear();
    }
    stop_card();
}

}  // namespace

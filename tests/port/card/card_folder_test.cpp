// Slot A's folder as the port finds and makes it after the card layer started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/src/card/card_folder.h"
#include "port/src/card/card_check.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Follows slot A from a path that is only named to a folder that can be saved to. The card layer
// and the configuration are shared by the whole process, so the order matters: reset the layer,
// set userPath, call CARDInit, then ask for the folder, and undo both settings at the end.
TEST(CardFolders, SlotAIsMadeWhenOnlySlotBExists) {
    test_support::TempDir tmp;
    // userPath is given this string's character pointer, so the string has to live until userPath
    // is set back to nullptr.
    const std::string user = tmp.path();
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = user.c_str();
    card_test::add_gci(fs::path(user) / "USA" / "Card B", "other");

    char buffer[512] = "untouched";
    // A size of zero, here even before CARDInit, must give false without writing a terminator or
    // anything else into the buffer.
    EXPECT_FALSE(card_slot_a_folder(buffer, 0));
    EXPECT_STREQ(buffer, "untouched");

    CARDInit("GQWE", "Z9");
    const fs::path slot_a = fs::path(user) / "USA" / "Card A";
    // Starting the card layer does not make the folder; that is left to card_slot_a_ensure()
    // below.
    EXPECT_FALSE(fs::exists(slot_a));
    ASSERT_TRUE(card_slot_a_folder(buffer, sizeof buffer));
    EXPECT_EQ(fs::path(buffer), slot_a);
    // Eight bytes hold seven characters and the terminator, while "/USA/Card A" alone has eleven,
    // so the answer must be false rather than a shortened path.
    char small[8];
    EXPECT_FALSE(card_slot_a_folder(small, sizeof small));

    ASSERT_TRUE(card_slot_a_ensure());
    EXPECT_TRUE(fs::is_directory(slot_a));
    platform::card::CardFileInfo info{};
    EXPECT_EQ(CARDCreate(0, "Talvor_QZ", 8192, &info), 0);  // the game can save to it
    EXPECT_TRUE(card_slot_a_ensure());                       // already there: nothing to do

    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = nullptr;
}

// A slot A folder that an earlier run made and that is read-only now is said at start,
// on the console and in a notice over the game, naming the folder, and the game's
// first save answers "no permission", not damage; a writable folder says nothing.
TEST(CardFolders, AnUnwritableSlotAFolderIsSaidAtStartAndRefusesSavesWithoutPermission) {
    // Each row pairs a folder mode with what must follow from it: whether a message appears, and
    // what the first CARDCreate returns.
    const struct {
        const char* what;
        fs::perms mode;
        bool said;
        int32_t create;
    } cases[] = {
        {"a writable folder", fs::perms::owner_all, false, platform::card::CARD_RESULT_OK},
        {"a read-only folder", fs::perms::owner_read | fs::perms::owner_exec, true,
         platform::card::CARD_RESULT_NO_PERMISSION},
    };
    card_register_settings();  // the start reads card.dir
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir tmp;
        const std::string user = tmp.path();
        const fs::path slot_a = fs::path(user) / "USA" / "Card A";
        fs::create_directories(slot_a);
        // Set once the folder exists and before the card layer starts. Read and execute without
        // write lets the folder be listed and entered, but no file be made in it.
        fs::permissions(slot_a, c.mode);
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user.c_str();
        // Notices outlive a single case, so the list is emptied here for the count below to cover
        // this case alone.
        menu_toasts_clear();
        bool ensured = false;
        int32_t created = 1;
        std::string err;
        {
            // Covers the start, the check and the first save, since a superuser would write to the
            // folder whatever its mode. The block ends before the mode is restored.
            const OsPermissionsHold as_a_player;
            ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
            CARDInit("GQWE", "Z9");
            // Only card_slot_a_ensure() runs under the capture, so err holds nothing that CARDInit
            // or CARDCreate may print.
            err = test_support::capture_stderr([&] { ensured = card_slot_a_ensure(); });
            platform::card::CardFileInfo info{};
            created = CARDCreate(0, "Talvor_QZ", 8192, &info);
        }
        fs::permissions(slot_a, fs::perms::owner_all);
        // True for the read-only folder too: the result does not tell whether slot A can be
        // written, which only the message and the failed save show.
        EXPECT_TRUE(ensured);
        EXPECT_EQ(created, c.create);
        const std::string line = "[card] slot A's folder " + slot_a.string() +
                                 " cannot be written (Permission denied): saves cannot be written there, and the "
                                 "game will say that it could not save. Make the folder writable, or give another "
                                 "with --card-dir\n";
        // The whole output is compared, so the writable case must print nothing and the other
        // exactly this one line.
        EXPECT_EQ(err, c.said ? line : "");
        const std::string notice = "Slot A's memory card folder " + slot_a.string() +
                                   " cannot be written (Permission denied): the game cannot save there. Make the "
                                   "folder writable, or give another with --card-dir";
        // An ASSERT, because the lines below read notice 0 and need it to exist.
        ASSERT_EQ(menu_toast_count(), c.said ? 1 : 0);
        if (c.said) {
            EXPECT_EQ(menu_toast_at(0)->text, notice);
            ASSERT_EQ(menu_toast_at(0)->paths.size(), 1u);
            // A path entry marks a half-open range of the text, so its length is end - begin. The
            // words before the folder take 28 characters, so a 20-character path would run from 28
            // to 48.
            EXPECT_EQ(menu_toast_at(0)->text.substr(menu_toast_at(0)->paths[0].begin,
                                                    menu_toast_at(0)->paths[0].end - menu_toast_at(0)->paths[0].begin),
                      slot_a.string());
        }
        menu_toasts_clear();
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = nullptr;
    }
}

// --card-dir given the folder that holds a save (where "USA/Card A" is meant): the start
// says where the game reads saves from, on the console and over the game; a card whose
// slot A holds a save of its own, or a folder without one, says nothing.
TEST(CardFolders, ACardFolderHoldingASaveItselfIsSaidWithWhereSavesGo) {
    // The message is due in just one combination: a save in the named folder and none in slot A.
    const struct {
        const char* what;
        bool save_above, save_in_slot_a;
        bool said;
    } cases[] = {
        {"a save in the named folder itself", true, false, true},
        {"a save there and one in slot A", true, true, false},
        {"no save in the named folder", false, false, false},
    };
    card_register_settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir tmp;
        const std::string cards = tmp.path();
        const fs::path slot_a = fs::path(cards) / "USA" / "Card A";
        if (c.save_above) card_test::add_gci(cards, "Talvor_QZ");
        if (c.save_in_slot_a) card_test::add_gci(slot_a, "Talvor_QZ");
        // The setting and userPath both name the same folder here, whereas the tests above set
        // userPath alone. The setting needs card_register_settings() first and is reset at the end
        // of each case.
        settings_set_string("card.dir", cards.c_str());
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = cards.c_str();
        menu_toasts_clear();
        CARDInit("GQWE", "Z9");
        bool ensured = false;
        const std::string err = test_support::capture_stderr([&] { ensured = card_slot_a_ensure(); });
        EXPECT_TRUE(ensured);
        const std::string line = "[card] the memory card folder " + cards + " holds a save itself (" +
                                 kCardSaveFileName + "), but the game reads slot A's saves from " + slot_a.string() +
                                 ", two folders below it: move the save there, or give --card-dir the folder that "
                                 "holds USA/Card A\n";
        // Searched for rather than compared whole, so other console lines may stand beside it; the
        // quiet cases only require that this line is absent.
        EXPECT_EQ(err.find(line) != std::string::npos, c.said) << err;
        ASSERT_EQ(menu_toast_count(), c.said ? 1 : 0);
        if (c.said) {
            EXPECT_EQ(menu_toast_at(0)->text, "The memory card folder " + cards +
                                                  " holds a save itself, but the game reads saves from " +
                                                  slot_a.string() +
                                                  ", two folders below it: move the save there, or give --card-dir "
                                                  "the folder that holds USA/Card A.");
            // The text names two folders, the one given and slot A's, and each needs its own path
            // range.
            EXPECT_EQ(menu_toast_at(0)->paths.size(), 2u);
        }
        menu_toasts_clear();
        // Settings last beyond the case, so without this reset the next one would start with a
        // card.dir whose temporary folder is gone.
        settings_reset("card.dir");
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = nullptr;
    }
}

}  // namespace

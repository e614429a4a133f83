// The disc image's header and region checks, opening it for the game, the scripted
// file dialog and the start-up choice, on small images written for each test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_main_dol.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

using disc_test::DiscSpec;
using disc_test::write_disc;
using test_support::TempDir;

// Folds the result and the message buffer into one string for the table below. The buffer starts
// as "untouched", so an acceptance that fails to empty it comes back as "accepted with a message"
// and not as "accepted". The title goes into a zero-filled array of the full title size, and
// copying at most one byte less keeps a terminator at its end.
std::string region_message(const char* id, const char* title) {
    char message[400] = "untouched";
    char title_bytes[kDiscTitleBytes] = {};
    std::strncpy(title_bytes, title, kDiscTitleBytes - 1);
    int accepted = disc_check_region(id, title_bytes, message, sizeof message);
    return accepted ? (message[0] ? "accepted with a message" : "accepted") : message;
}

// Runs a table of disc IDs and titles through region_message and compares whole sentences, so a
// change to any wording in the region check must be made here too.
TEST(DiscRegion, NamesTheRefusedDisc) {
    struct Case {
        const char* id;
        const char* title;
        const char* expected;
    };
    // The rows go from the supported ID to IDs that differ in the fourth character (region), then
    // in the last two (maker code), then in the game itself. Only the last kind quotes the title:
    // trailing spaces are cut, a title of spaces alone is left out with its brackets, and bytes
    // outside printable ASCII become question marks. The literal "\xff" "1" is split because a hex
    // escape takes every hex digit that follows, so "\xff1" would be read as one escape.
    const Case cases[] = {
        {"GQWEZ9", "anything", "accepted"},
        {"GQWPZ9", "Talvor", "This disc is GQWPZ9, the European version; only the USA version (GQWEZ9) is supported."},
        {"GQWJZ9", "", "This disc is GQWJZ9, the Japanese version; only the USA version (GQWEZ9) is supported."},
        {"GQWE01", "", "This disc is GQWE01, a USA disc with another maker code; only the USA version (GQWEZ9) is "
                       "supported."},
        {"GQWKZ9", "", "This disc is GQWKZ9, another version; only the USA version (GQWEZ9) is supported."},
        {"GALE01", "Some Game   ", "This disc is GALE01 (\"Some Game\"), not Talvor! The Marrowgate Kingdom; only the "
                                   "USA version (GQWEZ9) is supported."},
        {"GALE01", "    ", "This disc is GALE01, not Talvor! The Marrowgate Kingdom; only the USA version (GQWEZ9) is "
                           "supported."},
        {"G\x01LE\xff" "1", "Tab\there", "This disc is G?LE?1 (\"Tab?here\"), not Talvor! The Marrowgate Kingdom; "
                                         "only the USA version (GQWEZ9) is supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(region_message(c.id, c.title), c.expected);
    }
}

// Covers the header read on its own, without opening the disc for the game. A European image is
// read successfully here, since the region is judged by a separate call; the rest of the test
// feeds in files that must fail, each with its own explanation.
TEST(DiscHeader, ReadsIdAndTitleOrExplainsTheFile) {
    TempDir dir;
    write_disc(dir.file("eu.iso"), {.game_code = "GQWP", .maker_code = "Z9", .title = "Talvor EU"});
    char id[kDiscIdBytes];
    char title[kDiscTitleBytes];
    char message[400] = {};
    ASSERT_EQ(disc_read_header(dir.file("eu.iso").c_str(), id, title, message, sizeof message), 1) << message;
    // The ID is compared by its length of six, so the check does not depend on a terminator after
    // it.
    EXPECT_EQ(std::string(id, 6), "GQWPZ9");
    EXPECT_STREQ(title, "Talvor EU");
    // A form is told by the file's first bytes, never by its name.
    std::filesystem::copy_file(dir.file("eu.iso"), dir.file("eu.zip"));
    // The title pointer may be null when the caller wants the ID alone.
    ASSERT_EQ(disc_read_header(dir.file("eu.zip").c_str(), id, nullptr, message, sizeof message), 1) << message;
    EXPECT_EQ(std::string(id, 6), "GQWPZ9");

    // The library's reason follows: a file of another kind and a cut image of a known form differ.
    const std::string unreadable = ": it is not a disc image this program can read (ISO or GCM, RVZ, WIA, WBFS, "
                                   "CISO, GCZ or TGC). ";
    // What a player may give in place of an image: each is told what it is.
    test_support::write_text_file(dir.file("notes.iso"), std::string(4096, 'x'));
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("extracted disc/sys")));
    const std::string padding(100, '\0');
    // The explicit lengths here and below build the strings from exact byte counts. The RAR
    // signature needs it: it ends in a zero byte, and without the 8 the string would stop after
    // seven bytes.
    test_support::write_text_file(dir.file("qz.zip"), std::string("PK\x03\x04", 4) + padding);
    // The same ZIP bytes under an .iso name must give the same answer as qz.zip.
    test_support::write_text_file(dir.file("zipped.iso"), std::string("PK\x03\x04", 4) + padding);
    test_support::write_text_file(dir.file("qz.7z"), std::string("7z\xBC\xAF\x27\x1C", 6) + padding);
    test_support::write_text_file(dir.file("qz.rar"), std::string("Rar!\x1A\x07\x01\x00", 8) + padding);
    // An empty ZIP is its end record alone, shorter than any disc image.
    test_support::write_text_file(dir.file("empty.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The link's target is never created, so the link exists while the file behind it does not. It
    // must read like a missing file.
    std::filesystem::create_symlink(dir.file("gone.iso"), dir.file("dangling.iso"));
    test_support::write_text_file(dir.file("locked.iso"), std::string(4096, 'x'));
    std::filesystem::permissions(dir.file("locked.iso"), std::filesystem::perms::none);
    ASSERT_EQ(mkfifo(dir.file("pipe.iso").c_str(), 0600), 0);
    // Held open for writing here, so that a reader that opens it anyway does not wait
    // for ever: it would then be told something else.
    const int pipe_writer = open(dir.file("pipe.iso").c_str(), O_RDWR | O_NONBLOCK);
    // Opening a FIFO for both reading and writing succeeds on Linux with no other process at its
    // far end, where a non-blocking open for writing alone would fail for want of a reader.
    ASSERT_GE(pipe_writer, 0);
    // Each message is only the tail that follows the common opening words and the path, which is
    // why some begin with a space and others with a colon.
    const struct {
        std::string path;
        std::string message;
    } odd[] = {
        {dir.file("none.iso"), " (the file does not exist or cannot be read)."},
        {dir.file("extracted disc"), " is a folder. This program plays disc images (ISO or GCM, RVZ, WIA, WBFS, "
                                     "CISO, GCZ or TGC), not the folders of an extracted disc."},
        {dir.file("notes.iso"), unreadable + "The file is not a GameCube disc image in any supported form: it "
                                             "starts with 78 78 78 78 78 78 78 78 (unsupported container)."},
        {dir.file("qz.zip"), unreadable + "The file is a ZIP archive: unpack the disc image from it first."},
        {dir.file("zipped.iso"), unreadable + "The file is a ZIP archive: unpack the disc image from it first."},
        {dir.file("qz.7z"), unreadable + "The file is a 7z archive: unpack the disc image from it first."},
        {dir.file("qz.rar"), unreadable + "The file is a RAR archive: unpack the disc image from it first."},
        {dir.file("empty.zip"), unreadable + "The file is a ZIP archive: unpack the disc image from it first."},
        {dir.file("dangling.iso"), " (the file does not exist or cannot be read)."},
        {dir.file("locked.iso"), " (the file does not exist or cannot be read)."},
        {dir.file("pipe.iso"), " is a pipe, a device or a socket, not a file. This program plays disc image files."},
        {"/dev/zero", " is a pipe, a device or a socket, not a file. This program plays disc image files."},
    };
    {
        // Root can read a file whose permission bits are all off, so locked.iso would then be told
        // something else. The object is scoped to this block, and the check stops the test if
        // permissions do not hold.
        const OsPermissionsHold as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "file permissions must hold for the test";
        for (const auto& c : odd) {
            SCOPED_TRACE(c.path);
            EXPECT_EQ(disc_read_header(c.path.c_str(), id, nullptr, message, sizeof message), 0);
            EXPECT_EQ(std::string(message), "Cannot open the game disc image: " + c.path + c.message);
        }
    }
    // The descriptor has to stay open until the loop has tried pipe.iso.
    close(pipe_writer);
    const std::vector<uint8_t> plain(0x40000, 0x11);  // eight blocks, each stored
    std::vector<uint8_t> ciso;
    std::string error;
    ASSERT_TRUE(platform::dvd::disc_image::write_ciso(plain, 0x8000, ciso, error)) << error;
    // Cuts one whole block and 100 bytes more from the end. Of the 8 stored blocks that leaves 7
    // less 100 bytes, so 6 are whole and the seventh is partial, which are the numbers expected in
    // the message.
    ciso.resize(ciso.size() - 0x8000 - 100);
    ASSERT_TRUE(platform::dvd::disc_image::write_image_file(dir.file("cut.ciso"), ciso, error)) << error;
    EXPECT_EQ(disc_read_header(dir.file("cut.ciso").c_str(), id, nullptr, message, sizeof message), 0);
    EXPECT_EQ(std::string(message), "Cannot open the game disc image: " + dir.file("cut.ciso") + unreadable +
                                        "The CISO image is truncated: its block map lists 8 stored blocks, but the "
                                        "file holds only 6 whole ones.");
}

// Follows one disc through its life: refused, opened, read, closed. The refusals come first, so
// that the closed state they are checked against is not the result of an earlier success.
TEST(DiscOpenForGame, OpensOnlyTheUsaDiscAndHandsOutItsMainDol) {
    TempDir dir;
    write_disc(dir.file("qz.iso"));
    write_disc(dir.file("eu.iso"), {.game_code = "GQWP"});
    char message[400] = {};
    // The open disc is process-wide state, so whatever an earlier test left open is closed before
    // the checks on it.
    dvd_close_disc();

    EXPECT_EQ(disc_open_for_game(dir.file("eu.iso").c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message, "This disc is GQWPZ9, the European version; only the USA version (GQWEZ9) is supported.");
    EXPECT_FALSE(dvd_disc_is_open()) << "a refused disc is never opened";
    // An empty path gets a message of its own instead of a failed open of a file with no name.
    EXPECT_EQ(disc_open_for_game("", message, sizeof message), 0);
    EXPECT_STREQ(message, "No game disc image was given.");

    ASSERT_EQ(disc_open_for_game(dir.file("qz.iso").c_str(), message, sizeof message), 1) << message;
    EXPECT_TRUE(dvd_disc_is_open());
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->game_code, 4), "GQWE");
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->maker_code, 2), "Z9");
    size_t size = 0;
    const uint8_t* dol = platform_dvd_main_dol(&size);
    ASSERT_NE(dol, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(dol, dol + size), disc_test::fixture_dol());

    dvd_close_disc();
    // The size still holds the DOL's length from the call above, so finding 0 afterwards shows
    // that the call resets it even when it returns null.
    EXPECT_EQ(platform_dvd_main_dol(&size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(DVDGetCurrentDiskID()->game_code[0], 0);
    EXPECT_STREQ(dvd_game_code_text(), "GQWE") << "the game code outlives the disc";
}

// The script keeps its place between calls. From "a.iso|cancel||b.iso" the calls give a.iso, 0 for
// the cancel, 0 for the empty entry, b.iso, then 0 again, so an exhausted list looks the same to
// the caller as a cancel.
TEST(DiscDialogScript, TakesTheAnswersInTurnAndRestartsOnANewValue) {
    char path[kDiscPathBytes];
    unsetenv("PORT_DISC_DIALOG");
    EXPECT_EQ(disc_dialog_script_answer(path), 0);
    setenv("PORT_DISC_DIALOG", "a.iso|cancel||b.iso", 1);
    EXPECT_EQ(disc_dialog_script_answer(path), 1);
    EXPECT_STREQ(path, "a.iso");
    EXPECT_EQ(disc_dialog_script_answer(path), 0);
    EXPECT_EQ(disc_dialog_script_answer(path), 0);
    EXPECT_EQ(disc_dialog_script_answer(path), 1);
    EXPECT_STREQ(path, "b.iso");
    EXPECT_EQ(disc_dialog_script_answer(path), 0) << "the list ran out";
    // The old list is used up at this point, so an answer can only come from starting afresh on
    // the changed value.
    setenv("PORT_DISC_DIALOG", "c.iso", 1);
    EXPECT_EQ(disc_dialog_script_answer(path), 1);
    EXPECT_STREQ(path, "c.iso");
    unsetenv("PORT_DISC_DIALOG");
}

// Gives each start-up test clean settings, no open disc and a settings file in its own temporary
// folder. GoogleTest builds a new fixture object for every test, so that folder is not shared.
class DiscStart : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PORT_NO_MESSAGE_BOX", "1", 1);
        settings_clear();
        disc_register_settings();
        // Saved picks go to this file, which a test can then read back.
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        dvd_close_disc();
    }
    void TearDown() override {
        unsetenv("PORT_DISC_DIALOG");
        dvd_close_disc();
        settings_clear();
    }
    TempDir dir_;
};

// Walks the whole chain in one call: the saved path fails, the first scripted answer is refused
// for its region, the second is opened and saved. Each failure must print its reason before the
// next question.
TEST_F(DiscStart, ABrokenSettingLeadsToTheDialogUntilAnImageIsAccepted) {
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});
    write_disc(dir_.file("qz.iso"));
    // Neither the folder nor the file exists, so the saved setting fails before any dialog answer
    // is used.
    settings_set_string("disc.path", dir_.file("gone/old.iso").c_str());
    setenv("PORT_DISC_DIALOG", (dir_.file("eu.iso") + "|" + dir_.file("qz.iso")).c_str(), 1);
    disc_dialog_answer().too_long_bytes = 4096;  // an earlier real dialog's answer, none of the script's

    testing::internal::CaptureStderr();
    DiscStartResult result = disc_choose_and_open(nullptr, nullptr, false, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, DiscStartResult::Opened);
    EXPECT_NE(err.find("(the file does not exist or cannot be read).\n\nThe disc image saved in the settings "
                       "(disc.path) cannot be used. Choose the disc image again.\n[disc] (message box not shown: "
                       "test run)\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("the European version; only the USA version (GQWEZ9) is supported.\n\nChoose another disc "
                       "image.\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::string(disc_image_path()), dir_.file("qz.iso"));
    EXPECT_EQ(disc_image_source(), kDiscSourcePicked);
    EXPECT_EQ(std::string(settings_get_string("disc.path")), dir_.file("qz.iso"));
    // Reads the file itself, because the check above would pass on a value held only in memory.
    EXPECT_NE(test_support::read_text_file(dir_.file("talvor_qz.ini")).find(dir_.file("qz.iso")), std::string::npos)
        << "the pick is saved for the next start";
}

// Separates the two ways to end without a disc: NoneChosen when a dialog was asked and gave no
// usable image, Failed when there was nothing to ask or the image named by the caller was refused.
TEST_F(DiscStart, EndsWhenTheAnswersRunOutOrNoSourceIsGiven) {
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});
    setenv("PORT_DISC_DIALOG", dir_.file("eu.iso").c_str(), 1);
    testing::internal::CaptureStderr();
    // The single answer is refused for its region, and the next request finds the list empty,
    // which counts as a cancel and ends the loop.
    EXPECT_EQ(disc_choose_and_open(nullptr, nullptr, false, nullptr), DiscStartResult::NoneChosen) << "no image chosen";
    unsetenv("PORT_DISC_DIALOG");
    EXPECT_EQ(disc_choose_and_open(nullptr, nullptr, false, nullptr), DiscStartResult::Failed) << "nothing to ask without a dialog";
    EXPECT_EQ(disc_choose_and_open(dir_.file("eu.iso").c_str(), nullptr, true, nullptr), DiscStartResult::Failed)
        << "a refused explicit image is never replaced by a dialog";
    // The capture spans all three calls, so the text is searched for and not compared whole.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot open the game disc image. Pass --disc <GQWEZ9 image>, set TALVOR_DISC or set disc.path "
                       "in " + dir_.file("talvor_qz.ini") + ".\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(dvd_disc_is_open());
}

}  // namespace

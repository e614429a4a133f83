// The GCI folder card: loading a folder, the file operations, free space and
// the faults a folder of outside files can hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/card/card_api.h"
#include "platform/card/card_write_failure.h"
#include "platform/card/gci_folder.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/failing_disk.h"
#include "tests/support/player_permissions.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace platform::card;
using card_test::add_gci;
using card_test::LogCatcher;

namespace {

// Starts each test with an existing, empty folder and a card that knows its game but has not been
// opened. Tests put their files in the folder first and then call load, because files added later
// are not among the card's entries until it is loaded again.
struct GciCard : ::testing::Test {
    test_support::TempDir tmp;
    fs::path folder = fs::path(tmp.path()) / "Card A";
    CardGciFolder card;

    void SetUp() override {
        fs::create_directories(folder);
        card.init("GQWE", "Z9");
    }
    // Opening the same folder again reads it anew, which the tests use in place of a restart.
    bool load() { return card.open(folder); }
};

TEST(GciNames, CanonicalNamesAndReplacedCharacters) {
    EXPECT_EQ(gci_file_name("GQWE", "Z9", "save"), "Z9-GQWE-save.gci");
    // The slash, colon, asterisk and control byte each become one underscore, so different card
    // names can end up with the same file name. TwoNamesOnOneFileMakeTheCardUnusable shows what
    // follows from that.
    EXPECT_EQ(gci_file_name("GQWE", "Z9", "a/b:c*d\x01"), "Z9-GQWE-a_b_c_d_.gci");
    // The two bytes of the accented letter are kept as they are.
    EXPECT_EQ(gci_file_name("GQWE", "Z9", "caf\xc3\xa9"), "Z9-GQWE-caf\xc3\xa9.gci");
    // An empty result means that no name can be built: the codes must have four and two
    // characters, and the file name at most 32 with no zero byte in it.
    EXPECT_EQ(gci_file_name("GQW", "Z9", "save"), "");
    EXPECT_EQ(gci_file_name("GQWE", "Z", "save"), "");
    EXPECT_EQ(gci_file_name("GQWE", "Z9", std::string(33, 'x')), "");
    // The explicit length 3 is needed to get the zero byte into the string; without it the string
    // would end at "a".
    EXPECT_EQ(gci_file_name("GQWE", "Z9", std::string("a\0b", 3)), "");
    // 3 for "Z9-", 5 for "GQWE-", 32 for the name and 4 for ".gci" make 44.
    EXPECT_EQ(gci_file_name("GQWE", "Z9", std::string(32, 'x')).size(), 44u);

    EXPECT_TRUE(gci_name_is_canonical("Z9-GQWE-save.gci"));
    EXPECT_FALSE(gci_name_is_canonical("Z9-GQWE-save.GCI"));
    EXPECT_FALSE(gci_name_is_canonical("Z9-GQWE-a:b.gci"));  // rebuilding gives a_b
    EXPECT_FALSE(gci_name_is_canonical("Z9_GQWE-save.gci"));
    EXPECT_FALSE(gci_name_is_canonical("Z9-GQWE-.gci"));     // 12 bytes
    char buffer[64];
    // An empty file name gives a result here, although gci_name_is_canonical refuses the same 12
    // bytes. The return value counts the terminator, hence 13.
    EXPECT_EQ(platform_card_gci_name("GQWE", "Z9", "", buffer, sizeof buffer), 13u);
    EXPECT_STREQ(buffer, "Z9-GQWE-.gci");
    // As with snprintf, the return value is the size needed, 16 characters and the terminator.
    // Unlike snprintf, a buffer that is too small is left empty and not filled with a cut-off
    // name.
    EXPECT_EQ(platform_card_gci_name("GQWE", "Z9", "save", buffer, 5), 17u);
    EXPECT_STREQ(buffer, "");
}

TEST(CardStatusRecord, OffsetsFollowBannerAndIcons) {
    CardDirEntry e{};
    e.block_count = 3;
    e.icon_address = kCardNoAddress;
    e.comment_address = 100;
    CardStatus s{};
    status_from_entry(e, s);
    EXPECT_EQ(s.length, 3u * 8192);
    EXPECT_EQ(s.banner_offset, kCardNoAddress);
    EXPECT_EQ(s.icon_offsets[7], kCardNoAddress);
    // With no icon address there is neither banner nor icon to skip, so the data follows the
    // 64-byte comment: 100 + 64 = 164.
    EXPECT_EQ(s.data_offset, 164u);

    e.icon_address = 1000;
    e.banner_format = 1;              // palette banner: 3072 + 512 palette
    // Each icon has two bits, icon 0 in the lowest: 0x0001 sets format 1 for icon 0, and 0x0008
    // sets format 2 for icon 1. Icons 2 to 7 have format 0 and take no room, so all their offsets
    // equal the end of icon 1.
    e.icon_formats = 0x0001 | 0x0008;  // icon 0 palette (1024), icon 1 direct (2048)
    status_from_entry(e, s);
    EXPECT_EQ(s.banner_palette_offset, 1000u + 3584);
    EXPECT_EQ(s.icon_offsets[0], 1000u + 3584 + 512);
    EXPECT_EQ(s.icon_offsets[1], s.icon_offsets[0] + 1024);
    EXPECT_EQ(s.icon_offsets[2], s.icon_offsets[1] + 2048);
    EXPECT_EQ(s.icon_offsets[7], s.icon_offsets[2]);
    // One 512-byte palette for the icons follows the last icon, and the data begins after it.
    EXPECT_EQ(s.icon_palette_offset, s.icon_offsets[2]);
    EXPECT_EQ(s.data_offset, s.icon_offsets[2] + 512);
}

TEST_F(GciCard, LoadsCanonicalFilesAndSkipsOthers) {
    add_gci(folder, "save", 2);
    add_gci(folder, "other", 1, "GABE", "01");  // another game's file is taken in
    // The extension is compared with its case, so this file is passed over without a log line. The
    // next one has a proper name but a header that contradicts it, which is logged.
    card_test::write_bytes(folder / "save.GCI", card_test::make_gci("GQWE", "Z9", "x", 1));
    // Canonical name, but its header names another file.
    card_test::write_bytes(folder / "Z9-GQWE-liar.gci", card_test::make_gci("GQWE", "Z9", "truth", 1));
    LogCatcher log;
    ASSERT_TRUE(load());
    EXPECT_EQ(card.check(), 0);
    EXPECT_EQ(card.entries().size(), 2u);
    EXPECT_TRUE(log.has("Ignoring GCI file whose filename does not match its CARD identity"));
    EXPECT_FALSE(log.has("save.GCI"));
    int32_t bytes = 0, files = 0;
    // Skipped files take neither space nor entries: the two loaded files use 2 + 1 blocks and
    // leave 127 - 2 = 125 entries.
    EXPECT_EQ(card.free_space(bytes, files), int32_t(kCardCapacity - 3 * 8192));
    EXPECT_EQ(files, 125);
}

// Outside files that must stop the load with a result, never a crash.
TEST_F(GciCard, CorruptFilesMakeTheCardUnusable) {
    // One damaged file, described by the length it is cut or padded to and the block count its
    // header claims. A valid file has at least one block and exactly 64 + blocks * 8192 bytes.
    struct Case {
        const char* what;
        size_t length;       // bytes of the file kept
        uint16_t blocks;     // block count in the header
        const char* log;
    };
    // The first case fits the size formula, 64 + 0 * 8192, and is refused for its block count of
    // zero. In the fourth the header claims nine blocks while the file holds one.
    const Case cases[] = {
        {"header only, no blocks", 64, 0, "Invalid GCI file size"},
        {"one byte short", 64 + 8191, 1, "Invalid GCI file size"},
        {"one byte long", 64 + 8193, 1, "Invalid GCI file size"},
        {"block count larger than the file", 64 + 8192, 9, "Invalid GCI file size"},
        {"truncated header", 20, 1, "Failed to read GCI file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, which would otherwise be loaded too.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<uint8_t> bytes = card_test::make_gci("GQWE", "Z9", "save", c.blocks);
        // Cuts the file to the wanted length, or adds zeros where it is to be longer than its
        // blocks.
        bytes.resize(c.length, 0);
        card_test::write_bytes(folder / "Z9-GQWE-save.gci", bytes);
        LogCatcher log;
        EXPECT_FALSE(load());
        EXPECT_EQ(card.check(), CARD_RESULT_IO_ERROR);
        EXPECT_TRUE(card.entries().empty());
        EXPECT_TRUE(log.has(c.log));
        CardFileHandle h;
        // After a failed load the operations return the card's own error, not "no such file", so a
        // game cannot mistake a damaged card for an empty one.
        EXPECT_EQ(card.open_name("save", h), CARD_RESULT_IO_ERROR);
    }
}

TEST_F(GciCard, MissingFolderAndTooManyFiles) {
    EXPECT_FALSE(card.open(folder / "absent"));
    // A missing folder means no card, which differs from the I/O error of a folder with a damaged
    // file.
    EXPECT_EQ(card.check(), CARD_RESULT_NO_CARD);

    // 127 files fill the directory. Each has a single block, so space is left and the create below
    // fails for want of an entry, not of room.
    for (int i = 0; i < 127; ++i) add_gci(folder, "f" + std::to_string(i));
    ASSERT_TRUE(load());
    int32_t bytes = 0, files = -1;
    card.free_space(bytes, files);
    EXPECT_EQ(files, 0);
    CardFileHandle h;
    EXPECT_EQ(card.create("one more", 8192, h), CARD_RESULT_NO_ENTRY);

    add_gci(folder, "f127");
    // A 128th file makes the whole load fail. The card does not keep the first 127 and hide the
    // rest.
    EXPECT_FALSE(load());
    EXPECT_EQ(card.check(), CARD_RESULT_BROKEN);
    EXPECT_TRUE(card.entries().empty());
}

TEST_F(GciCard, CreateWriteReadAndSeek) {
    ASSERT_TRUE(load());
    CardFileHandle h;
    ASSERT_EQ(card.create("save", 2 * 8192, h), 0);
    EXPECT_EQ(h.file_no, 0);
    const fs::path file = folder / "Z9-GQWE-save.gci";
    ASSERT_EQ(fs::file_size(folder / (file.filename().string() + kGciUnwrittenSuffix)), 64u + 2 * 8192);

    const char text[] = "hello across the block edge";
    // Five bytes go into the first block and the other 23, with the terminator, into the second.
    h.offset = 8192 - 5;
    ASSERT_EQ(card.write(h, text, sizeof text), 0);
    EXPECT_EQ(h.offset, 8192 - 5);  // the backend leaves the offset alone
    char back[sizeof text] = {};
    ASSERT_EQ(card.read(h, back, sizeof back), 0);
    EXPECT_STREQ(back, text);
    for (const auto& item : fs::directory_iterator(folder))  // no temporary file left behind
        EXPECT_EQ(item.path().filename(), "Z9-GQWE-save.gci");

    // The file survives a reload with its identity.
    ASSERT_TRUE(load());
    CardFileHandle again;
    ASSERT_EQ(card.open_name("save", again), 0);
    CardStatus st{};
    ASSERT_EQ(card.status_index(again.file_no, st), 0);
    EXPECT_EQ(st.length, 2u * 8192);
    EXPECT_EQ(std::string(st.file_name), "save");
    EXPECT_EQ(st.icon_address, kCardNoAddress);

    // The last argument works as in fseek: 2 counts from the end of the file and 1 from the
    // current offset.
    card.seek(again, 0, 2);
    EXPECT_EQ(again.offset, 2 * 8192);
    char one = 0;
    // At offset 16384 not even one byte is left. The failed read does not move the offset, so the
    // seek by -1 lands on 16383, the last byte.
    EXPECT_EQ(card.read(again, &one, 1), CARD_RESULT_LIMIT);
    card.seek(again, -1, 1);
    EXPECT_EQ(card.read(again, &one, 1), 0);
    again.offset = -1;
    EXPECT_EQ(card.write(again, &one, 1), CARD_RESULT_LIMIT);
    again.offset = 0;
    // -5 becomes 2^64 - 5 when unsigned, far beyond the file, and must be refused by the range
    // check before any byte of the one-byte buffer is read.
    EXPECT_EQ(card.write(again, &one, uint64_t(-5)), CARD_RESULT_LIMIT);
    ASSERT_EQ(card.close(again), 0);
    // A closed handle answers "no card" to a read but "no file" to a second close.
    EXPECT_EQ(card.read(again, &one, 1), CARD_RESULT_NO_CARD);
    EXPECT_EQ(card.close(again), CARD_RESULT_NO_FILE);
}

// A stop (a crash, a kill, a power cut) between a save's create and its first data
// write leaves no file that the next start takes for a save, which it would call
// damaged: the created file keeps its unwritten name, which no card reads, until its
// data lands, whether it was closed meanwhile or not; a file never written that is
// deleted leaves nothing.
TEST_F(GciCard, ACreatedFileIsNoSaveUntilItsFirstDataWriteLands) {
    const fs::path own = folder / "Z9-GQWE-save.gci";
    const fs::path unwritten = folder / (own.filename().string() + kGciUnwrittenSuffix);
    ASSERT_TRUE(load());
    CardFileHandle h;
    ASSERT_EQ(card.create("save", 2 * 8192, h), 0);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(unwritten));
    // The run stops here: the next start's card finds no save.
    {
        // A second card object on the same folder shares no memory with the first, so it sees what
        // a new process would see.
        CardGciFolder next;
        next.init("GQWE", "Z9");
        ASSERT_TRUE(next.open(folder));
        CardFileHandle none;
        EXPECT_EQ(next.open_name("save", none), CARD_RESULT_NO_FILE);
        EXPECT_TRUE(next.entries().empty());
    }
    // Closed and opened again, the file is still not a save until its data is written.
    ASSERT_EQ(card.close(h), 0);
    // The card that created the file still finds it by name, although on disk it has only its
    // unwritten name.
    ASSERT_EQ(card.open_name("save", h), 0);
    // Set to 1 so that the 0 checked below must come from the read.
    char zero = 1;
    ASSERT_EQ(card.read(h, &zero, 1), 0);
    EXPECT_EQ(zero, 0);
    EXPECT_FALSE(fs::exists(own));
    const char text[] = "the first save";
    ASSERT_EQ(card.write(h, text, sizeof text), 0);
    EXPECT_TRUE(fs::exists(own));
    EXPECT_FALSE(fs::exists(unwritten));
    const std::vector<uint8_t> bytes = card_test::read_bytes(own);
    ASSERT_EQ(bytes.size(), 64u + 2 * 8192);
    // The data starts at byte 64, after the header.
    EXPECT_EQ(std::memcmp(bytes.data() + 64, text, sizeof text), 0);
    ASSERT_TRUE(load());
    EXPECT_EQ(card.open_name("save", h), 0) << "a written save is found at the next start";

    ASSERT_EQ(card.create("other", 8192, h), 0);
    ASSERT_EQ(card.delete_name("other"), 0);
    // The single item is the written save. A file moved to _deleted would show as a second item,
    // so the unwritten file was removed outright.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "a file never written leaves nothing when deleted";
}

// A save the user made read-only is still a save: it can be opened and read.
TEST_F(GciCard, ReadOnlySaveCanBeRead) {
    ASSERT_TRUE(load());
    CardFileHandle h;
    ASSERT_EQ(card.create("save", 8192, h), 0);
    const char text[] = "kept";
    ASSERT_EQ(card.write(h, text, sizeof text), 0);
    ASSERT_EQ(card.close(h), 0);
    const fs::path file = folder / "Z9-GQWE-save.gci";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int32_t opened = -1, read = -1;
    char back[sizeof text] = {};
    {
        const test_support::PlayerPermissions as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "file permissions must hold for the test";
        ASSERT_TRUE(load());
        CardFileHandle again;
        opened = card.open_name("save", again);
        // If the open failed, its code is kept as the read's result and no read is tried with an
        // unopened handle.
        read = opened == 0 ? card.read(again, back, sizeof back) : opened;
    }
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(read, 0);
    EXPECT_STREQ(back, text);
}

// A folder the player may not write is no damaged card: every change answers "no
// permission" (the game then says the game could not be saved) and the card stays
// usable, its save readable, its files as they were.
TEST_F(GciCard, AReadOnlyFolderRefusesChangesWithoutPermissionNotAsDamage) {
    const fs::path file = add_gci(folder, "save");
    const std::vector<uint8_t> before = card_test::read_bytes(file);
    ASSERT_TRUE(load());
    // The handle and the status are fetched while the folder is still writable, so that the
    // refusals below come from the changes alone.
    CardFileHandle h;
    ASSERT_EQ(card.open_name("save", h), 0);
    CardStatus st{};
    ASSERT_EQ(card.status_index(h.file_no, st), 0);
    st.comment_address = 0;
    // Read and execute let the folder be listed and its files opened, but no name in it can be
    // added, renamed or removed.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    int32_t created = 0, written = 0, committed = 0, deleted = 0, read = -1;
    char back[4] = {};
    {
        const test_support::PlayerPermissions as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
        CardFileHandle fresh;
        created = card.create("new", 8192, fresh);
        const char text[] = "new";
        // The save file kept its own permissions, so this refusal comes from the folder.
        written = card.write(h, text, sizeof text);
        // Changes the entry in memory and so succeeds; the refusal comes with the commit, which
        // has to write the file.
        ASSERT_EQ(card.set_status_index(h.file_no, st), 0);
        committed = card.commit();
        deleted = card.delete_name("save");
        read = card.read(h, back, sizeof back);
    }
    // The folder must be writable again before the fixture ends, since its files cannot be removed
    // otherwise.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(created, CARD_RESULT_NO_PERMISSION);
    EXPECT_EQ(written, CARD_RESULT_NO_PERMISSION);
    EXPECT_EQ(committed, CARD_RESULT_NO_PERMISSION);
    EXPECT_EQ(deleted, CARD_RESULT_NO_PERMISSION);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(card.check(), 0) << "the card is not made unusable";
    EXPECT_FALSE(fs::exists(folder / "Z9-GQWE-new.gci"));
    EXPECT_EQ(card_test::read_bytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no file left behind";
}

// The failures the card tells whoever shows them to the player, while alive.
class HeardFailures {
public:
    HeardFailures() {
        // The list outlives the object, so each new listener has to empty it to see its own
        // failures alone.
        heard().clear();
        // The lambda captures nothing and reaches the list through the static function, so the
        // hook holds no pointer to this object.
        set_write_failure_hook([](const CardWriteFailure& f) { heard().push_back(f); });
    }
    // Removes the hook, so listeners cannot be nested: the end of an inner one would silence the
    // outer one too.
    ~HeardFailures() { set_write_failure_hook(nullptr); }
    static std::vector<CardWriteFailure>& heard() {
        static std::vector<CardWriteFailure> failures;
        return failures;
    }
};

// A disk that is full (or refuses the write) keeps the old save byte for byte,
// leaves no new save nor a temporary file, and tells the write's own error; the
// game hears "no space" for a full disk, "no permission" for a read-only file system
// (whatever a probe of the folder would say) and an I/O error only for a failing disk.
TEST_F(GciCard, AFailedWriteKeepsTheOldSaveLeavesNoNewOneAndTellsItsOwnError) {
    // The moment at which the disk fails: on writing over an existing save, on the first write to
    // a file created while the disk still worked, or on the create itself.
    enum class Save { Over, MadeThenWritten, MadeOnAFullDisk };
    const struct {
        const char* what;
        Save save;
        int error;
        int32_t result;
    } cases[] = {
        {"saving over a save on a full disk", Save::Over, ENOSPC, CARD_RESULT_NO_SPACE},
        {"a first save whose file was made before the disk filled", Save::MadeThenWritten, ENOSPC,
         CARD_RESULT_NO_SPACE},
        {"a first save on a disk already full", Save::MadeOnAFullDisk, ENOSPC, CARD_RESULT_NO_SPACE},
        {"saving over a save on a read-only file system", Save::Over, EROFS, CARD_RESULT_NO_PERMISSION},
        {"a first save over the quota", Save::MadeThenWritten, EDQUOT, CARD_RESULT_NO_SPACE},
        {"saving over a save on a disk that fails", Save::Over, EIO, CARD_RESULT_IO_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / "Z9-GQWE-save.gci";
        if (c.save == Save::Over) add_gci(folder, "save", 2);
        const std::vector<uint8_t> before = card_test::read_bytes(file);
        ASSERT_TRUE(load());
        // Lives for one pass of the loop, so the count of one below applies to a single case.
        const HeardFailures failures;
        CardFileHandle h;
        const char text[] = "the new save";
        int32_t result = 0;
        if (c.save == Save::Over) {
            ASSERT_EQ(card.open_name("save", h), 0);
            // Made after the open and gone at the end of this branch: only the write meets the
            // failing disk, and the checks and the second attempt below run on a working one.
            const test_support::FailingDisk full(c.error);
            result = card.write(h, text, sizeof text);
        } else if (c.save == Save::MadeThenWritten) {
            ASSERT_EQ(card.create("save", 2 * 8192, h), 0);
            const test_support::FailingDisk full(c.error);
            result = card.write(h, text, sizeof text);
        } else {
            const test_support::FailingDisk full(c.error);
            result = card.create("save", 2 * 8192, h);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(card.check(), 0) << "the card stays usable";
        // One failed operation gives exactly one report, with the error number of the write and
        // not the card result derived from it.
        ASSERT_EQ(HeardFailures::heard().size(), 1u);
        EXPECT_EQ(HeardFailures::heard()[0].error_number, c.error);
        EXPECT_EQ(HeardFailures::heard()[0].folder, folder.string());
        EXPECT_EQ(HeardFailures::heard()[0].save_kept, c.save == Save::Over);
        if (c.save == Save::Over) {
            EXPECT_EQ(card_test::read_bytes(file), before);
        } else {
            EXPECT_FALSE(fs::exists(file)) << "no save of zeros left to be found damaged";
            EXPECT_EQ(card.open_name("save", h), CARD_RESULT_NO_FILE);
            // Success here proves that the failed save also left the card's entries; a remaining
            // entry would answer "exists".
            ASSERT_EQ(card.create("save", 2 * 8192, h), 0) << "the save can be made again";
            EXPECT_EQ(card.write(h, text, sizeof text), 0);
        }
        // The one item is the old save, or the save just made again.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << "no temporary file left behind";
    }
}

TEST_F(GciCard, CreateRefusals) {
    ASSERT_TRUE(load());
    CardFileHandle h;
    // The size is wrong as well, so this also fixes the order of the checks: the name's length
    // comes before the size.
    EXPECT_EQ(card.create(std::string(33, 'n').c_str(), 8193, h), CARD_RESULT_NAME_TOO_LONG);
    // A size must be a multiple of 8192 greater than zero; it is not rounded up.
    EXPECT_EQ(card.create("save", 8193, h), CARD_RESULT_FATAL);
    EXPECT_EQ(card.create("save", 0, h), CARD_RESULT_FATAL);
    EXPECT_EQ(card.create("", 8192, h), CARD_RESULT_FATAL);
    ASSERT_EQ(card.create("save", 8192, h), 0);
    EXPECT_EQ(card.create("save", 8192, h), CARD_RESULT_EXISTS);
    // The card has 2043 blocks and "save" holds one of them, so 2042 are left.
    EXPECT_EQ(card.create("big", 2043 * 8192, h), CARD_RESULT_NO_SPACE);
    // A foreign file already holding the would-be GCI name.
    card_test::write_bytes(folder / "Z9-GQWE-taken.gci", card_test::make_gci("GQWE", "Z9", "other", 1));
    // The file arrived after the load, so the card has no entry for it. The create must look in
    // the folder too, or it would replace a file that is not its own.
    EXPECT_EQ(card.create("taken", 8192, h), CARD_RESULT_EXISTS);
}

TEST_F(GciCard, DeleteMovesAsideAndFreesTheNumber) {
    add_gci(folder, "a");
    add_gci(folder, "b");
    ASSERT_TRUE(load());
    CardFileHandle h;
    ASSERT_EQ(card.open_name("a", h), 0);
    // Read from the handle and not assumed to be 0, because directory iteration has no fixed order
    // and either file may come first.
    const int32_t a_no = h.file_no;
    ASSERT_EQ(card.delete_name("a"), 0);
    EXPECT_TRUE(fs::exists(folder / "_deleted" / "Z9-GQWE-a.gci"));
    EXPECT_FALSE(fs::exists(folder / "Z9-GQWE-a.gci"));
    EXPECT_EQ(card.open_name("a", h), CARD_RESULT_NO_FILE);
    EXPECT_EQ(card.delete_index(a_no), CARD_RESULT_NO_FILE);
    ASSERT_EQ(card.create("c", 8192, h), 0);
    // The freed number is given out again, so a number kept from before a delete may later mean
    // another file.
    EXPECT_EQ(h.file_no, a_no);
}

// Each delete keeps its file in _deleted/, where a second save of one name deleted
// later takes the next free name; with every name there taken the delete fails and
// says so, and the save stays.
TEST_F(GciCard, ASecondDeleteOfOneNameKeepsTheFirstDeletedSave) {
    ASSERT_TRUE(load());
    const fs::path bin = folder / "_deleted";
    std::vector<std::vector<uint8_t>> deleted;
    for (const char* text : {"first", "second", "third"}) {
        CardFileHandle h;
        ASSERT_EQ(card.create("a", 8192, h), 0);
        // The added 1 stores the terminator as well.
        ASSERT_EQ(card.write(h, text, std::strlen(text) + 1), 0);
        ASSERT_EQ(card.close(h), 0);
        // Read before the delete, to be compared with the copy in _deleted afterwards.
        deleted.push_back(card_test::read_bytes(folder / "Z9-GQWE-a.gci"));
        ASSERT_EQ(card.delete_name("a"), 0);
    }
    EXPECT_EQ(card_test::read_bytes(bin / "Z9-GQWE-a.gci"), deleted[0]);
    EXPECT_EQ(card_test::read_bytes(bin / "Z9-GQWE-a (2).gci"), deleted[1]);
    EXPECT_EQ(card_test::read_bytes(bin / "Z9-GQWE-a (3).gci"), deleted[2]);

    // The plain name and the numbers 2 to 999 make 999 names. The first three are taken by real
    // saves, so empty files fill the remaining ones.
    for (int n = 4; n <= 999; ++n) card_test::write_bytes(bin / ("Z9-GQWE-a (" + std::to_string(n) + ").gci"), {});
    CardFileHandle h;
    ASSERT_EQ(card.create("a", 8192, h), 0);
    ASSERT_EQ(card.write(h, "fourth", 7), 0);
    ASSERT_EQ(card.close(h), 0);
    const LogCatcher log;
    const HeardFailures failures;
    EXPECT_EQ(card.delete_name("a"), CARD_RESULT_IO_ERROR);
    EXPECT_TRUE(fs::exists(folder / "Z9-GQWE-a.gci"));
    EXPECT_TRUE(log.has("holds 999 deleted files of that name already"));
    ASSERT_EQ(HeardFailures::heard().size(), 1u);
    EXPECT_EQ(HeardFailures::heard()[0].error_number, EEXIST);
    EXPECT_EQ(HeardFailures::heard()[0].change, CardChange::deletion) << "told as a delete, not as a save";
    // Running out of names must not cost an older save: the first one is still there, unchanged.
    EXPECT_EQ(card_test::read_bytes(bin / "Z9-GQWE-a.gci"), deleted[0]);
}

TEST_F(GciCard, RenameMovesTheFileAndKeepsTheData) {
    add_gci(folder, "old", 1);
    add_gci(folder, "held");
    ASSERT_TRUE(load());
    // Each of the three refusals has to leave "old" as it was, since the rename that follows
    // depends on it.
    EXPECT_EQ(card.rename("old", "held"), CARD_RESULT_EXISTS);
    EXPECT_EQ(card.rename("none", "x"), CARD_RESULT_NO_FILE);
    EXPECT_EQ(card.rename("old", std::string(33, 'x').c_str()), CARD_RESULT_NAME_TOO_LONG);
    ASSERT_EQ(card.rename("old", "new"), 0);
    EXPECT_FALSE(fs::exists(folder / "Z9-GQWE-old.gci"));
    const std::vector<uint8_t> bytes = card_test::read_bytes(folder / "Z9-GQWE-new.gci");
    ASSERT_EQ(bytes.size(), 64u + 8192);
    // The fixture's data bytes count upwards modulo 256, so byte 300 after the 64-byte header must
    // be 44.
    EXPECT_EQ(bytes[64 + 300], uint8_t(300 & 0xFF));
    ASSERT_TRUE(load());  // the header names the new file: it loads again
    CardFileHandle h;
    EXPECT_EQ(card.open_name("new", h), 0);
}

TEST_F(GciCard, TwoNamesOnOneFileMakeTheCardUnusable) {
    add_gci(folder, "a:b");  // stored as Z9-GQWE-a_b.gci
    ASSERT_TRUE(load());
    CardFileHandle h;
    LogCatcher log;
    // "a_b" needs the same file name as "a:b", but the header found there says "a:b". The card
    // will not guess which is right and refuses every later call, even for the name that matches.
    EXPECT_EQ(card.open_name("a_b", h), CARD_RESULT_IO_ERROR);
    EXPECT_TRUE(log.has("is occupied by a file that does not match its CARD identity"));
    EXPECT_EQ(card.check(), CARD_RESULT_IO_ERROR);
    EXPECT_EQ(card.open_name("a:b", h), CARD_RESULT_IO_ERROR);
}

TEST_F(GciCard, StatusChangesWaitForCommit) {
    const fs::path file = add_gci(folder, "save");
    ASSERT_TRUE(load());
    CardStatus st{};
    ASSERT_EQ(card.status_index(0, st), 0);
    st.icon_address = 0x40;
    st.comment_address = 0;
    st.length = 99;  // ignored
    ASSERT_EQ(card.set_status_index(0, st), 0);
    // The icon address is big-endian at byte 44, so byte 47 is its low byte. It would be 0x40 had
    // the change been written already.
    EXPECT_EQ(card_test::read_bytes(file)[44 + 3], 0xFF);
    ASSERT_EQ(card.commit(), 0);
    const std::vector<uint8_t> bytes = card_test::read_bytes(file);
    EXPECT_EQ(dir_entry_from_bytes(bytes.data()).icon_address, 0x40u);
    // The length of 99 set above did not reach the header: the block count stays as it was.
    EXPECT_EQ(dir_entry_from_bytes(bytes.data()).block_count, 1u);
    EXPECT_EQ(bytes.size(), 64u + 8192);

    // A file that vanished: the commit fails and the card reports it.
    ASSERT_EQ(card.set_status_index(0, st), 0);
    fs::remove(file);
    // A file that is gone makes the card unusable, unlike a refusal for lack of permission, after
    // which check still returns 0.
    EXPECT_EQ(card.commit(), CARD_RESULT_IO_ERROR);
    EXPECT_EQ(card.check(), CARD_RESULT_IO_ERROR);
}

TEST_F(GciCard, FreeSpaceBelowZeroIsClampedWhenStored) {
    add_gci(folder, "a", 2000);
    add_gci(folder, "b", 44);
    ASSERT_TRUE(load());
    int32_t bytes = -1, files = 0;
    // The files use 2000 + 44 = 2044 blocks of 2043. The load accepts that; the return value shows
    // the excess as one negative block, while the stored count, which a game reads, stops at 0.
    EXPECT_EQ(card.free_space(bytes, files), -8192);
    EXPECT_EQ(bytes, 0);
}

TEST_F(GciCard, FormatMakesTheFolderAndProbeSeesIt) {
    const fs::path fresh = folder / "deeper" / "Card B";
    // The open fails but the card keeps the path: format is given no folder and creates this one,
    // parents included.
    EXPECT_FALSE(card.open(fresh));
    EXPECT_EQ(card.format(0, 128, 0), 0);
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_EQ(card.check(), 0);
    CardProbeResult probe{};
    // Probe looks at the path it is handed and not at the opened card, so it can report a missing
    // folder while the card itself stays usable.
    card.probe(probe, fresh);
    EXPECT_EQ(probe.result, 0);
    EXPECT_EQ(probe.memory_size_mbit, 128);
    EXPECT_EQ(probe.sector_size, 8192);
    card.probe(probe, fresh / "absent");
    EXPECT_EQ(probe.result, CARD_RESULT_NO_CARD);
    card.close_card();
    EXPECT_EQ(card.check(), CARD_RESULT_NO_CARD);
}

}  // namespace

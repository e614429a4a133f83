// The CARD API over GCI folders: start-up and the default card, the calls the
// game makes, channel checks and the port's plain functions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/card/card_api.h"
#include "platform/card/gci_folder.h"
#include "platform/os/file_io.h"
#include "platform/start/platform.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace platform::card;
using card_test::LogCatcher;

namespace {

// Gives each test an empty user folder and a card API without state from the test before. The
// members depend on their order: tmp makes the folder, user copies its path, and both slots are
// built from user. The configuration holds a pointer into user, so user must not change during a
// test, and TearDown clears the pointer before the string is destroyed.
struct CardApi : ::testing::Test {
    test_support::TempDir tmp;
    std::string user = tmp.path();
    fs::path slot_a = fs::path(user) / "USA" / "Card A";
    fs::path slot_b = fs::path(user) / "USA" / "Card B";

    void SetUp() override {
        card_api_reset_for_tests();
        platform::mutable_config().userPath = user.c_str();
    }
    void TearDown() override {
        card_api_reset_for_tests();
        platform::mutable_config().userPath = nullptr;
    }
};

// 99 stands for "callback not run"; none of the results expected here equals it.
int32_t g_callback_chan = 99, g_callback_result = 99;
void remember(int32_t chan, int32_t result) {
    g_callback_chan = chan;
    g_callback_result = result;
}

TEST_F(CardApi, FirstStartMakesSlotAAndTheGameSavesOnIt) {
    LogCatcher log;
    CARDInit("GQWE", "Z9");
    EXPECT_TRUE(fs::is_directory(slot_a));
    EXPECT_FALSE(fs::exists(slot_b));
    EXPECT_FALSE(log.has("Loaded GC Card Image"));
    EXPECT_TRUE(log.has("CARD API Initialized BUILT <Nov 19 2026 03:16:50>"));
    // The two calls answer differently: CARDProbe says 1 for a card that is there and 0 for none,
    // while CARDCheck returns 0 for success.
    EXPECT_EQ(CARDProbe(0), 1);
    EXPECT_EQ(CARDCheck(0), 0);

    CardFileInfo info{};
    ASSERT_EQ(CARDCreate(0, "Talvor_QZ", 2 * 8192, &info), 0);
    EXPECT_EQ(info.chan, 0);
    EXPECT_EQ(info.file_no, 0);
    const char payload[] = "marrowgate";
    // Offset 8192 is the start of the second of the two blocks, so the read below must use the
    // same offset to find the payload.
    ASSERT_EQ(CARDWrite(&info, payload, sizeof payload, 8192), 0);
    EXPECT_EQ(info.offset, 0);  // the game's record is not moved by the backend
    ASSERT_EQ(CARDClose(&info), 0);

    CardFileInfo opened{};
    ASSERT_EQ(CARDOpen(0, "Talvor_QZ", &opened), 0);
    char back[sizeof payload] = {};
    ASSERT_EQ(CARDRead(&opened, back, sizeof back, 8192), 0);
    EXPECT_STREQ(back, payload);
    // A negative length is refused and logged instead of being turned into a huge unsigned size.
    EXPECT_EQ(CARDRead(&opened, back, -1, 0), CARD_RESULT_LIMIT);
    EXPECT_TRUE(log.has("Failed to read -1 bytes from card"));

    int32_t bytes = 0, files = 0;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    // One file of two blocks leaves the capacity less 16384 bytes, and 126 of the 127 directory
    // entries.
    EXPECT_EQ(bytes, int32_t(kCardCapacity - 2 * 8192));
    EXPECT_EQ(files, 126);

    CardStatus st{};
    ASSERT_EQ(CARDGetStatus(0, 0, &st), 0);
    st.comment_address = 0x20;
    ASSERT_EQ(CARDSetStatus(0, 0, &st), 0);
    // The new address is already on disk when CARDSetStatus returns, whereas the folder backend on
    // its own keeps a status change in memory until commit. The file name puts the second CARDInit
    // argument before the first.
    const auto file = card_test::read_bytes(slot_a / "Z9-GQWE-Talvor_QZ.gci");
    EXPECT_EQ(dir_entry_from_bytes(file.data()).comment_address, 0x20u);
    EXPECT_EQ(CARDGetStatus(0, 5, &st), CARD_RESULT_NO_FILE);
    EXPECT_TRUE(log.has("Failed to get status of file at idx: 5"));

    ASSERT_EQ(CARDRename(0, "Talvor_QZ", "Talvor_QZ2"), 0);
    ASSERT_EQ(CARDDelete(0, "Talvor_QZ2"), 0);
    EXPECT_EQ(CARDOpen(0, "Talvor_QZ2", &opened), CARD_RESULT_NO_FILE);
    // No such file is what a first save asks before it creates one: no error.
    EXPECT_TRUE(log.has(std::to_string(kPlatformLogDebug) + " Failed to open file: Talvor_QZ2"));
    // Caught lines begin with the number of their level, so the same message can be required at
    // debug level and ruled out at error level.
    EXPECT_FALSE(log.has(std::to_string(kPlatformLogError) + " Failed to open file"));

    // A second start changes nothing.
    CARDInit("GQWE", "Z9");
    EXPECT_EQ(CARDCheck(0), 0);
}

// One existing card in either slot is enough for the start to make no new one. The calls then show
// how each of them reports the empty slot A beside the loaded slot B.
TEST_F(CardApi, ExistingCardsLoadAndSlotBAloneMakesNoSlotA) {
    card_test::add_gci(slot_b, "save");
    LogCatcher log;
    CARDInit("GQWE", "Z9");
    EXPECT_TRUE(log.has("Loaded GC Card Image: " + platform::io::path_to_utf8(slot_b)));
    EXPECT_FALSE(fs::exists(slot_a));
    EXPECT_EQ(CARDCheck(1), 0);
    EXPECT_EQ(CARDProbe(0), 0);
    // Starting at -1 shows that CARDProbeEx writes zeros to both outputs even when it finds no
    // card.
    int32_t mem = -1, sector = -1;
    EXPECT_EQ(CARDProbeEx(0, &mem, &sector), CARD_RESULT_NO_CARD);
    EXPECT_EQ(mem, 0);
    EXPECT_EQ(sector, 0);
    EXPECT_EQ(CARDProbeEx(1, &mem, &sector), 0);
    // The size is in megabits: 128 of them are 16 MiB, or 2048 sectors of 8192 bytes.
    EXPECT_EQ(mem, 128);
    EXPECT_EQ(sector, 8192);
    uint32_t sector_size = 0;
    EXPECT_EQ(CARDGetSectorSize(0, &sector_size), 0);  // no presence test for folders
    EXPECT_EQ(sector_size, 8192u);
    // The return value tells only that the mount was accepted; the missing card is reported
    // through the callback.
    EXPECT_EQ(CARDMountAsync(0, nullptr, nullptr, remember), 0);
    EXPECT_EQ(g_callback_result, CARD_RESULT_NO_CARD);
}

TEST_F(CardApi, DamagedSlotAReportsThroughMount) {
    auto bytes = card_test::make_gci("GQWE", "Z9", "save", 1);
    // 100 bytes hold the 64-byte header and just 36 of the 8192 data bytes that its one block
    // calls for.
    bytes.resize(100);
    card_test::write_bytes(slot_a / "Z9-GQWE-save.gci", bytes);
    LogCatcher log;
    CARDInit("GQWE", "Z9");
    EXPECT_TRUE(log.has("Failed to load GC Card Image"));
    EXPECT_EQ(CARDMountAsync(0, nullptr, nullptr, remember), 0);
    EXPECT_EQ(g_callback_chan, 0);
    EXPECT_EQ(g_callback_result, CARD_RESULT_IO_ERROR);
    EXPECT_EQ(fs::file_size(slot_a / "Z9-GQWE-save.gci"), 100u);  // nothing was formatted over it
}

TEST_F(CardApi, ChannelsOutsideZeroAndOneAreFatal) {
    CARDInit("GQWE", "Z9");
    // Made after CARDInit, so that the start-up lines do not count in the check for zero lines
    // below.
    LogCatcher log;
    for (int32_t chan : {2, -1}) {
        SCOPED_TRACE(chan);
        CardFileInfo info{};
        // CARDReadAsync has no channel parameter and takes it from this record.
        info.chan = chan;
        CardStatus st{};
        int32_t a = 0, b = 0;
        uint32_t size = 0;
        EXPECT_EQ(CARDCheck(chan), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDCreate(chan, "x", 8192, &info), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDOpen(chan, "x", &info), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDFastOpen(chan, 0, &info), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDDelete(chan, "x"), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDFreeBlocks(chan, &a, &b), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDGetSectorSize(chan, &size), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDGetStatus(chan, 0, &st), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDProbeEx(chan, &a, &b), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDProbe(chan), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDMount(chan, nullptr, nullptr), CARD_RESULT_FATAL);
        EXPECT_EQ(CARDGetMemSize(chan, nullptr), CARD_RESULT_FATAL);
        // The two asynchronous calls refuse a channel differently: CARDCheckAsync returns the
        // error and leaves the callback alone, so 99 stays, while CARDReadAsync both returns the
        // error and passes it to the callback.
        g_callback_result = 99;
        EXPECT_EQ(CARDCheckAsync(chan, remember), CARD_RESULT_FATAL);
        EXPECT_EQ(g_callback_result, 99);
        char byte = 0;
        EXPECT_EQ(CARDReadAsync(&info, &byte, 1, 0, remember), CARD_RESULT_FATAL);
        EXPECT_EQ(g_callback_chan, chan);
        EXPECT_EQ(g_callback_result, CARD_RESULT_FATAL);
    }
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(CARDGetMemSize(0, nullptr), 0);
    EXPECT_TRUE(log.has("CARDGetMemSize is stubbed."));
}

TEST_F(CardApi, BasePathAndThePortsPathQuery) {
    const std::string file = user + "/cards/readme.txt";
    fs::create_directories(user + "/cards");
    test_support::write_text_file(file, "x");
    // The last letter of the code, P, selects the EUR folder that the paths below expect.
    set_disc_game_code("GQWP");
    LogCatcher log;
    // The path names an existing file, so its last part is dropped and user/cards becomes the
    // base.
    CARDSetBasePath(file.c_str(), 5);
    EXPECT_TRUE(log.has("Path supplied a filename, discarding."));
    CARDInit("GQWP", "Z9");
    EXPECT_TRUE(fs::is_directory(fs::path(user) / "cards" / "EUR" / "Card A"));

    char buffer[512];
    const size_t n = platform_card_path("GQWP", 1, 0, buffer, sizeof buffer);
    // The returned size counts the terminator.
    EXPECT_EQ(n, std::strlen(buffer) + 1);
    EXPECT_EQ(fs::path(buffer), fs::path(user) / "cards" / "EUR" / "Card A");
    // Another kind than the backend in force: the default path under the user folder.
    ASSERT_GT(platform_card_path("GQWP", 2, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(fs::path(buffer), fs::path(user) / "MemoryCardB.EUR.raw");
    // An unknown kind and a game code of three letters both yield 0, meaning no path.
    EXPECT_EQ(platform_card_path("GQWP", 3, 0, buffer, sizeof buffer), 0u);
    EXPECT_EQ(platform_card_path("GQW", 2, 0, buffer, sizeof buffer), 0u);

    // Reload picks up a file put there behind the card's back.
    card_test::add_gci(fs::path(user) / "cards" / "EUR" / "Card A", "late", 1, "GQWP");
    EXPECT_TRUE(platform_card_reload(0));
    CardFileInfo info{};
    EXPECT_EQ(CARDOpen(0, "late", &info), 0);
}

TEST(CardPaths, RegionsAndDefaultPaths) {
    EXPECT_EQ(card_region("GQWE"), "USA");
    EXPECT_EQ(card_region("GQWJ"), "JAP");
    EXPECT_EQ(card_region("GQWP"), "EUR");
    EXPECT_EQ(card_region("GQW"), "");
    // The kinds are numbered differently here than in platform_card_path: 1 is a folder in both,
    // but the raw image is 0 here and 2 there. The last argument is the slot, 0 for A and 1 for B.
    EXPECT_EQ(card_default_path("/b", "GQWE", 1, 1), fs::path("/b/USA/Card B"));
    EXPECT_EQ(card_default_path("/b", "GQWE", 0, 0), fs::path("/b/MemoryCardA.USA.raw"));
    // Without a base folder or a region there is no default path; the result is empty rather than
    // relative.
    EXPECT_EQ(card_default_path("", "GQWE", 1, 0), fs::path());
    EXPECT_EQ(card_default_path("/b", "", 1, 0), fs::path());
}

}  // namespace

// The texture bank: members of the texture archives become converted TPLs, bad
// ones leave no record, releases keep what is still loading, and pictures of
// monsters added by mods share a cache that evicts the least recently used.
#include "port/core/src/game/draw/asset_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/gamedata/tpl.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint32_t kEventMember1 = 153664;

// A one-image TPL whose image is `width` texels wide, written at `at` in `file`.
void put_tpl(std::vector<uint8_t>& file, size_t at, uint16_t width) {
    uint8_t* t = file.data() + at;
    platform::store_be32(t, kTplMagic);
    platform::store_be32(t + 4, 1);
    platform::store_be32(t + 8, 12);
    platform::store_be32(t + 12, 20);
    platform::store_be16(t + 20, 8);
    platform::store_be16(t + 22, width);
    platform::store_be32(t + 28, 64);
}

const TplImage* image_of(const void* descriptor) {
    return descriptor != nullptr ? static_cast<const TplDescriptor*>(descriptor)->image : nullptr;
}

class AssetBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_test_memory();
        asset_bank_forget();
        saved_.assign(std::begin(monster_card_numbers), std::end(monster_card_numbers));
        monster_card_numbers[3] = 864;
        std::vector<uint8_t> events(2 * kEventMember1, 0);
        put_tpl(events, kEventMember1, 32);
        std::vector<uint8_t> pictures(5 * kPictureBytes, 0);
        put_tpl(pictures, 3 * kPictureBytes, 16);
        std::vector<uint8_t> minimaps(2 * kPictureBytes, 0);  // member 0 is no TPL
        ASSERT_TRUE(model_test_disc(dir_.file("disc.gcm"), {{"Texture/EVENT.MRG", events},
                                                            {"Texture/PICTURE.MRG", pictures},
                                                            {"Texture/MINIMAP.MRG", minimaps}}));
    }
    void TearDown() override {
        std::copy(saved_.begin(), saved_.end(), std::begin(monster_card_numbers));
        dvd_shutdown();
        dvd_close_disc();
        asset_bank_forget();
    }
    test_support::TempDir dir_;
    test_support::FakePortServices port_;
    std::vector<uint16_t> saved_;
};

TEST_F(AssetBankTest, MembersOfTheArchivesBecomeReadyTextures) {
    EXPECT_EQ(asset_load(3, 0, 24), 0);  // not an event picture
    ASSERT_EQ(asset_load(3, 0, 25), 1);
    EXPECT_EQ(asset_load(3, 0, 25), 0);  // already loading
    EXPECT_TRUE(asset_is_loading(asset_find(3, 0)));
    EXPECT_EQ(asset_get_ready(3, 0), nullptr);
    dvd_pump();
    ASSERT_NE(asset_get_ready(3, 0), nullptr);
    EXPECT_STREQ(asset_find(3, 0)->name, "Texture/EVENT.MRG");
    ASSERT_NE(image_of(asset_get_image(3, 0, 0)), nullptr);
    EXPECT_EQ(image_of(asset_get_image(3, 0, 0))->width, 32);
    EXPECT_EQ(asset_get_image(3, 0, 1), nullptr);

    // Card 885 is drawn with the picture of card 864 (monster 3).
    EXPECT_EQ(asset_picture_index(885), 3);
    EXPECT_EQ(asset_picture_index(888), -1);
    EXPECT_EQ(asset_picture_index(10000), 187);
    ASSERT_EQ(asset_load(1, 885, 885), 1);
    dvd_pump();
    EXPECT_EQ(image_of(asset_get_image(1, 885, 0))->width, 16);

    struct Refused {
        int32_t kind, sub, id;
    };
    for (const Refused& r : {Refused{0, 7, 0}, Refused{2, 0, 23}, Refused{4, 1, 0}, Refused{5, 0, 57},
                             Refused{6, 0, 10}, Refused{6, 10, 8}, Refused{7, 0, 0}, Refused{9, 0, 0},
                             Refused{0, 255, 0}}) {
        EXPECT_EQ(asset_load(r.kind, r.sub, r.id), 0) << r.kind << " " << r.sub << " " << r.id;
    }
}

TEST_F(AssetBankTest, ABadTplLeavesNoRecordAndReleasesKeepWhatIsLoading) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(asset_load(2, 0, 0), 1);
    dvd_pump();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[tpl] a loaded TPL has a bad header (4672 bytes)"),
              std::string::npos);
    EXPECT_EQ(asset_find(2, 0), nullptr);

    ASSERT_EQ(asset_load(3, 0, 25), 1);
    dvd_pump();
    ASSERT_EQ(asset_load(3, 1, 25), 1);  // still loading
    EXPECT_EQ(asset_release(-1, 255), 1);
    EXPECT_EQ(asset_find(3, 0), nullptr);
    EXPECT_NE(asset_find(3, 1), nullptr);
    dvd_pump();
    EXPECT_NE(asset_get_ready(3, 1), nullptr);
    EXPECT_EQ(asset_release(3, 1), 1);
    EXPECT_EQ(asset_release(3, 1), 0);
}

TEST_F(AssetBankTest, PicturesOfAddedMonstersShareACache) {
    std::vector<uint8_t> donor(kPictureBytes, 0);
    put_tpl(donor, 0, 8);
    alignas(16) static uint8_t arena[96];
    TplPalette* t = tpl_convert(donor.data(), donor.size(), 0, arena, sizeof(arena));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(asset_register(1, 0, "donor", t), 1);
    port_.services.donor_picture = [](int32_t) { return 0; };
    port_.services.added_monster = [](int32_t m) { return m >= 250; };
    for (int32_t m = 300; m < 365; ++m) ASSERT_NE(asset_get(1, m, 0), nullptr) << m;
    int32_t loads = 0, live = 0;
    asset_cache_stats(&loads, &live);
    EXPECT_EQ(loads, 65);
    EXPECT_EQ(live, 64);
    EXPECT_EQ(asset_find(1, 300), nullptr);  // the least recently used one went
    EXPECT_NE(asset_find(1, 301), nullptr);
    // A use makes an entry recent: the next eviction takes 302, not 301.
    asset_get(1, 301, 0);
    ASSERT_NE(asset_get(1, 400, 0), nullptr);
    EXPECT_NE(asset_find(1, 301), nullptr);
    EXPECT_EQ(asset_find(1, 302), nullptr);
    EXPECT_EQ(asset_get(1, 255, 0), nullptr);  // 255 is never a sub
    EXPECT_EQ(asset_get(1, 100, 0), nullptr);  // a retail monster without a picture loaded
}

TEST_F(AssetBankTest, PreloadedPicturesRegisterOnlyWhatTheFileHolds) {
    // The file holds five pictures, fewer than the 177 and the blank one the preload expects.
    std::vector<uint8_t> buffer(5 * kPictureBytes);
    ASSERT_EQ(asset_preload_pictures(0, buffer.data()), 1);
    EXPECT_EQ(asset_preload_pictures(1, buffer.data()), 0);
    dvd_pump();
    ASSERT_NE(asset_get_ready(1, 3), nullptr);
    EXPECT_EQ(image_of(asset_get_image(1, 3, 0))->width, 16);
    EXPECT_EQ(asset_find(1, 0), nullptr);    // not a TPL
    EXPECT_EQ(asset_find(1, 177), nullptr);  // the blank picture lies past the end
}

TEST_F(AssetBankTest, APreloadOfALongerPictureFileStopsAtTheTablesEnd) {
    // A mod's PICTURE.MRG longer than the table of 188 pictures: the caller's room
    // holds the table only, and the bytes past it stay as they were.
    constexpr size_t kTableBytes = 188 * size_t{kPictureBytes}, kGuard = 4096;
    std::vector<uint8_t> pictures(kTableBytes + 3 * kPictureBytes, 0x11);
    ASSERT_TRUE(model_test_disc(dir_.file("long.gcm"), {{"Texture/PICTURE.MRG", pictures}}));
    std::vector<uint8_t> buffer(kTableBytes + kGuard, 0xCD);
    ASSERT_EQ(asset_preload_pictures(0, buffer.data()), 1);
    dvd_pump();
    EXPECT_EQ(buffer[kTableBytes - 1], 0x11);
    EXPECT_TRUE(std::all_of(buffer.begin() + kTableBytes, buffer.end(), [](uint8_t b) { return b == 0xCD; }));
}

TEST_F(AssetBankTest, AnAddedMonsterWithItsOwnPictureIsConvertedFromItsFile) {
    port_.services.own_picture = [](int32_t m) -> const char* {
        return m == 400 ? "Texture/NEWMON/00/400.tpl" : nullptr;
    };
    port_.services.read_own_picture = [](int32_t, uint8_t* buffer, uint32_t size) {
        std::vector<uint8_t> file(kPictureBytes, 0);
        put_tpl(file, 0, 24);
        std::copy(file.begin(), file.begin() + size, buffer);
        return static_cast<int32_t>(size);
    };
    port_.services.added_monster = [](int32_t m) { return m == 400; };
    ASSERT_NE(image_of(asset_get(1, 400, 0)), nullptr);
    EXPECT_EQ(image_of(asset_get(1, 400, 0))->width, 24);
    int32_t loads = 0, live = 0;
    asset_cache_stats(&loads, &live);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(live, 1);
}

TEST(GameMemset, FillsAndLeavesZeroLengthsAlone) {
    uint8_t b[4] = {1, 2, 3, 4};
    game_memset(b, 9, 0);
    EXPECT_EQ(b[0], 1);
    game_memset(b, 9, 3);
    EXPECT_EQ(b[2], 9);
    EXPECT_EQ(b[3], 4);
}

}  // namespace

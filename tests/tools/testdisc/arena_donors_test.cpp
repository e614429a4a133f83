// The scene archives of the arenas that mods' new arenas copy, as the game's own
// walk of a scene archive lays them out: arena 1's pieces 0 and 1 hold a model
// and its piece 12 is empty, arena 2's piece 0 holds one, arena 19's archive is
// empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "port/core/src/gamedata/scene_archive.h"
#include "tools/testdisc/arena_donors.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr int kPieces = 20;

const std::vector<uint8_t>* disc_file(const platform::dvd::disc_image::GcmContent& content, const char* path) {
    const auto it = std::find_if(content.files.begin(), content.files.end(),
                                 [&](const platform::dvd::disc_image::GcmFile& f) { return f.path == path; });
    return it == content.files.end() ? nullptr : &it->data;
}

TEST(ArenaDonors, TheGamesWalkOfArenaOneGivesTheOffsetsItWasBuiltWith) {
    uint32_t built[kPieces + 1];
    const std::vector<uint8_t> archive = testdisc::build_battle01(built);
    uint32_t walked[kPieces + 1];
    char message[160] = "";
    ASSERT_EQ(scene_archive_offsets(archive.data(), archive.size(), kPieces, walked, message, sizeof message), 1)
        << message;
    for (int i = 0; i <= kPieces; ++i) EXPECT_EQ(walked[i], built[i]) << "offset " << i;
    EXPECT_LT(walked[0], walked[1]);
    EXPECT_LT(walked[1], walked[2]);
    EXPECT_EQ(walked[12], walked[13]);
    EXPECT_EQ(walked[kPieces], archive.size());
}

TEST(ArenaDonors, TheDiscHoldsArenaTwosPieceAndArenaNineteensEmptyArchive) {
    const platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content({});
    const std::vector<uint8_t>* battle02 = disc_file(content, "Model/BATTLE02.MRG");
    ASSERT_NE(battle02, nullptr);
    uint32_t walked[kPieces + 1];
    char message[160] = "";
    ASSERT_EQ(scene_archive_offsets(battle02->data(), battle02->size(), kPieces, walked, message, sizeof message), 1)
        << message;
    EXPECT_EQ(walked[1] - walked[0], (testdisc::build_bare_scenery_piece().size() + 31) / 32 * 32);
    const std::vector<uint8_t>* battle19 = disc_file(content, "Model/BATTLE19.MRG");
    ASSERT_NE(battle19, nullptr);
    EXPECT_TRUE(battle19->empty());
}

}  // namespace

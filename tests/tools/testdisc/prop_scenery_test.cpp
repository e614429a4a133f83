// Arena 6's scenery on the test disc, read the way the game and the props plan
// read it: the walk leaves pieces 4 to 19 free, the castle's five parts stand
// alone, and the tree ring's display lists fit 47 copies in a place's 8 MB.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/gamedata/scene_archive.h"
#include "port/src/gamedata/prop_archive.h"
#include "port/src/mods/props.h"
#include "tools/testdisc/prop_scenery.h"

namespace {

TEST(PropScenery, TheWalkFindsFourPiecesAndSixteenFreePlacements) {
    uint32_t built[21];
    const std::vector<uint8_t> file = testdisc::build_battle06(built);
    uint32_t walked[21];
    char message[160] = {};
    ASSERT_EQ(scene_archive_offsets(file.data(), file.size(), 20, walked, message, sizeof message), 1) << message;
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(walked[i], built[i]) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(walked[i] == walked[i + 1], i >= testdisc::kPropArenaFirstFree) << i;
    EXPECT_EQ(walked[20], file.size());
}

TEST(PropScenery, TheCastlesPartsStandAloneAndTheRingFills47CopiesOfTheBudget) {
    const std::vector<uint8_t> castle = testdisc::build_castle_piece();
    PropAssetInfo info{};
    char message[200] = {};
    ASSERT_EQ(prop_asset_inspect(castle.data(), castle.size(), &info, message, sizeof message), 1) << message;
    EXPECT_EQ(info.meshes, testdisc::kCastleParts);
    for (int part = 0; part <= testdisc::kCastleParts; ++part) {
        uint32_t bytes = 0;
        EXPECT_EQ(prop_part_check(castle.data(), castle.size(), part, &bytes, message, sizeof message),
                  part < testdisc::kCastleParts ? 1 : 0)
            << part << ": " << message;
    }
    // The budget group's castle cannot fit in the 64 KiB the self test leaves over the disc's scenery.
    EXPECT_GT(castle.size(), 0x10000u);

    const std::vector<uint8_t> ring = testdisc::build_tree_ring_piece();
    ASSERT_EQ(prop_asset_inspect(ring.data(), ring.size(), &info, message, sizeof message), 1) << message;
    EXPECT_LE(47 * uint64_t{info.display_list_bytes}, kPropDisplayListBytesPerPlace);
    EXPECT_GT(48 * uint64_t{info.display_list_bytes}, kPropDisplayListBytesPerPlace);
}

}  // namespace

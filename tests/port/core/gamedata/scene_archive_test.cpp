// Scene archives laid out by their members' size words: the walk over bytes,
// its refusals, and the game's tables read off the test disc.
#include "port/core/src/gamedata/scene_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/stage_ground.h"
#include "tools/testdisc/test_disc.h"

namespace {

// count members of the given sizes (size words as written), each padded to 32 bytes.
std::vector<uint8_t> members(const std::vector<uint32_t>& sizes) {
    std::vector<uint8_t> out;
    for (uint32_t size : sizes) {
        const size_t at = out.size();
        out.resize(at + (size + 31) / 32 * 32);
        platform::store_be32(out.data() + at, size);
    }
    return out;
}

TEST(SceneArchive, MembersAreCutByTheirSizeWords) {
    std::vector<uint32_t> sizes(20, 64);
    sizes[3] = 100;  // padded to 128
    const std::vector<uint8_t> file = members(sizes);
    uint32_t t[21] = {};
    char message[160] = {};
    ASSERT_EQ(scene_archive_offsets(file.data(), file.size(), 20, t, message, sizeof message), 1) << message;
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[3], 192u);
    EXPECT_EQ(t[4], 320u);
    EXPECT_EQ(t[20], file.size());

    // Bytes after the last member are not part of it.
    std::vector<uint8_t> longer = file;
    longer.resize(file.size() + 64);
    ASSERT_EQ(scene_archive_offsets(longer.data(), longer.size(), 20, t, message, sizeof message), 1);
    EXPECT_EQ(t[20], file.size());
}

TEST(SceneArchive, EmptyMembersAreZeroUnitsWithEmptyRanges) {
    // Members 0 and 1 empty, 2 an archive, 3 to 5 empty, 6 to 18 archives, 19 empty.
    std::vector<uint32_t> sizes(20, 64);
    for (const int empty : {0, 1, 3, 4, 5, 19}) sizes[empty] = 0;
    std::vector<uint8_t> file;
    for (uint32_t size : sizes) {
        const size_t at = file.size();
        file.resize(at + (size == 0 ? 32 : 64));
        platform::store_be32(file.data() + at, size);
    }
    uint32_t t[21] = {};
    char message[160] = {};
    ASSERT_EQ(scene_archive_offsets(file.data(), file.size(), 20, t, message, sizeof message), 1) << message;
    EXPECT_EQ(t[0], 64u);
    EXPECT_EQ(t[1], 64u);
    EXPECT_EQ(t[2], 64u);
    // The zero units after member 2 trail it; member 6 starts past them.
    EXPECT_EQ(t[3], 224u);
    EXPECT_EQ(t[5], 224u);
    EXPECT_EQ(t[6], 224u);
    EXPECT_EQ(t[7], 288u);
    EXPECT_EQ(t[19], file.size());
    EXPECT_EQ(t[20], file.size());

    // The zero unit itself must be there.
    file.resize(file.size() - 32);
    EXPECT_EQ(scene_archive_offsets(file.data(), file.size(), 20, t, message, sizeof message), 0);
    EXPECT_STREQ(message, "the archive holds 19 members of the 20 the game addresses");
}

TEST(SceneArchive, AnEmptyFileHasOnlyEmptyMembers) {
    uint32_t t[21];
    std::fill(std::begin(t), std::end(t), 7u);
    char message[160] = {};
    EXPECT_EQ(scene_archive_offsets(nullptr, 0, 20, t, message, sizeof message), 1);
    for (uint32_t offset : t) EXPECT_EQ(offset, 0u);
    // One byte is no archive: the first member has no header.
    const uint8_t one = 0;
    EXPECT_EQ(scene_archive_offsets(&one, 1, 20, t, message, sizeof message), 0);
}

TEST(SceneArchive, DamagedArchivesAreRefusedWithASentence) {
    std::vector<uint8_t> past = members(std::vector<uint32_t>(20, 64));
    past.resize(past.size() - 8);
    std::vector<uint32_t> tiny_sizes(20, 64);
    tiny_sizes[2] = 16;
    const std::vector<uint8_t> tiny = members(tiny_sizes);
    const std::vector<uint8_t> short_file = members(std::vector<uint32_t>(19, 64));
    struct Case {
        const char* what;
        const std::vector<uint8_t>& bytes;
        const char* text;
    } cases[] = {
        {"runs past", past, "member 19: archive says 64 bytes but only 56 were read"},
        {"no header", tiny, "member 2 at 0x80 is not an SBL archive (its size word is 0x10, below the 0x20-byte header)"},
        {"too few", short_file, "the archive holds 19 members of the 20 the game addresses"},
    };
    for (const Case& c : cases) {
        uint32_t t[21] = {};
        char message[160] = {};
        EXPECT_EQ(scene_archive_offsets(c.bytes.data(), c.bytes.size(), 20, t, message, sizeof message), 0) << c.what;
        EXPECT_STREQ(message, c.text) << c.what;
    }
}

TEST(SceneArchive, TheTestDiscsStageSceneryIsLaidOutAtStart) {
    std::string error;
    test_support::TempDir dir;
    const std::string path = dir.file("disc.gcm");
    ASSERT_TRUE(testdisc::write_test_disc(path, error)) << error;
    ASSERT_TRUE(dvd_open_disc(path.c_str()));

    scene_tables_read_disc();
    uint32_t local00[21];
    const std::vector<uint8_t> whole = testdisc::build_stage_scenery(local00);
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(g_stage_scene_offsets[0][i], local00[i]) << i;
    EXPECT_EQ(g_stage_scene_offsets[0][20], whole.size());
    // The other retail stages have stage 0's scenery; the unused stage 23 none.
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(g_stage_scene_offsets[1][i], local00[i]) << i;
    EXPECT_EQ(g_stage_scene_offsets[23][20], 0u);
    // Stage 3: the ground (piece 5) and props (pieces 0 and 19) between empty pieces.
    uint32_t local03[21];
    testdisc::build_local03(local03);
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(g_stage_scene_offsets[3][i], local03[i]) << i;
    EXPECT_EQ(g_stage_scene_offsets[3][0], 0u);
    EXPECT_LT(g_stage_scene_offsets[3][5], g_stage_scene_offsets[3][6]);
    EXPECT_EQ(g_stage_scene_offsets[3][18], g_stage_scene_offsets[3][19]);
    EXPECT_LT(g_stage_scene_offsets[3][19], g_stage_scene_offsets[3][20]);
    EXPECT_EQ(g_stage_scene_offsets[27][20], 0u);  // an empty file on the disc
    EXPECT_EQ(evt_scene_mrg_offsets[24], 0u);

    std::memset(g_stage_scene_offsets, 0, sizeof g_stage_scene_offsets);
    dvd_close_disc();
}

}  // namespace

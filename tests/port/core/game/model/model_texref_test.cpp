// The model loader fills an archive's texture references from the disc's
// scenery before translating it, and loads the model even when one cannot be filled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"

namespace {

// A model whose one texture is a slot filled from `source`, image 0.
std::vector<uint8_t> referencing(const std::string& source) {
    // The slot is attached as the mesh's texture before the reference names it, so once the loader
    // fills the slot, the model draws with the filled pixels.
    testdisc::ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    // 8 x 8 texels in format 14, which is CMPR at half a byte per texel, so the slot holds 32
    // bytes.
    const uint32_t slot = b.image(8, 8, 14);
    b.texture(b.mesh(root), slot);
    b.model_set(root);
    b.texture_refs({{slot, source, 0}});
    return b.finish();
}

// Loads two archives that differ only in the piece their reference asks for: piece 0 is on the
// disc, piece 7 is not. Both loads must return 0, and the captured output and the pixel bytes tell
// them apart.
TEST(ModelTexRefs, TheLoaderFillsReferencesBeforeTranslating) {
    model_test_memory();
    model_layer_forget();
    test_support::TempDir dir;
    ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"),
                                {{"Model/LOCAL00.MRG", testdisc::build_local00(g_stage_scene_offsets[0])}}));
    scenery_cache_clear();
    std::vector<uint8_t> good = referencing("local:0:0");
    std::vector<uint8_t> bad = referencing("local:0:7");
    // Marks the open list as it stood before the loads, so that archive_close_newer can later drop
    // what they added.
    SblArchive* before = archive_open_list();
    ModelArchive archive{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(model_archive_parse(&archive, good.data(), static_cast<uint32_t>(good.size())), 0);
    EXPECT_EQ(model_archive_parse(&archive, bad.data(), static_cast<uint32_t>(bad.size())), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    model_layer_forget();
    archive_close_newer(before);
    scenery_cache_clear();
    // This table is global, so it is zeroed for the tests that run after this one.
    std::memset(g_stage_scene_offsets, 0, sizeof g_stage_scene_offsets);
    dvd_shutdown();

    // One label serves both messages, because "local:0:0" and "local:0:7" are equally long and the
    // two archives therefore have the same size.
    const std::string label = "[texref] scene archive of " + std::to_string(good.size()) + " bytes: ";
    EXPECT_NE(out.find(label + "texture 0 filled from image 0 of local:0:0 (8 x 8 CMPR, 32 bytes)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(label + "texture reference 0: \"local:0:7\": piece 7 of Model/LOCAL00.MRG is empty on the disc "
                               "(the slots keep the archive's own pixels)\n"),
              std::string::npos)
        << out;
    char message[300] = {};
    TexImageInfo info{};
    ASSERT_EQ(texarc_image_info(good.data(), good.size(), 0, &info, message, sizeof message), 1) << message;
    // The pixel offset is counted from behind the archive's 32-byte header. The bytes are read
    // from `good` itself, which shows that the loader fills the archive in place.
    for (uint32_t i = 0; i < info.pixel_bytes; ++i) ASSERT_EQ(good[32 + info.pixel_offset + i], 0x5A) << i;
    // The offset found in `good` holds for `bad` too, since their layouts match. Zero means the
    // slot kept its own pixels.
    EXPECT_EQ(bad[32 + info.pixel_offset], 0);
}

}  // namespace

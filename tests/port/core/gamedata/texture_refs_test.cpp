// Texture references: the table's checks, filling a slot from an image of a
// scenery piece on the test disc, the source checks and the piece cache.
#include "port/core/src/gamedata/texture_refs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/test_disc.h"

namespace {

using testdisc::ModelArchiveBuilder;

constexpr uint32_t kCmpr = 14;
constexpr uint32_t kRgb5a3 = 5;

// The test disc open, with stage 0's scene offsets describing its LOCAL00.MRG.
class TexRefs : public ::testing::Test {
protected:
    // The order matters: the disc is opened first, the offsets of its stage 0 archive are written
    // into the live table, and only then is the snapshot taken, so that it holds them. The cache
    // is emptied last, so pieces come from this disc.
    void SetUp() override {
        std::string error;
        const std::string path = dir_.file("disc.gcm");
        ASSERT_TRUE(testdisc::write_test_disc(path, error)) << error;
        ASSERT_TRUE(dvd_open_disc(path.c_str()));
        testdisc::build_local00(g_stage_scene_offsets[0]);
        scene_retail_offsets_keep();
        scenery_cache_clear();
    }
    // Zeroes the live table and takes the snapshot again, which replaces the one describing the
    // test disc. Without the second step later tests could still resolve stage 0 against a disc
    // that is closed.
    void TearDown() override {
        scenery_cache_clear();
        std::memset(g_stage_scene_offsets, 0, sizeof g_stage_scene_offsets);
        scene_retail_offsets_keep();
        dvd_close_disc();
    }

    test_support::TempDir dir_;
};

// Builds the smallest archive with a slot to fill: one joint, one mesh and one texture whose image
// is the slot. The defaults match image 0 of local:0:0, so a test changes just the property it
// wants refused.
std::vector<uint8_t> slot_archive(const std::vector<ModelArchiveBuilder::Ref>& refs_for_slot0,
                                  uint16_t w = 8, uint16_t h = 8, uint32_t format = kCmpr, uint32_t mipmap = 0,
                                  float max_lod = 0) {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    const uint32_t slot = b.image(w, h, format, mipmap, max_lod, 0);
    b.texture(b.mesh(root), slot);
    b.model_set(root);
    std::vector<ModelArchiveBuilder::Ref> refs = refs_for_slot0;
    // The slot's offset is known only once the image is added, so the 0 that callers write as the
    // first member is replaced here. Each reference in the list gets the same slot.
    for (auto& r : refs) r.slot = slot;
    b.texture_refs(refs);
    return b.finish();
}

// The two calls report differently: texref_fill gives the number of slots filled, 0 here, or -1
// when refused, while texref_check gives 1 for good and 0 for refused. An archive with no table is
// good, with a count of 0.
TEST_F(TexRefs, AnArchiveWithoutATableFillsNothingAndChecksAsGood) {
    std::vector<uint8_t> model = testdisc::build_prop_model();
    char message[300] = {};
    EXPECT_EQ(texref_fill(model.data(), model.size(), nullptr, message, sizeof message), 0);
    // Starts at a value no table can have, so the 0 expected below must have been written by the
    // call.
    uint32_t count = 99;
    EXPECT_EQ(texref_check(model.data(), model.size(), &count, message, sizeof message), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(TexRefs, ASlotIsFilledWithTheSourceImagesPixels) {
    std::vector<uint8_t> a = slot_archive({{0, "local:0:0", 0}});
    char message[300] = {};
    testing::internal::CaptureStdout();
    // The label "prop" appears in the printed line; other tests pass null for it.
    ASSERT_EQ(texref_fill(a.data(), a.size(), "prop", message, sizeof message), 1) << message;
    const std::string out = testing::internal::GetCapturedStdout();
    // 8 x 8 texels at 4 bits each make the 32 bytes named here.
    EXPECT_EQ(out, "[texref] prop: texture 0 filled from image 0 of local:0:0 (8 x 8 CMPR, 32 bytes)\n");
    TexImageInfo info{};
    ASSERT_EQ(texarc_image_info(a.data(), a.size(), 0, &info, message, sizeof message), 1) << message;
    // The pixel offset counts from the end of the archive's 32-byte header, hence the 32 added to
    // index the whole file. 0x5A is the byte the source image is filled with.
    for (uint32_t i = 0; i < info.pixel_bytes; ++i) ASSERT_EQ(a[32 + info.pixel_offset + i], 0x5A) << i;
    EXPECT_EQ(a[32 + info.pixel_offset + info.pixel_bytes], 0) << "nothing past the slot";

    // A 47-character source is accepted (and here resolves); 48 are not ended.
    const std::string s47 = "local:" + std::string(39, '0') + ":0";
    // "local:" is 6 characters, the zeros 39 and ":0" 2, together 47. Leading zeros do not change
    // the number, so the text still names stage 0, piece 0.
    ASSERT_EQ(s47.size(), 47u);
    std::vector<uint8_t> long_ok = slot_archive({{0, s47, 0}});
    uint32_t count = 0;
    EXPECT_EQ(texref_check(long_ok.data(), long_ok.size(), &count, message, sizeof message), 1) << message;
    EXPECT_EQ(count, 1u);
    // One zero more makes 48 characters, which leaves no room for the terminator in the source
    // field.
    std::vector<uint8_t> too_long = slot_archive({{0, "local:" + std::string(40, '0') + ":0", 0}});
    EXPECT_EQ(texref_check(too_long.data(), too_long.size(), &count, message, sizeof message), 0);
    EXPECT_STREQ(message, "texture reference 0: its source text is not ended within 47 characters");
}

// Each archive here is damaged in one way and has to be refused by both calls. The expected text
// is searched for within the message, so a case may give only the part that identifies its error.
TEST_F(TexRefs, TheTableAndItsSlotsAreChecked) {
    struct Case {
        const char* name;
        std::vector<uint8_t> archive;
        const char* expected;
    };
    std::vector<Case> cases;
    // 0 and 65 lie just outside the allowed 1 to 64. Only the count is written, with no references
    // behind it, so the count has to be checked before an entry is looked at.
    for (uint32_t count : {0u, 65u}) {
        ModelArchiveBuilder b;
        const uint32_t root = b.joint();
        b.mesh(root);
        b.model_set(root);
        b.texture_refs_count(count);
        cases.push_back({"count", b.finish(),
                         count == 0 ? "the texture_refs table names 0 reference(s); 1 to 64 are allowed"
                                    : "the texture_refs table names 65 reference(s); 1 to 64 are allowed"});
    }
    // The fourth member sets the entry's reserved word; the other tests leave it out and so get 0.
    cases.push_back({"reserved", slot_archive({{0, "local:0:0", 0, 7}}),
                     "texture reference 0: the reserved word is not 0"});
    cases.push_back({"palette slot", slot_archive({{0, "local:0:0", 0}}, 8, 8, 9),
                     "texture reference 0 (local:0:0): the slot is in the palette format C8; palette formats are "
                     "refused (their colours are a separate object, the TObj's TLUT description, which a reference "
                     "does not carry)"});
    cases.push_back({"no such format", slot_archive({{0, "local:0:0", 0}}, 8, 8, 7),
                     "declares 8 x 8 in format 7, which the hardware does not have"});
    // 10 is still accepted, as ImageNumbersAndImageDescriptions shows, so 10.5 lies just past the
    // limit.
    cases.push_back({"maxLOD 10.5", slot_archive({{0, "local:0:0", 0}}, 8, 8, kCmpr, 1, 10.5f),
                     "has a maxLOD of 10.5"});
    cases.push_back({"source not text", slot_archive({{0, "local:\x01:0", 0}}),
                     "texture reference 0: its source is not a text"});
    {
        // A slot whose pixel area holds a relocated word.
        ModelArchiveBuilder b;
        const uint32_t root = b.joint();
        const uint32_t slot = b.image(8, 8, kCmpr);
        b.texture(b.mesh(root), slot);
        b.model_set(root);
        // The first word of an image description is the big-endian offset of its pixels. It is put
        // together by hand because the builder returns only the description's own offset.
        const uint32_t pixels = b.w.data()[slot] << 24 | b.w.data()[slot + 1] << 16 | b.w.data()[slot + 2] << 8 |
                                b.w.data()[slot + 3];
        // The area is 32 bytes long, so a pointer at byte 8 lies inside it. Filling the slot would
        // overwrite a word that relocation also changes.
        b.w.pointer(pixels + 8, root);
        b.texture_refs({{slot, "local:0:0", 0}});
        // Only the start of the message is expected, as the address after "0x" depends on the
        // builder's layout.
        cases.push_back({"pointer in slot", b.finish(),
                         "texture reference 0 (local:0:0): the slot's pixel area (0x"});
    }
    {
        // Two slots whose pixel areas overlap by one byte.
        ModelArchiveBuilder b;
        const uint32_t root = b.joint();
        const uint32_t first = b.image(8, 8, kCmpr);
        // The second description is written by hand so that its pixel pointer can be chosen:
        // pointer at 0, width at 4, height at 6 and format at 8.
        const uint32_t second = b.w.reserve(24);
        const uint32_t pixels = b.w.data()[first] << 24 | b.w.data()[first + 1] << 16 |
                                b.w.data()[first + 2] << 8 | b.w.data()[first + 3];
        b.w.u16(second + 4, 8);
        b.w.u16(second + 6, 8);
        b.w.u32(second + 8, kCmpr);
        // The first slot covers bytes 0 to 31 from its start, so a start at byte 31 shares exactly
        // the last one. At 32 the two would only touch.
        b.w.pointer(second, pixels + 31);
        b.texture(b.mesh(root), first);
        b.model_set(root);
        b.texture_refs({{first, "local:0:0", 0}, {second, "local:0:0", 0}});
        cases.push_back({"overlap", b.finish(), "texture references 0 and 1 fill the same pixels"});
    }
    for (Case& c : cases) {
        char message[400] = {};
        uint32_t count = 99;
        EXPECT_EQ(texref_check(c.archive.data(), c.archive.size(), &count, message, sizeof message), 0) << c.name;
        EXPECT_NE(std::string(message).find(c.expected), std::string::npos) << c.name << ": " << message;
        // A refused table reports 0 references, not the number found before the error.
        EXPECT_EQ(count, 0u) << c.name;
        EXPECT_EQ(texref_fill(c.archive.data(), c.archive.size(), nullptr, message, sizeof message), -1) << c.name;
    }
}

// The source piece has two images: 0 is 8 x 8 CMPR and 1 is 4 x 4 RGB5A3. The first three cases
// differ from them in image number, mipmaps and format; the last four fail on the source text,
// where the resolver's own message follows the reference number. The count pointer is null, which
// the check accepts.
TEST_F(TexRefs, EachReferenceMustMatchItsSourceImage) {
    struct Case {
        std::vector<uint8_t> archive;
        const char* expected;
    };
    const Case cases[] = {
        {slot_archive({{0, "local:0:0", 5}}),
         "texture reference 0: local:0:0: it has 2 image(s), numbered 0 to 1; there is no image 5"},
        {slot_archive({{0, "local:0:0", 0}}, 8, 8, kCmpr, 1, 0),
         "texture reference 0: the slot declares 8 x 8 CMPR with mipmaps, but image 0 of local:0:0 is 8 x 8 CMPR"},
        {slot_archive({{0, "local:0:0", 1}}, 4, 4, kCmpr),
         "texture reference 0: the slot declares 4 x 4 CMPR, but image 1 of local:0:0 is 4 x 4 RGB5A3"},
        {slot_archive({{0, "local:0:1", 0}}), "texture reference 0: \"local:0:1\": piece 1 of Model/LOCAL00.MRG is "
                                               "empty on the disc"},
        {slot_archive({{0, "local:27:0", 0}}), "texture reference 0: \"local:27:0\": the stage is 0 to 26 and the "
                                                "piece 0 to 19"},
        {slot_archive({{0, "battle:1:x", 0}}), "texture reference 0: \"battle:1:x\": a reference is "
                                                "battle:<arena>:<piece>, both numbers decimal"},
        {slot_archive({{0, "scene:3", 0}}), "texture reference 0: the source \"scene:3\" is not a reference to a "
                                             "scenery piece (local:<stage>:<piece> or battle:<arena>:<piece>)"},
    };
    for (const Case& c : cases) {
        char message[400] = {};
        std::vector<uint8_t> a = c.archive;
        EXPECT_EQ(texref_check(a.data(), a.size(), nullptr, message, sizeof message), 0);
        EXPECT_STREQ(message, c.expected);
    }
}

TEST_F(TexRefs, ImageNumbersAndImageDescriptions) {
    std::vector<uint8_t> model = testdisc::build_prop_model();
    EXPECT_EQ(texarc_image_count(model.data(), model.size()), 2);
    char message[300] = {};
    TexImageInfo info{};
    ASSERT_EQ(texarc_image_info(model.data(), model.size(), 1, &info, message, sizeof message), 1) << message;
    // Image 1 is 4 x 4 with 2 bytes a texel, which gives the 32 bytes expected below.
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.format, kRgb5a3);
    EXPECT_EQ(info.pixel_bytes, 32u);

    // A joint that is its own child is a loop, not an endless walk.
    ModelArchiveBuilder loop;
    const uint32_t j = loop.joint();
    loop.add_child(j, j);
    loop.model_set(j);
    std::vector<uint8_t> looped = loop.finish();
    EXPECT_EQ(texarc_image_count(looped.data(), looped.size()), -1);
    EXPECT_EQ(texarc_image_info(looped.data(), looped.size(), 0, &info, message, sizeof message), 0);
    EXPECT_STREQ(message, "its joint tree is damaged (too deep or a loop)");
    // 16 bytes are fewer than the archive header needs, so the count fails with -1 as it does for
    // a damaged tree.
    EXPECT_EQ(texarc_image_count(model.data(), 16), -1);

    // maxLOD 10 counts eleven levels: down to 1 x 1 from 1024 x 1024.
    for (float lod : {9.0f, 10.0f}) {
        // The level count is maxLOD + 1. With 9 there are ten levels, ending at 2 x 2 since 1024
        // >> 9 is 2; with 10 there are eleven, ending at 1 x 1.
        ModelArchiveBuilder big;
        const uint32_t r = big.joint();
        big.texture(big.mesh(r), big.image(1024, 1024, 1, 1, lod));
        big.model_set(r);
        std::vector<uint8_t> a = big.finish();
        ASSERT_EQ(texarc_image_info(a.data(), a.size(), 0, &info, message, sizeof message), 1) << message;
        EXPECT_EQ(info.pixel_bytes, GXComputeTexDataSize(1024, 1024, 1, 1, uint8_t(lod + 1)));
    }
    // The 1 x 1 level still takes a whole 32-byte tile, so the eleventh level must add 32 bytes.
    EXPECT_EQ(GXComputeTexDataSize(1024, 1024, 1, 1, 11) - GXComputeTexDataSize(1024, 1024, 1, 1, 10), 32u);
}

TEST_F(TexRefs, TheSeventhPieceEvictsTheFirst) {
    char message[kSceneryMessageBytes] = {};
    std::vector<std::string> sources;
    // Seven spellings of the same piece, from "local:0:0" to "local:0000000:0". The cache goes by
    // the text, so each takes an entry of its own although the test disc needs only one piece.
    for (int zeros = 1; zeros <= 7; ++zeros) sources.push_back("local:" + std::string(zeros, '0') + ":0");
    for (const std::string& s : sources) ASSERT_NE(scenery_piece_read(s.c_str(), message), nullptr) << message;
    // With the disc gone, only what the cache still holds can be had.
    dvd_close_disc();
    // Six entries fit: the seventh read pushed out the oldest, sources[0], while sources[1] and
    // sources[6] are still there. The failed read shows that the missing piece is looked for on
    // the disc again.
    EXPECT_NE(scenery_piece_read(sources[6].c_str(), message), nullptr);
    EXPECT_NE(scenery_piece_read(sources[1].c_str(), message), nullptr);
    EXPECT_EQ(scenery_piece_read(sources[0].c_str(), message), nullptr);
    EXPECT_STREQ(message, "cannot open Model/LOCAL00.MRG on the disc for \"local:0:0\"");
}

}  // namespace

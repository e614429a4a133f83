// The asset catalogue: finding records by path, their ranges, the kinds of
// loose disc files, and the checks of replacement model archives and TPLs.
#include "port/src/gamedata/asset_catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/scene_archive.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/tpl.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/test_disc.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_tables.h"

namespace {

// Case, backslashes and a trailing slash make no difference to the lookup, but the entry found
// keeps its own spelling of the path. A path made only of separators has no name left in it, and
// finds nothing, as a null path does.
TEST(AssetCatalog, RecordsAreFoundByAnyFormOfTheirPath) {
    EXPECT_EQ(asset_catalog_count(), 90u);
    const AssetCatalogEntry* arena3 = asset_catalog_find("model\\battle03.mrg/");
    ASSERT_NE(arena3, nullptr);
    EXPECT_STREQ(arena3->path, "Model/BATTLE03.MRG");
    EXPECT_EQ(arena3->kind, kAssetModelArchive);
    EXPECT_EQ(asset_catalog_find("//"), nullptr);
    EXPECT_EQ(asset_catalog_find(nullptr), nullptr);
    EXPECT_EQ(asset_catalog_find("Model/BATTLE50.MRG"), nullptr);

    struct Case {
        const char* path;
        uint32_t record;
        int32_t ok;
        uint32_t offset, size;
    };
    // The game's own limit decides which records exist, not the disc's count. Records of equal
    // size start at record times size, so MINIMAP's record 25 starts at 25 * 4672 = 116800. Where
    // sizes vary, a record runs up to the next one's start: SYSTEM's record 3 is 418368 - 403968 =
    // 14400 bytes.
    const Case cases[] = {
        {"Texture/MINIMAP.MRG", 25, 1, 25 * 4672, 4672},  // past the disc's 23, within the game's 29
        {"Texture/MINIMAP.MRG", 29, 0, 0, 0},
        {"Texture/SYSTEM.MRG", 3, 1, 403968, 418368 - 403968},
        {"Texture/SYSTEM.MRG", 7, 0, 0, 0},
        {"Texture/EVENT.MRG", 8, 1, 1229312, 1921344 - 1229312},
        {"Model/MONSTER.MRG", 186, 1, 186u << 19, 0x80000},
        {"Model/MONSTER.MRG", 187, 0, 0, 0},
        {"sd_intr/SECTL.MRG", 255, 1, 255 * 256, 256},
        {"Model/LOCAL05.MRG", 0, 0, 0, 0},  // an empty table: no piece
    };
    for (const Case& c : cases) {
        // Both start at zero and are compared even for a refused record, so a range half written
        // before the refusal would show.
        uint32_t offset = 0, size = 0;
        EXPECT_EQ(asset_catalog_member(asset_catalog_find(c.path), c.record, &offset, &size), c.ok)
            << c.path << " " << c.record;
        EXPECT_EQ(offset, c.offset) << c.path << " " << c.record;
        EXPECT_EQ(size, c.size) << c.path << " " << c.record;
    }
    // With a null entry the answer has to come before either output pointer is written, as both
    // are null here too.
    EXPECT_EQ(asset_catalog_member(nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(asset_catalog_file_size(asset_catalog_find("Texture/SYSTEM.MRG")), 1008224u);
    EXPECT_EQ(asset_catalog_file_size(asset_catalog_find("Texture/GENERAL.MRG")), 57u * 6208);
    EXPECT_EQ(asset_catalog_file_size(nullptr), 0u);
}

TEST(AssetCatalog, AddedEntriesWinAndAreDroppedAgain) {
    // Three offsets bound two records, the last offset being the end of the file: 0 to 64 and 64
    // to 256. The catalogue keeps this pointer instead of copying the table, so the array must
    // outlive the added entry, which static storage ensures.
    static const uint32_t offsets[] = {0, 64, 256};
    AssetCatalogEntry entry{"model/monster.mrg", 0, offsets, 2, 2, kAssetModelArchive, "test", "test"};
    ASSERT_EQ(asset_catalog_add(&entry), 1);
    const AssetCatalogEntry* found = asset_catalog_find("Model/MONSTER.MRG");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->offsets, offsets);
    EXPECT_NE(found->path, entry.path) << "the path is the catalogue's own copy";
    // The first add already took one of the eight places, so seven more fill them. The same path
    // is accepted again each time and takes a place of its own.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(asset_catalog_add(&entry), 1) << i;
    EXPECT_EQ(asset_catalog_add(&entry), 0) << "eight added at most";
    EXPECT_EQ(asset_catalog_count(), 98u);
    // Added entries stay in the catalogue after a test ends, so they are dropped here. Otherwise
    // they would hide the built-in record and upset the count of 90 elsewhere. The stride shows
    // which entry answers: the added one has 0, the built-in one 0x80000.
    asset_catalog_reset_added();
    EXPECT_EQ(asset_catalog_count(), 90u);
    EXPECT_EQ(asset_catalog_find("Model/MONSTER.MRG")->stride, 0x80000u);
    // The places are free again by now, so this refusal can only come from the length:
    // kAssetPathChars characters, not counting the terminator, are already too many.
    const std::string long_path(kAssetPathChars, 'a');
    entry.path = long_path.c_str();
    EXPECT_EQ(asset_catalog_add(&entry), 0);
}

TEST(AssetCatalog, LooseFilesHaveKindsByPattern) {
    struct Case {
        const char* path;
        int32_t kind;  // -1: none
    };
    // The number is the kind's index for asset_disc_kind_get, not its code: the kind at index 0
    // has code 1. The digits in a pattern count, so "A05.LSC" has a kind and "a5.lsc" has none.
    const Case cases[] = {
        {"A05.LSC", 1},
        {"v12.lsc", 2},
        {"map012_map_003.dat", 5},
        {"map012w.dat", 6},
        {"Texture/PICTURE.MRG", 8},
        {"Texture/GENERAL.MRG", 14},
        {"effect/B_MODULE.MRG", 0},
        {"\\Model\\BATTLE07.MRG", 9},
        {"movie/opening.thp", 17},
        {"a5.lsc", -1},
        {"sd_strm", -1},
    };
    for (const Case& c : cases) {
        const DiscFileKind* kind = asset_disc_file_kind(c.path);
        if (c.kind < 0) {
            EXPECT_EQ(kind, nullptr) << c.path;
            continue;
        }
        // The pointers are compared, so the search by path must return the very record that the
        // index gives, not an equal copy.
        EXPECT_EQ(kind, asset_disc_kind_get(static_cast<uint32_t>(c.kind))) << c.path;
    }
    EXPECT_EQ(asset_disc_kind_count(), 18u);
    EXPECT_EQ(asset_disc_kind_get(0)->code, 1u);
    EXPECT_EQ(asset_disc_kind_get(1)->converted_size, 16688u);
    EXPECT_EQ(asset_disc_kind_get(18), nullptr);

    struct Glob {
        const char* pattern;
        const char* text;
        int32_t match;
    };
    // A star may stand for nothing and also runs across a slash, while a question mark needs
    // exactly one character. The pattern must cover the whole text: "a*c" fails on "abcd" because
    // of the last letter.
    const Glob globs[] = {
        {"a*b*c", "axxbyybzc", 1}, {"a*b", "ab", 1}, {"*", "", 1},   {"a?c", "abc", 1},
        {"a?c", "ac", 0},          {"a*c", "abcd", 0}, {"**", "x", 1}, {"*.mrg", "texture/a.mrg", 1},
    };
    for (const Glob& g : globs) EXPECT_EQ(asset_glob_match(g.pattern, g.text), g.match) << g.pattern << " " << g.text;

    // Eight characters need nine bytes with the terminator, one more than there is here. The
    // result is the length written, so 0 stands both for a path that does not fit and for an empty
    // one.
    char out[8];
    EXPECT_EQ(asset_path_normalize("\\A//B\\c/", out, sizeof out), 5u);
    EXPECT_STREQ(out, "a/b/c");
    EXPECT_EQ(asset_path_normalize("abcdefgh", out, sizeof out), 0u) << "does not fit";
    EXPECT_EQ(asset_path_normalize("", out, sizeof out), 0u);
}

TEST(AssetCatalog, ModelRecordsAreCheckedByTheConverter) {
    const std::vector<uint8_t> model = testdisc::build_prop_model();
    AssetCheckVerdict v{};
    asset_check_model_archive(model.data(), model.size(), 0x80000, &v);
    EXPECT_EQ(v.ok, 1u) << v.text;
    EXPECT_EQ(v.warned, 0u);
    EXPECT_GT(v.structs, 2u);
    EXPECT_GT(v.depth, 1u);

    // Changes one big-endian word in a copy of the good model, so that a refusal can be put down
    // to that word alone.
    auto with_word = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> copy = model;
        platform::store_be32(copy.data() + at, value);
        return copy;
    };
    // Finishing the inner writer directly leaves out what the builder's own finish adds, so this
    // archive has a header but no "scene_data" symbol. The next one goes through the builder's
    // finish without a joint, and has the symbol with an empty model list.
    const std::vector<uint8_t> no_scene = [] {
        testdisc::ModelArchiveBuilder b;
        b.w.reserve(32);
        return b.w.finish();
    }();
    const std::vector<uint8_t> no_joint = [] {
        testdisc::ModelArchiveBuilder b;
        return b.finish();
    }();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t room;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"16 bytes", std::vector<uint8_t>(model.begin(), model.begin() + 16), 0x80000,
         "16 bytes: too small for a model archive (0x20-byte header, the game ignores a record under that)"},
        {"size word", with_word(0, 16), 0x80000,
         "the archive's size word is 0x10: smaller than the 0x20-byte header (the game ignores such a record)"},
        {"room", model, 64, "the archive's own size word, 0x"},
        {"tables", with_word(8, 0x100000), 0x80000, "the header is not a big-endian SBL archive (size 0x"},
        {"no scene_data", no_scene, 0x80000,
         "the archive has no public symbol \"scene_data\" (a model archive of this game has one: the joint trees and "
         "animations hang from it)"},
        {"no joint", no_joint, 0x80000,
         "the archive has no joint tree: scene_data.models is empty (the game builds the model from "
         "models[0].joint)"},
    };
    for (const Case& c : cases) {
        asset_check_model_archive(c.bytes.data(), c.bytes.size(), c.room, &v);
        EXPECT_EQ(v.ok, 0u) << c.name;
        // Only the start of the text is compared, since some messages go on with sizes that depend
        // on the model built. The "room" case stops just before such a number.
        EXPECT_EQ(std::string(v.text).rfind(c.expected, 0), 0u) << c.name << ": " << v.text;
    }

    // A texture reference that cannot be read refuses the record: no disc is open
    // here, and stage 0's table (the live one, no kept one) says its pieces are empty.
    test_support::SavedTables saved;
    // The table is a global that other tests read too, so it has to be kept before the memset
    // clears stage 0's row.
    saved.keep(g_stage_scene_offsets);
    std::memset(g_stage_scene_offsets[0], 0, sizeof g_stage_scene_offsets[0]);
    scene_kept_offsets_forget();
    testdisc::ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    const uint32_t slot = b.image(8, 8, 14);
    b.texture(b.mesh(root), slot);
    b.model_set(root);
    // The reference names the same slot that the mesh's texture uses. "local:0:0" leads to piece 0
    // of Model/LOCAL00.MRG, whose cleared offsets give it no bytes.
    b.texture_refs({{slot, "local:0:0", 0}});
    const std::vector<uint8_t> referencing = b.finish();
    asset_check_model_archive(referencing.data(), referencing.size(), 0x80000, &v);
    EXPECT_EQ(v.ok, 0u);
    EXPECT_STREQ(v.text, "texture reference 0: \"local:0:0\": piece 0 of Model/LOCAL00.MRG is empty on the disc");
}

// The scenery entries read their records off the disc's own archives, laid out at start.
TEST(AssetCatalog, SceneryRecordsComeFromTheArchivesOnTheDisc) {
    std::string error;
    test_support::TempDir dir;
    const std::string path = dir.file("disc.gcm");
    ASSERT_TRUE(testdisc::write_test_disc(path, error)) << error;
    ASSERT_TRUE(dvd_open_disc(path.c_str()));
    test_support::SavedTables saved;
    saved.keep(g_stage_scene_offsets);
    saved.keep(g_arena_scene_offsets);
    scene_tables_read_disc();

    const AssetCatalogEntry* local0 = asset_catalog_find("Model/LOCAL00.MRG");
    ASSERT_NE(local0, nullptr);
    // Twenty pieces need 21 offsets, the last one being the end, so piece 19 has the size
    // pieces[20] - pieces[19]. The scenery is built afresh here, which gives expected values that
    // do not pass through the catalogue.
    uint32_t pieces[21];
    const uint32_t whole = static_cast<uint32_t>(testdisc::build_stage_scenery(pieces).size());
    uint32_t offset = 0, size = 0;
    ASSERT_EQ(asset_catalog_member(local0, 19, &offset, &size), 1);
    EXPECT_EQ(offset, pieces[19]);
    EXPECT_EQ(size, pieces[20] - pieces[19]);
    EXPECT_EQ(asset_catalog_file_size(local0), whole);
    EXPECT_EQ(asset_catalog_member(asset_catalog_find("Model/LOCAL29.MRG"), 0, &offset, &size), 0) << "not on the disc";

    scene_kept_offsets_forget();  // the disc's tables were kept as it was read
    dvd_close_disc();
}

// A TPL of one image with its header at 20 and its texels at 64.
std::vector<uint8_t> one_image_tpl(uint16_t width, uint16_t height, uint32_t format, size_t size) {
    std::vector<uint8_t> file(size, 0);
    platform::store_be32(file.data(), kTplMagic);
    platform::store_be32(file.data() + 4, 1);
    // The image table is at 12 and its first word points to the image header at 20. The word at
    // 16, the palette's offset, stays zero: the image has none.
    platform::store_be32(file.data() + 8, 12);
    platform::store_be32(file.data() + 12, 20);
    // The height comes before the width in a TPL image header, the reverse of this function's
    // parameters.
    platform::store_be16(file.data() + 20, height);
    platform::store_be16(file.data() + 22, width);
    platform::store_be32(file.data() + 24, format);
    platform::store_be32(file.data() + 28, 64);
    return file;
}

TEST(AssetCatalog, TplRecordsAreCheckedImageByImage) {
    AssetCheckVerdict v{};
    // Format 14 takes four bits a texel, so 8x8 needs 32 bytes, and from offset 64 they end
    // exactly at 96: an image that just fills its record passes.
    const std::vector<uint8_t> good = one_image_tpl(8, 8, 14, 96);
    asset_check_tpl(good.data(), good.size(), good.size(), &v);
    EXPECT_EQ(v.ok, 1u) << v.text;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t room;
        const char* expected;
    };
    // Each file breaks one rule, except that the 2048x16 image would not fit its 96 bytes either;
    // its expected text shows that the dimensions are judged before the texels' range. The 16x16
    // image needs 128 bytes from offset 64, so it would end at 192.
    const std::vector<Case> cases = {
        {"magic", std::vector<uint8_t>(8, 0), 8,
         "does not start with the TPL magic 0x0020AF30 (a Nintendo texture file)"},
        {"2048 wide", one_image_tpl(2048, 16, 14, 96), 96, "image 0 is 2048x16: the width and height must be 1 to 1024"},
        {"format 7", one_image_tpl(8, 8, 7, 96), 96,
         "image 0 has the texture format 7, which the GameCube hardware does not have"},
        {"texels past", one_image_tpl(16, 16, 14, 96), 96,
         "image 0 (16x16, format 14) needs 128 bytes of texels at offset 0x40: that runs past the end of the record "
         "(room 0x60 bytes)"},
        {"no images", [] {
             std::vector<uint8_t> f = one_image_tpl(8, 8, 14, 96);
             platform::store_be32(f.data() + 4, 0);
             return f;
         }(),
         96,
         "the TPL header is not usable (no images, more than 4096 images, or a descriptor table outside the record)"},
    };
    for (const Case& c : cases) {
        asset_check_tpl(c.bytes.data(), c.bytes.size(), c.room, &v);
        EXPECT_EQ(v.ok, 0u) << c.name;
        EXPECT_STREQ(v.text, c.expected) << c.name;
    }
}

}  // namespace

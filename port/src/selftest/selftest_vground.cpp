// The "vground" group: texture references of mods' model archives against the
// disc's ground piece of stage 3 ("local:3:5"): how the piece's images are
// numbered, which references the check takes or refuses and why, that a fill
// copies the disc's pixels, and that the model archive check of a mod's file
// gives the same verdict; then stages taken by reference and the loaded ground
// (selftest_vground_vanilla.cpp). Main thread only.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_texref_archive.h"
#include "port/src/selftest/selftest_vground.h"
#include "port/src/system/file_helpers.h"

namespace {

constexpr size_t kTextBytes = 400;
// Used in two ways: as spare room behind a piece while it is read, and as the distance from the
// start of an archive to the point its pixel offsets count from.
constexpr size_t kArchiveHeaderBytes = 32;
// Texture format numbers as TexImageInfo and TexrefFixture carry them.
constexpr uint32_t kCmpr = 14;
constexpr uint32_t kI8 = 1;
constexpr uint32_t kC8 = 9;
constexpr uint16_t kAtlasWidth = 1024;
constexpr uint16_t kAtlasHeight = 512;
constexpr uint16_t kOverviewSide = 256;
constexpr const char* kGround = "local:3:5";

// The fields of info are compared only after the lookup has succeeded; an image that cannot be
// looked up counts as a mismatch.
bool image_is(const std::vector<uint8_t>& archive, uint32_t image, uint16_t width, uint16_t height, uint32_t format) {
    TexImageInfo info{};
    char text[kTextBytes];
    return texarc_image_info(archive.data(), archive.size(), image, &info, text, sizeof text) && info.width == width &&
           info.height == height && info.format == format;
}

struct Refused {
    bool refused;
    char text[kTextBytes];
};

// Builds the fixture's archive and keeps the outcome together with the sentence, so a caller can
// test that the refusal came for the expected reason and not for some other one.
Refused check_refs(const TexrefFixture& fixture) {
    const std::vector<uint8_t> archive = selftest_texref_archive(fixture);
    Refused r{};
    uint32_t count = 0;
    r.refused = !texref_check(archive.data(), archive.size(), &count, r.text, sizeof r.text);
    return r;
}

// Runs the check used for a mod's model file over an archive in memory. The verdict's text is
// copied out on a pass as well, cut to size if needed.
bool model_check_passes(const std::vector<uint8_t>& archive, char* reason, size_t size) {
    AssetCheckVerdict verdict{};
    asset_check_model_archive(archive.data(), archive.size(), archive.size(), &verdict);
    std::snprintf(reason, size, "%s", verdict.text);
    return verdict.ok != 0;
}

void numbering(SelftestReporter& report, const std::vector<uint8_t>& disc) {
    // An empty vector means the piece could not be read from the disc. The checks then fail by
    // this flag, without handing an empty archive to the lookup.
    const bool have = !disc.empty();
    report.check(have && texarc_image_count(disc.data(), disc.size()) == 2 &&
                     image_is(disc, 0, kAtlasWidth, kAtlasHeight, kCmpr) &&
                     image_is(disc, 1, kOverviewSide, kOverviewSide, kCmpr),
                 "numbering: stage 3's ground has 2 images, 0 the 1024 x 512 CMPR atlas, 1 the 256 x 256 CMPR "
                 "overview");
    char text[kTextBytes] = "";
    // With images 0 and 1 present, 2 is the first index past the end. The message is tested too,
    // so a failure for another reason does not pass.
    report.check(have && !texarc_image_info(disc.data(), disc.size(), 2, nullptr, text, sizeof text) &&
                     std::strstr(text, "no image 2") != nullptr,
                 "numbering: image 2 does not exist");
}

// Follows one valid reference all the way: check, fill, then comparison with the disc's own
// pixels. The fill writes into the archive, which is why it is built again before the model
// archive check.
void good_reference(SelftestReporter& report, const std::vector<uint8_t>& disc) {
    TexrefFixture atlas;
    atlas.width = kAtlasWidth;
    atlas.height = kAtlasHeight;
    std::vector<uint8_t> a = selftest_texref_archive(atlas);
    char text[kTextBytes] = "";
    uint32_t count = 0;
    const bool checked = texref_check(a.data(), a.size(), &count, text, sizeof text) != 0;
    if (!checked) report.detail("%s", text);
    report.check(checked && count == 1,
                 "check: a 1024 x 512 CMPR slot referencing image 0 of local:3:5 passes");
    const int32_t filled = texref_fill(a.data(), a.size(), "self test", text, sizeof text);
    uint32_t slot_bytes = 0, disc_bytes = 0;
    const uint8_t* slot = selftest_vground_pixels(a, 0, &slot_bytes);
    const uint8_t* source = disc.empty() ? nullptr : selftest_vground_pixels(disc, 0, &disc_bytes);
    // The sizes are compared before memcmp, so it never reads past the shorter image. CMPR takes 4
    // bits a pixel, so 1024 x 512 gives 524288 / 2 = 262144 bytes.
    report.check(filled == 1 && slot != nullptr && source != nullptr && slot_bytes == disc_bytes &&
                     std::memcmp(slot, source, slot_bytes) == 0,
                 "fill: the slot holds the disc's atlas byte for byte (262144 bytes)");
    // The check of a mod's file sees the archive as the mod ships it: pixels empty.
    a = selftest_texref_archive(atlas);
    const bool passes = model_check_passes(a, text, sizeof text);
    if (!passes) report.detail("%s", text);
    report.check(passes, "scan: the archive with a good reference passes the model archive check");
}

// Each refusal is matched against a piece of its message as well as the verdict, because a fixture
// refused for an unrelated reason would otherwise hide a rule that no longer works.
void refusals(SelftestReporter& report) {
    TexrefFixture small;
    small.width = kOverviewSide;
    small.height = kOverviewSide;
    Refused r = check_refs(small);
    report.detail("%s", r.text);
    report.check(r.refused && std::strstr(r.text, "declares 256 x 256 CMPR") && std::strstr(r.text, "1024 x 512"),
                 "refused: a slot of another size (256 x 256 against the 1024 x 512 atlas)");
    // The same archive goes through the model archive check, which has to pass the reason on and
    // not just fail.
    char reason[kAssetVerdictChars];
    report.check(!model_check_passes(selftest_texref_archive(small), reason, sizeof reason) &&
                     std::strstr(reason, "declares") != nullptr,
                 "scan: the model archive check refuses the mismatch with the reason");

    TexrefFixture atlas;
    atlas.width = kAtlasWidth;
    atlas.height = kAtlasHeight;
    struct Case {
        TexrefFixture fixture;
        const char* piece;  // the refusal names it; empty: any refusal
        // Prints the refusal's sentence even when the case passes; a case that is wrongly accepted
        // prints its text regardless.
        bool shown;
        const char* text;
    };
    // The first five start from the valid atlas fixture and change a single field below, so that
    // field alone can cause the refusal. The changes go by index: a case inserted or moved here
    // needs the assignments below renumbered.
    Case cases[] = {
        {atlas, "I8", false, "refused: a slot of another format (I8 against CMPR)"},
        {atlas, "local:3:18", true, "refused: an empty piece of the disc"},
        {atlas, "", false, "refused: a stage that does not exist"},
        {atlas, "not a reference to a scenery piece", false, "refused: a source that is not a scenery piece"},
        {atlas, "no image 7", false, "refused: an image the source lacks"},
        {TexrefFixture{}, "palette", true, "refused: a palette slot (C8), with the reason"},
        {TexrefFixture{}, "pixel area", true, "refused: a pixel area that holds a pointer of the archive"},
    };
    cases[0].fixture.format = kI8;
    cases[1].fixture.source = "local:3:18";
    cases[2].fixture.source = "local:30:5";
    cases[3].fixture.source = "monster:24";
    cases[4].fixture.image = 7;
    cases[5].fixture.width = cases[5].fixture.height = 64;
    cases[5].fixture.format = kC8;
    cases[6].fixture.pixels_on_object = true;
    for (const Case& c : cases) {
        r = check_refs(c.fixture);
        if (c.shown || !r.refused) report.detail("%s", r.text);
        // An empty piece is found in any string, so the case of the missing stage passes on the
        // refusal alone.
        report.check(r.refused && std::strstr(r.text, c.piece) != nullptr, c.text);
    }

    TexrefFixture none;
    none.without_refs = true;
    std::vector<uint8_t> bare = selftest_texref_archive(none);
    char text[kTextBytes] = "";
    // Starts at 1 so that the check has to write the 0 itself; a count left untouched would fail
    // the test.
    uint32_t count = 1;
    const bool checked = texref_check(bare.data(), bare.size(), &count, text, sizeof text) != 0;
    report.check(checked && count == 0 && texref_fill(bare.data(), bare.size(), "x", text, sizeof text) == 0,
                 "an archive without texture_refs: nothing to check or fill");
}

}  // namespace

// Reads one scenery piece raw from the disc. Every failure, whether in resolving the reference,
// opening the file or reading it, gives an empty vector, which callers must test before using the
// data.
std::vector<uint8_t> selftest_vground_piece(const char* reference) {
    char path[32], message[300];
    uint32_t offset = 0, size = 0;
    if (!stage_asset_ref_resolve(reference, path, sizeof path, &offset, &size, message, sizeof message)) return {};
    DvdFileHandle file{};
    if (!DVDOpenPath(path, &file)) return {};
    // The buffer is 32 bytes longer than the piece during the read and is cut back to the exact
    // size afterwards, so the archive functions see only the piece's own bytes.
    std::vector<uint8_t> bytes(size_t{size} + kArchiveHeaderBytes, 0);
    const int32_t read = DVDReadSync(&file, bytes.data(), static_cast<int32_t>(size), static_cast<int32_t>(offset));
    DVDCloseFile(&file);
    // The sign is tested first because a negative result turned into an unsigned number would be a
    // large byte count. A short read is rejected as well, so no partly filled piece gets out.
    if (read < 0 || static_cast<uint32_t>(read) != size) return {};
    bytes.resize(size);
    return bytes;
}

// The result points into the archive's own storage and is valid only while that vector lives and
// is not resized. On failure it is null and *bytes is left as it was, so callers set it
// beforehand.
const uint8_t* selftest_vground_pixels(const std::vector<uint8_t>& archive, uint32_t image, uint32_t* bytes) {
    TexImageInfo info{};
    char text[kTextBytes];
    if (!texarc_image_info(archive.data(), archive.size(), image, &info, text, sizeof text)) return nullptr;
    *bytes = info.pixel_bytes;
    // Pixel offsets count from the end of the header: an offset of 0 is byte 32 of the archive.
    return archive.data() + kArchiveHeaderBytes + info.pixel_offset;
}

// Runs the group and returns its number of failures, or 1 when the fixture folder cannot be set
// up. The disc's piece is read once and shared by the first two parts.
int selftest_vground() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "vground", "vground", root, sizeof root)) return 1;
    mods_install(nullptr);
    // The cache is emptied after the mods call and before the first lookup, so no scenery cached
    // by earlier work answers for the disc.
    scenery_cache_clear();
    const std::vector<uint8_t> disc = selftest_vground_piece(kGround);
    numbering(report, disc);
    good_reference(report, disc);
    refusals(report);
    selftest_vground_vanilla(report, root);
    // The same two calls as at the start, made once the last checks are done and before the folder
    // they used is deleted, so nothing cached during this group carries over into what runs next.
    mods_install(nullptr);
    scenery_cache_clear();
    path_remove_tree(root);
    std::printf("[selftest] vground: %d failure(s)\n", report.failures());
    return report.failures();
}

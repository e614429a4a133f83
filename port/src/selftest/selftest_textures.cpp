// TPL conversion of a file the group builds itself, in both forms of offsets and
// broken variants; then the game's asset catalogue through loads and releases of
// the disc's system textures, the font that lives in main.dol and the monster
// picture archive, compared with the disc's bytes.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

using platform::load_be16;
using platform::load_be32;
using platform::store_be16;
using platform::store_be32;

constexpr size_t kTestTplBytes = 1024;
constexpr uint32_t kAbsoluteBase = 0x80100000;
constexpr size_t kArenaBytes = 256;
// The arena holds host structs with host pointers in them, so this number follows the host sizes
// of the Tpl types and not the file's layout.
constexpr size_t kTwoImageArena = 176;
constexpr size_t kShortBy = 48;
constexpr uint32_t kMemberReadId = 0x40000020;
// Texel and palette data are compared over their first 32 bytes, not over their whole length.
constexpr size_t kCompareBytes = 32;
constexpr int32_t kPictureBufferBytes = 0xD6720;
constexpr uint32_t kPictureTexels = 0x40;
constexpr int32_t kLastPictureSub = 0xB1;
// The picture buffer ends 0x1260 bytes past this offset (0xD6720 - 0xD54C0), so the member starts
// inside it.
constexpr uint32_t kLastPictureAt = 0xD54C0;
constexpr int32_t kAllSubs = 255;
// Where the game's code finds the two font pages: console addresses inside the
// font table, which the copy holds from kFontAddress on.
constexpr uint32_t kFontPage0Address = 0x80148F40;
// A page of 256 x 256 texels at 4 bits each takes 0x8000 bytes, and 0x80148F40 + 0x8000 gives this
// address.
constexpr uint32_t kFontPage1Address = 0x80150F40;
constexpr uint16_t kFontPageTexels = 256;

// The two-image test file: every offset field holds base plus its offset.
void build_test_tpl(uint8_t* b, uint32_t base) {
    // The same buffer is rebuilt after a test has broken a field, so it is cleared first; fields
    // that are not stored below read as zero.
    std::memset(b, 0, kTestTplBytes);
    store_be32(b + 0, kTplMagic);
    store_be32(b + 4, 2);
    // The structures follow each other without gaps: 12 bytes of header, two descriptors of 8 at
    // 12 and 20, image headers of 36 at 28 and 64, and a palette header of 12 at 100. Texels start
    // at 256 and 512, palette data at 768.
    store_be32(b + 8, base + 12);
    store_be32(b + 12, base + 28);
    // Zero stands for "no palette" and takes no base. With the base added it would look like the
    // address of a palette.
    store_be32(b + 16, 0);
    store_be32(b + 20, base + 64);
    store_be32(b + 24, base + 100);
    // Height comes before width in an image header, so this image is 48 wide and 32 high.
    store_be16(b + 28, 32);
    store_be16(b + 30, 48);
    store_be32(b + 32, 5);
    store_be32(b + 36, base + 256);
    store_be32(b + 40, 1);
    store_be32(b + 44, 2);
    store_be32(b + 48, 3);
    store_be32(b + 52, 1);
    store_be32(b + 56, 0x3F000000);  // 0.5
    store_be16(b + 64, 8);
    store_be16(b + 66, 16);
    store_be32(b + 68, 9);
    store_be32(b + 72, base + 512);
    // The LOD limits are single bytes at +33 and +34 of an image header; for the header at 64 that
    // is 97 and 98.
    b[97] = 3;
    b[98] = 4;
    store_be16(b + 100, 256);
    store_be32(b + 104, 2);
    store_be32(b + 108, base + 768);
    // Neighbouring bytes differ (byte 256 is 3, byte 257 is 10), so texels swapped or overwritten
    // in place show when the file is compared with its copy.
    for (size_t n = 256; n < kTestTplBytes; ++n) b[n] = static_cast<uint8_t>((7 * n + 3) & 0xFF);
}

// Shared by both offset forms: whatever base the fields were stored with, the data pointers must
// come out as host addresses inside file. A null root is reported as a failed check and ends the
// function, since the later checks would read through it.
void check_converted(SelftestReporter& report, const char* label, const TplPalette* root, const uint8_t* file) {
    if (root == nullptr) {
        report.checkf(false, "%s: root, count, descriptor table", label);
        return;
    }
    report.checkf(root->magic == kTplMagic && root->count == 2 && root->descriptors != nullptr,
                  "%s: root, count, descriptor table", label);
    if (root->descriptors == nullptr) return;
    const TplDescriptor& d0 = root->descriptors[0];
    const TplImage* i0 = d0.image;
    // The byte behind unpacked is zero in the file, so a 1 here can only have been set by the
    // conversion. The null tests come first to guard the field reads after them.
    report.checkf(i0 && !d0.clut && i0->height == 32 && i0->width == 48 && i0->format == 5 && i0->wrap_s == 1 &&
                      i0->wrap_t == 2 && i0->min_filter == 3 && i0->mag_filter == 1 && i0->lod_bias == 0.5f &&
                      i0->data == file + 256 && i0->unpacked == 1,
                  "%s: image 0 fields swapped, data points into the file, unpacked set", label);
    const TplDescriptor& d1 = root->descriptors[1];
    const TplImage* i1 = d1.image;
    const TplClut* c1 = d1.clut;
    report.checkf(i1 && c1 && i1->height == 8 && i1->width == 16 && i1->format == 9 && i1->min_lod == 3 &&
                      i1->max_lod == 4 && i1->data == file + 512 && c1->entries == 256 && c1->format == 2 &&
                      c1->data == file + 768 && c1->unpacked == 1,
                  "%s: image 1 and its palette", label);
}

void tpl_conversion(SelftestReporter& report) {
    alignas(16) static uint8_t file[kTestTplBytes], copy[kTestTplBytes], arena[kArenaBytes];
    build_test_tpl(file, 0);
    std::memcpy(copy, file, sizeof copy);
    report.check(tpl_arena_size(file, kTestTplBytes, 0) == kTwoImageArena, "tpl: struct bytes for two images");
    // The arena is given exactly the size that tpl_arena_size reported, which shows that the
    // reported size is enough for the conversion.
    TplPalette* root = tpl_convert(file, kTestTplBytes, 0, arena, kTwoImageArena);
    check_converted(report, "tpl file form", root, file);
    report.check(root == reinterpret_cast<TplPalette*>(arena), "tpl: the root is the first object of the arena");
    report.check(std::memcmp(file, copy, sizeof file) == 0, "tpl: the file image (texels, palette) is left untouched");

    // The fields now hold console addresses: image 0's data is stored as 0x80100100, and taking
    // off the base must lead to file + 256 again.
    build_test_tpl(file, kAbsoluteBase);
    check_converted(report, "tpl absolute-address form (base 0x80100000)",
                    tpl_convert(file, kTestTplBytes, kAbsoluteBase, arena, kTwoImageArena), file);

    // From here on each variant starts from a fresh file and changes one thing, so a refusal can
    // be traced to that change. Here it is the arena, 176 - 48 = 128 bytes.
    build_test_tpl(file, 0);
    report.check(tpl_convert(file, kTestTplBytes, 0, arena, kTwoImageArena - kShortBy) == nullptr,
                 "tpl: an arena that is too small is refused");
    store_be32(file, 0x12345678);
    report.check(tpl_arena_size(file, kTestTplBytes, 0) == 0 &&
                     tpl_convert(file, kTestTplBytes, 0, arena, kArenaBytes) == nullptr,
                 "tpl: wrong magic is refused");
    build_test_tpl(file, 0);
    store_be32(file + 4, 0);
    report.check(tpl_arena_size(file, kTestTplBytes, 0) == 0, "tpl: no images is refused");
    build_test_tpl(file, 0);
    // Two descriptors need 16 bytes, so a table at 1016 would end at 1032, past the file's 1024.
    store_be32(file + 8, 1016);
    report.check(tpl_arena_size(file, kTestTplBytes, 0) == 0,
                 "tpl: a descriptor table running past the file is refused");
    build_test_tpl(file, 0);
    // This goes through tpl_convert with the full 256-byte arena, more than the 176 needed, so
    // that the refusal cannot come from lack of room.
    store_be32(file + 36, 0x7000);
    report.check(tpl_convert(file, kTestTplBytes, 0, arena, kArenaBytes) == nullptr,
                 "tpl: image data outside the file is refused");
}

// A loaded system texture set against its member's bytes on the disc; the
// member's image count, or -1 when they differ.
int compare_system_member(int32_t member) {
    // A member's size is the distance to the next entry, so the offset table needs an entry after
    // the member asked for.
    const uint32_t offset = asset_system_offsets[member];
    const int32_t size = static_cast<int32_t>(asset_system_offsets[member + 1] - offset);
    SelftestDvdNote note{};
    // With a null destination the buffer comes back in note.destination. This function then has to
    // free it, on the failing paths as well as at the end.
    if (dvd_request_read(kMemberReadId, 0, "Texture/SYSTEM.MRG", nullptr, size, static_cast<int32_t>(offset),
                         selftest_dvd_note, &note) == nullptr)
        return -1;
    // The request is only queued until the pump runs it; the note's fields mean nothing before
    // that.
    dvd_pump();
    const auto* file = static_cast<const uint8_t*>(note.destination);
    // A count of 1 also catches a callback that ran twice, not just one that did not run.
    if (note.count != 1 || !note.ok || file == nullptr) {
        if (file) os_heap_free(note.destination);
        return -1;
    }
    auto in_file = [&](uint32_t at, uint32_t bytes) { return at + bytes <= static_cast<uint32_t>(size); };
    const uint32_t count = load_be32(file + 4);
    const uint32_t table = load_be32(file + 8);
    // The descriptor table takes 8 bytes per image and must lie inside the member before the loop
    // reads from it.
    bool same = load_be32(file) == kTplMagic && in_file(table, 8 * count);
    // The loop ends at the first mismatch, and same then carries the failure down to the return.
    for (uint32_t i = 0; i < count && same; ++i) {
        const auto* d = static_cast<const TplDescriptor*>(asset_get(kAssetSystem, member, static_cast<int32_t>(i)));
        const uint32_t image_at = load_be32(file + table + 8 * i);
        const uint32_t palette_at = load_be32(file + table + 8 * i + 4);
        // Presence has to agree both ways: a zero offset in the file must be a null pointer in the
        // loaded set, and a non-zero offset must not be.
        same = d != nullptr && (d->image != nullptr) == (image_at != 0) && (d->clut != nullptr) == (palette_at != 0);
        if (same && image_at != 0) {
            const uint8_t* h = file + image_at;
            const TplImage* image = d->image;
            const uint32_t data = load_be32(h + 8);
            // The file side is still big-endian, so its fields go through load_be16 and load_be32
            // while the loaded struct is read directly. The range test on data stands before the
            // memcmp so that it stays inside the member.
            same = in_file(image_at, 36) && image->height == load_be16(h) && image->width == load_be16(h + 2) &&
                   image->format == load_be32(h + 4) && image->wrap_s == load_be32(h + 12) &&
                   image->mag_filter == load_be32(h + 24) && image->min_lod == h[33] && image->max_lod == h[34] &&
                   in_file(data, kCompareBytes) && std::memcmp(image->data, file + data, kCompareBytes) == 0;
        }
        if (same && palette_at != 0) {
            const uint8_t* p = file + palette_at;
            const uint32_t data = load_be32(p + 8);
            same = in_file(palette_at, 12) && d->clut->entries == load_be16(p) && d->clut->format == load_be32(p + 4) &&
                   in_file(data, kCompareBytes) && std::memcmp(d->clut->data, file + data, kCompareBytes) == 0;
        }
    }
    os_heap_free(note.destination);
    return same ? static_cast<int>(count) : -1;
}

// Releases first, so that the load starts from an empty slot. The result tells whether the request
// was queued, not whether the data arrived; for that the caller has to look the asset up
// afterwards.
bool load_and_pump(int32_t kind, int32_t sub) {
    asset_release(kind, sub);
    const bool queued = asset_host_load(kind, sub, 0) == 1;
    dvd_pump();
    return queued;
}

void system_textures(SelftestReporter& report) {
    // The member may still be loaded from earlier, so it is released to give the next checks a
    // known start. They then follow it through its states: absent, queued but not visible, and
    // visible after the pump.
    asset_release(kAssetSystem, 2);
    report.check(asset_get(kAssetSystem, 2, 0) == nullptr, "asset: released, so the lookup finds nothing");
    report.check(asset_host_load(kAssetSystem, 2, 0) == 1, "asset: asset_load queues SYSTEM member 2");
    report.check(asset_get(kAssetSystem, 2, 0) == nullptr, "asset: not visible while still loading");
    dvd_pump();
    const auto* first = static_cast<const TplDescriptor*>(asset_get(kAssetSystem, 2, 0));
    report.check(first && first->image && first->image->width == 640 && first->image->height == 480,
                 "asset: image 0 is 640 x 480");
    const int images = compare_system_member(2);
    // The count also serves as the bound: image count - 1 must be found and image count must not.
    // A mismatch returns -1 and fails the first condition.
    report.check(images > 1 && asset_get(kAssetSystem, 2, images - 1) != nullptr &&
                     asset_get(kAssetSystem, 2, images) == nullptr,
                 "asset: every image and palette equals what the file says, texels are the file's bytes");
    // Only the state after the third round is looked at; image 19 being there means the set came
    // back with at least 20 images.
    for (int round = 0; round < 3; ++round) load_and_pump(kAssetSystem, 2);
    report.check(asset_get(kAssetSystem, 2, 19) != nullptr, "asset: released and loaded three more times");
    load_and_pump(kAssetSystem, 0);
    const auto* member0 = static_cast<const TplDescriptor*>(asset_get(kAssetSystem, 0, 0));
    report.check(compare_system_member(0) == 12 && member0 && member0->clut != nullptr,
                 "asset: SYSTEM member 0 (12 images, with a palette) equals its file");
}

// The font pages lie over main.dol's bytes at their console addresses, inside the
// copy of the font table that the game converted.
void font_pages(SelftestReporter& report) {
    // Nothing is loaded here: the font has to be registered already. Its data pointers are checked
    // against the copy's start plus the page's console address minus kFontAddress.
    const uint8_t* font = asset_font_source();
    const auto* page0 = static_cast<const TplDescriptor*>(asset_get(kAssetFont, 0, 0));
    const auto* page1 = static_cast<const TplDescriptor*>(asset_get(kAssetFont, 0, 1));
    report.check(font && page0 && page0->image && !page0->clut && page0->image->width == kFontPageTexels &&
                     page0->image->height == kFontPageTexels && page0->image->format == 0 &&
                     page0->image->data == font + (kFontPage0Address - kFontAddress),
                 "font: page 0 is 256 x 256 I4 over the DOL bytes at 0x80148F40");
    report.check(font && page1 && page1->image && page1->image->data == font + (kFontPage1Address - kFontAddress) &&
                     asset_get(kAssetFont, 0, 2) == nullptr,
                 "font: page 1 over the DOL bytes at 0x80150F40, no third page");
}

void picture_archive(SelftestReporter& report) {
    // The caller owns this buffer and the registered pictures point straight into it, so it has to
    // outlive them.
    auto* buffer = static_cast<uint8_t*>(os_heap_alloc(kPictureBufferBytes));
    if (buffer == nullptr) {
        report.check(false, "picture archive: queued");
        return;
    }
    report.check(asset_preload_pictures(0, buffer) == 1, "picture archive: queued");
    report.check(asset_get(kAssetPicture, 0, 0) == nullptr, "picture archive: nothing registered before the read");
    dvd_pump();
    const auto* p0 = static_cast<const TplDescriptor*>(asset_get(kAssetPicture, 0, 0));
    report.check(p0 && p0->image && p0->image->width == 96 && p0->image->height == 96 &&
                     p0->image->data == buffer + kPictureTexels && asset_get(kAssetPicture, 0, 1) == nullptr,
                 "picture archive: member 0 registered, texels in place in the caller's buffer, one image");
    const auto* last = static_cast<const TplDescriptor*>(asset_get(kAssetPicture, kLastPictureSub, 0));
    report.check(last && last->image && last->image->data == buffer + kLastPictureAt + kPictureTexels &&
                     asset_get(kAssetPicture, kLastPictureSub + 1, 0) == nullptr,
                 "picture archive: member 0xB1 (at 0xD54C0) registered, 0xB2 is not");
    asset_release(kAssetPicture, kAllSubs);
    report.check(asset_get(kAssetPicture, 0, 0) == nullptr, "picture archive: released");
    // The second load goes into the same buffer, whose earlier contents are simply overwritten.
    asset_preload_pictures(0, buffer);
    dvd_pump();
    report.check(asset_get(kAssetPicture, kLastPictureSub, 0) != nullptr, "picture archive: loaded again");
    // The release must come before the free, or the catalogue would keep descriptors that point
    // into freed memory.
    asset_release(kAssetPicture, kAllSubs);
    os_heap_free(buffer);
}

}  // namespace

// The result is the number of failed checks, 0 when all pass. The groups run in sequence on one
// report, so a failure in one does not stop the next. SYSTEM members 0 and 2 are not released at
// the end.
int selftest_tpl_asset() {
    SelftestReporter report;
    tpl_conversion(report);
    system_textures(report);
    font_pages(report);
    picture_archive(report);
    return report.failures();
}

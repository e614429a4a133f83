/*
 * Makes the bytes of cue, texture, terrain and map files from arithmetic patterns fixed by index
 * and seed, with a few given pictures among them. build_tpl is the common core: it first works out
 * where each header and texel block goes, then fills one buffer, with texel_block setting the tile
 * shape for both the sizes and the texel order. The archive builders put its results at fixed
 * offsets or in fixed-size records, and add_selftest_files appends everything to the caller's
 * list.
 */
#include "tools/testdisc/selftest_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "tools/testdisc/system_textures.h"

namespace testdisc {

namespace {

using platform::store_be16;
using platform::store_be32;
using platform::store_be_f32;

constexpr size_t kCueTables = 248;
constexpr size_t kCueTableBytes = 256;
// A cue's first byte holds its type in its high four bits (the console's bit-field
// order); the rest of its first word (condition, action) stays 0 here.
constexpr uint8_t kCueEnd = 15;
constexpr int kCueTypeShift = 4;
constexpr size_t kCueBytes = 4;
// Three cues and the end cue take 16 of a table's 256 bytes; the rest stays 0.
constexpr size_t kCuesPerTable = 3;
constexpr uint32_t kCueTypes = 4;           // types 0 to 3
constexpr uint16_t kCueSoundBase = 0x9000;  // a group sound of the effects class
constexpr uint32_t kCueSounds = 0x80;
constexpr size_t kTerrainHeights = 91 * 91;
// The 91 x 91 heights of four bytes take 33,124 bytes and the 90 x 90 cells of one byte 8,100; the
// last 24 bytes lie past the cells and get the cell pattern too.
constexpr size_t kTerrainBytes = 41248;
constexpr int kDebugMap = 25;
constexpr size_t kBattleArenas = 19;
constexpr size_t kTerrainSide = 90;  // cells per row
constexpr size_t kWorldMapValues = 309;

constexpr uint32_t kTplMagic = 0x0020AF30;
constexpr size_t kTplHeaderBytes = 12;
constexpr size_t kTplDescriptorBytes = 8;
constexpr size_t kTplImageHeaderBytes = 36;
constexpr size_t kTplPaletteHeaderBytes = 12;
constexpr size_t kTplDataAlign = 32;
constexpr uint32_t kFormatC8 = 9;
constexpr uint32_t kPaletteRgb5a3 = 2;
// The starts of the seven members and, last, the archive's length. The gap to the next offset is
// the room a member has: member 1 has 155,552 - 134,048 = 21,504 bytes. All are multiples of 32,
// so data aligned within a member is aligned in the archive as well.
constexpr uint32_t kSystemOffsets[] = {0, 134048, 155552, 403968, 418368, 527584, 996640, 1008224};
constexpr size_t kPictureBytes = 4672;
constexpr size_t kPictures = 188;
constexpr uint16_t kPictureEdge = 96;
constexpr uint32_t kFormatCmpr = 14;
constexpr uint32_t kFormatI4 = 0;
constexpr uint32_t kFormatC4 = 8;
// Member 1: the map's clouds (images 0 to 2), the cursor's edge (4), and the lines and
// the trail that the map and the unit panel draw (5 to 7), clear as the test disc has
// no pictures of its own for them.
constexpr size_t kLocEffectImages = 8;
constexpr size_t kCursorEdgeImage = 4;
constexpr size_t kFirstClearImage = 5;
constexpr size_t kTitleMember = 5;

struct TexelBlock {
    uint16_t width, height, bits;
};

// Each of these tiles fills 32 bytes, whatever its shape. The default suits 16-bit formats such as
// RGB5A3; a format with another texel size needs a case of its own.
TexelBlock texel_block(uint32_t format) {
    switch (format) {
        case kFormatI4:
        case kFormatC4:
        case kFormatCmpr: return {8, 8, 4};
        case kFormatC8: return {8, 4, 8};
        default: return {4, 4, 16};
    }
}

// Rounds both sides up to whole tiles before counting, as partly covered tiles are stored in full:
// a 5 x 5 I4 image takes an 8 x 8 tile, 32 bytes.
size_t texel_bytes(const TplImageSpec& image) {
    const TexelBlock b = texel_block(image.format);
    const size_t width = (image.width + b.width - 1) / b.width * b.width;
    const size_t height = (image.height + b.height - 1) / b.height * b.height;
    return width * height * b.bits / 8;
}

// Given texel values into the format's tiles: blocks in rows, texels in rows
// within a block, a 4-bit texel's first in the high half of its byte.
void store_texels(const TplImageSpec& image, uint8_t* out) {
    // The output must be zeroed beforehand, since 4-bit texels are ORed in, and image.texels must
    // hold width x height values, row by row. n counts texels in stored order, padding included:
    // in a 16-wide I4 image, texel (0, 1) is n = 8, byte 4, and texel (8, 0) opens the second tile
    // at n = 64, byte 32.
    const TexelBlock b = texel_block(image.format);
    const size_t blocks_across = (image.width + b.width - 1) / b.width;
    size_t n = 0;
    for (size_t by = 0; by * b.height < image.height; ++by) {
        for (size_t bx = 0; bx < blocks_across; ++bx) {
            for (size_t y = by * b.height; y < (by + 1) * b.height; ++y) {
                for (size_t x = bx * b.width; x < (bx + 1) * b.width; ++x, ++n) {
                    // Tiles reach past the right and bottom edges of an image whose sides are not
                    // multiples of the tile's; texels out there become 0 and are not looked up.
                    const uint16_t v = x < image.width && y < image.height ? image.texels[y * image.width + x] : 0;
                    if (b.bits == 4) out[n / 2] |= static_cast<uint8_t>(n % 2 == 0 ? (v & 15) << 4 : v & 15);
                    else if (b.bits == 8) out[n] = static_cast<uint8_t>(v);
                    else store_be16(out + 2 * n, v);
                }
            }
        }
    }
}

size_t align(size_t n) { return (n + kTplDataAlign - 1) / kTplDataAlign * kTplDataAlign; }

}  // namespace

std::vector<uint8_t> build_terrain(int k) {
    std::vector<uint8_t> bytes(kTerrainBytes, 0);
    // Heights run from -50 to 49.75 in steps of 0.25, and k shifts the pattern so that
    // neighbouring maps differ.
    for (size_t i = 0; i < kTerrainHeights; ++i)
        store_be_f32(&bytes[4 * i], static_cast<float>(static_cast<int>((i * 7 + k) % 400) - 200) * 0.25f);
    // The stages' cells name arenas that hold a battle (0 to 18), as on the retail disc; the
    // debug-only map025 holds any id.
    for (size_t i = 4 * kTerrainHeights; i < kTerrainBytes; ++i)
        bytes[i] = static_cast<uint8_t>(k < kDebugMap ? (i * 13 + k) % kBattleArenas : i * 13 + k);
    // Runs after the general cell pattern, which it overwrites. The patch is three rows by four
    // columns around the wall cell and has to lie within the 90 x 90 grid, or its columns would
    // spill into the next row.
    if (k == kCornerMap) {
        // A wall corner: one wall cell amid the cells of arena 10, as the retail map 16 has it.
        for (size_t row = kCornerWallRow - 1; row <= kCornerWallRow + 1; ++row)
            for (size_t column = kCornerWallColumn - 1; column <= kCornerWallColumn + 2; ++column)
                bytes[4 * kTerrainHeights + row * kTerrainSide + column] = kCornerArena;
        // Must follow the loops, which also write the arena's id to this cell.
        bytes[4 * kTerrainHeights + kCornerWallRow * kTerrainSide + kCornerWallColumn] = kWallCell;
    }
    return bytes;
}

std::vector<uint8_t> build_world_map(int k) {
    std::vector<uint8_t> bytes(4 * kWorldMapValues, 0);
    // Value i is 1.5 i - 200 + k, so map 0 runs from -200 to 262, each value exact in a float.
    for (size_t i = 0; i < kWorldMapValues; ++i)
        store_be_f32(&bytes[4 * i], static_cast<float>(i) * 1.5f - 200.0f + static_cast<float>(k));
    return bytes;
}

// All offsets are from the start of the file. One 16 x 16 I4 image without a palette has its
// header at 20, ending at 56, its texels at 64 and a file of 64 + 128 = 192 bytes.
std::vector<uint8_t> build_tpl(const std::vector<TplImageSpec>& images, uint8_t seed) {
    const size_t count = images.size();
    size_t at = kTplHeaderBytes + kTplDescriptorBytes * count;
    std::vector<size_t> image_header(count), palette_header(count, 0);
    for (size_t i = 0; i < count; ++i) {
        image_header[i] = at;
        at += kTplImageHeaderBytes;
        // A palette header directly follows its image's header, so headers are not evenly spaced
        // and each position is recorded. An image without a palette keeps 0 here, which its
        // descriptor then stores.
        if (images[i].palette_entries) palette_header[i] = at, at += kTplPaletteHeaderBytes;
    }
    std::vector<size_t> texels(count), palette(count, 0);
    for (size_t i = 0; i < count; ++i) {
        at = align(at);
        texels[i] = at;
        at += texel_bytes(images[i]);
        if (images[i].palette_entries) {
            at = align(at);
            palette[i] = at;
            at += size_t{images[i].palette_entries} * 2;
        }
    }
    // The zero fill matters: store_texels ORs into it, and header fields not written below stay 0.
    std::vector<uint8_t> b(align(at), 0);
    store_be32(&b[0], kTplMagic);
    store_be32(&b[4], static_cast<uint32_t>(count));
    store_be32(&b[8], static_cast<uint32_t>(kTplHeaderBytes));
    for (size_t i = 0; i < count; ++i) {
        const TplImageSpec& image = images[i];
        store_be32(&b[kTplHeaderBytes + kTplDescriptorBytes * i], static_cast<uint32_t>(image_header[i]));
        store_be32(&b[kTplHeaderBytes + kTplDescriptorBytes * i + 4], static_cast<uint32_t>(palette_header[i]));
        uint8_t* h = &b[image_header[i]];
        // Height comes before width in the file, the reverse of TplImageSpec's order.
        store_be16(h, image.height);
        store_be16(h + 2, image.width);
        store_be32(h + 4, image.format);
        store_be32(h + 8, static_cast<uint32_t>(texels[i]));
        store_be32(h + 12, image.wrap_s);
        store_be32(h + 16, image.wrap_t);
        store_be32(h + 20, image.filter);
        store_be32(h + 24, image.filter);
        // An empty texel list means a byte pattern, not a blank image; a blank one has to pass
        // zeros.
        if (!image.texels.empty()) {
            store_texels(image, &b[texels[i]]);
        } else {
            for (size_t k = 0; k < texel_bytes(image); ++k) b[texels[i] + k] = static_cast<uint8_t>(k * 7 + i * 13 + seed);
        }
        if (!image.palette_entries) continue;
        uint8_t* p = &b[palette_header[i]];
        store_be16(p, image.palette_entries);
        store_be32(p + 4, kPaletteRgb5a3);
        store_be32(p + 8, static_cast<uint32_t>(palette[i]));
        if (image.palette.empty()) {
            for (size_t k = 0; k < size_t{image.palette_entries} * 2; ++k)
                b[palette[i] + k] = static_cast<uint8_t>(k * 3 + seed);
        }
        // A list shorter than palette_entries leaves the remaining colours 0, and a longer one is
        // cut. After the pattern above, the list is empty and this loop does nothing.
        for (size_t k = 0; k < std::min<size_t>(image.palette.size(), image.palette_entries); ++k)
            store_be16(&b[palette[i] + 2 * k], image.palette[k]);
    }
    return b;
}

std::vector<uint8_t> build_system_archive() {
    std::vector<uint8_t> archive(kSystemOffsets[7], 0);
    for (size_t member = 0; member < 7; ++member) {
        std::vector<TplImageSpec> images;
        if (member == 0) {
            for (int style = 0; style < kWindowStyles; ++style) images.push_back(window_frame_image(style));
            for (int i = kWindowStyles; i < 12; ++i) {
                if (i == kClockFaceImage) images.push_back(clock_face_image());
                else if (i == kSlowHandImage || i == kFastHandImage) images.push_back(clock_hand_image(i == kFastHandImage));
                else if (i == kTargetMarkerImage) images.push_back(target_marker_image());
                else images.push_back({16, 16, kFormatI4, 0});
            }
        } else if (member == 1) {
            // The clear images pass 32 x 32 = 1,024 explicit zeros, because without them build_tpl
            // would draw its pattern.
            for (size_t i = 0; i < kLocEffectImages; ++i)
                images.push_back(i == kCursorEdgeImage   ? cursor_edge_image()
                                 : i >= kFirstClearImage ? TplImageSpec{32, 32, kFormatI4, 0, std::vector<uint16_t>(1024, 0)}
                                                         : TplImageSpec{32, 32, kFormatI4, 0});
        } else if (member == kTitleMember) {
            images = title_pictures();
        } else if (member == 2) {
            // The large image needs 153,600 bytes of texels; with the 19 small ones and the
            // headers the member is 155,104 bytes, within its room of 248,416.
            images.push_back({640, 480, kFormatI4, 0});
            for (int i = 1; i < 20; ++i) images.push_back({8, 8, kFormatI4, 0});
        } else {
            images.push_back({32, 32, kFormatI4, 0});
        }
        const std::vector<uint8_t> tpl = build_tpl(images, static_cast<uint8_t>(member));
        // A member must fit its room: the next copy would overwrite whatever ran past, and the
        // last member has only the buffer's end behind it.
        std::copy(tpl.begin(), tpl.end(), archive.begin() + kSystemOffsets[member]);
    }
    return archive;
}

std::vector<uint8_t> build_picture_archive() {
    std::vector<uint8_t> archive;
    for (size_t n = 0; n < kPictures; ++n) {
        std::vector<uint8_t> tpl = build_tpl({{kPictureEdge, kPictureEdge, kFormatCmpr, 0}}, static_cast<uint8_t>(n));
        // The headers pad to 64 bytes and the 96 x 96 CMPR texels take 4,608, exactly the 4,672 of
        // a record. A larger picture would be cut here, and record n must start at n x 4,672.
        tpl.resize(kPictureBytes, 0);
        archive.insert(archive.end(), tpl.begin(), tpl.end());
    }
    return archive;
}

std::vector<uint8_t> build_effect_archive() {
    constexpr uint16_t kEdge = 16;
    std::vector<TplImageSpec> images;
    for (int i = 0; i < kEffectTextures; ++i) images.push_back({kEdge, kEdge, kFormatI4, 0});
    std::vector<uint8_t> archive = build_tpl(images, 0x45);
    // resize cuts as well as pads, so kEffectArchiveBytes has to cover the whole texture file.
    archive.resize(kEffectArchiveBytes, 0);
    return archive;
}

std::vector<uint8_t> build_cue_archive() {
    std::vector<uint8_t> bytes(kCueTables * kCueTableBytes, 0);
    uint32_t n = 0;
    for (size_t t = 0; t < kCueTables; ++t) {
        uint8_t* table = &bytes[t * kCueTableBytes];
        for (size_t c = 0; c < kCuesPerTable; ++c, ++n) {
            // n runs on across tables, so types and sounds do not restart with each one: table 1
            // has n = 3, 4 and 5, types 3, 0 and 1, and first bytes 0x30, 0x00 and 0x10.
            table[kCueBytes * c] = static_cast<uint8_t>((n % kCueTypes) << kCueTypeShift);
            store_be16(table + kCueBytes * c + 2, static_cast<uint16_t>(kCueSoundBase + n % kCueSounds));
        }
        // The end has to be written, as a zero byte would read as a cue of type 0. It is 0xF0 at
        // byte 12.
        table[kCueBytes * kCuesPerTable] = kCueEnd << kCueTypeShift;
    }
    return bytes;
}

void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    files.push_back({kCueArchivePath, build_cue_archive()});
    files.push_back({kSystemArchivePath, build_system_archive()});
    files.push_back({kPictureArchivePath, build_picture_archive()});
    files.push_back({kEffectArchivePath, build_effect_archive()});
    char name[32];
    for (int k = 0; k < kMapFiles; ++k) {
        std::snprintf(name, sizeof name, "map%03d_map_%03d.dat", k, k);
        files.push_back({name, build_terrain(k)});
        std::snprintf(name, sizeof name, "map%03dW.dat", k);
        files.push_back({name, build_world_map(k)});
    }
    constexpr uint32_t kFormatRgb5a3 = 5;
    // A zero RGB5A3 texel has alpha 0, so the image is fully transparent.
    std::vector<uint8_t> clear = build_tpl({{4, 4, kFormatRgb5a3, 0, std::vector<uint16_t>(16, 0)}}, 0);
    clear.resize(kIconRecordBytes, 0);
    for (const auto& [path, records] : kClearIconArchives) {
        platform::dvd::disc_image::GcmFile archive{path, {}};
        for (uint32_t i = 0; i < records; ++i) archive.data.insert(archive.data.end(), clear.begin(), clear.end());
        files.push_back(std::move(archive));
    }
    // The texture archives the test disc has no pictures for, at the size their layout
    // gives and with every record an empty slot: the game finds each record it reads, and
    // the self test's walk over the disc's records reads them all.
    for (const auto& [path, length] : kEmptyTextureArchives) {
        platform::dvd::disc_image::GcmFile archive{path, {}};
        // Only the length is set; data stays empty, so no buffer of that size is built here.
        archive.length = length;
        files.push_back(std::move(archive));
    }
    // The disc banner, at the retail file's size: the mods group replaces it with smaller and larger files.
    std::vector<uint8_t> banner(kBannerBytes, 0);
    std::memcpy(banner.data(), "BNR1", 4);
    files.push_back({kBannerPath, std::move(banner)});
}

}  // namespace testdisc

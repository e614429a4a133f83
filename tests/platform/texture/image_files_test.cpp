// DDS and PNG readers and the DDS dump writer, on files built in the test:
// honest files of every accepted kind, and files that lie about their size.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "platform/os/file_io.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/image_files.h"
#include "tests/support/run_program.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/platform_byte_span.h"

namespace tex = platform::texture;
namespace fs = std::filesystem;
using test_images::DdsSpec;
using test_images::dds_file;

namespace {

using test_support::span;

// The bytes are all 0x5A. Callers here depend only on how many there are, not on their value.
std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0x5A); }



// The temporary stream is closed at the end of the statement, so the file is complete before a
// test reads it back.
void write_image_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(DdsRead, AcceptedFormatsGiveTheirGpuFormatAndEveryLevel) {
    struct Case {
        const char* name;
        DdsSpec spec;
        uint32_t format;
        uint64_t bytes;
    };
    // Four levels, 8x4, 4x2, 2x1 and 1x1, hold 32 + 8 + 2 + 1 = 43 texels, or 172 bytes. A side
    // that reaches 1 stays at 1.
    DdsSpec rgba{.width = 8, .height = 4, .mip_count = 4};
    DdsSpec bgra{.width = 4, .height = 4};
    // Swapping the red and blue masks is all that tells BGRA from RGBA here; the header has no
    // format number for it.
    bgra.masks[0] = 0x00FF0000;
    bgra.masks[2] = 0x000000FF;
    // Compressed sizes count whole blocks: DXT1 at 8x8 is four blocks of 8 bytes, BC7 at 8x4 is
    // two of 16. An ASTC block is 16 bytes whatever its footprint, so 12x12 and 8x5 are one block
    // each.
    const Case cases[] = {
        {"rgba8 with mips", rgba, WGPUTextureFormat_RGBA8Unorm, (32 + 8 + 2 + 1) * 4},
        {"bgra8", bgra, WGPUTextureFormat_BGRA8Unorm, 64},
        {"dxt1", DdsSpec{.width = 8, .height = 8, .fourcc = test_images::fourcc("DXT1")},
         WGPUTextureFormat_BC1RGBAUnorm, 4 * 8},
        {"dxt5", DdsSpec{.width = 4, .height = 4, .fourcc = test_images::fourcc("DXT5")},
         WGPUTextureFormat_BC3RGBAUnorm, 16},
        {"ati2", DdsSpec{.width = 4, .height = 4, .fourcc = test_images::fourcc("ATI2")},
         WGPUTextureFormat_BC5RGUnorm, 16},
        {"dx10 rgba8", DdsSpec{.width = 2, .height = 2, .dx10 = true, .dxgi_format = 28},
         WGPUTextureFormat_RGBA8Unorm, 16},
        {"dx10 bc7", DdsSpec{.width = 8, .height = 4, .dx10 = true, .dxgi_format = 98},
         WGPUTextureFormat_BC7RGBAUnorm, 32},
        {"dx10 astc 4x4 srgb", DdsSpec{.width = 4, .height = 4, .dx10 = true, .dxgi_format = 135},
         WGPUTextureFormat_ASTC4x4UnormSrgb, 16},
        {"dx10 astc 12x12", DdsSpec{.width = 12, .height = 12, .dx10 = true, .dxgi_format = 186},
         WGPUTextureFormat_ASTC12x12Unorm, 16},
        {"dx10 astc 8x5 srgb", DdsSpec{.width = 8, .height = 5, .dx10 = true, .dxgi_format = 155},
         WGPUTextureFormat_ASTC8x5UnormSrgb, 16},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(c.bytes);
        // The pattern does not repeat within 256 bytes, more than any case here uses, so data read
        // from a shifted offset fails the comparison.
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
        std::vector<uint8_t> file = dds_file(c.spec, data);
        file.push_back(0xEE);  // trailing bytes are ignored
        const std::optional<tex::ConvertedTexture> image = tex::read_dds_memory(span(file));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->format, c.format) << c.name;
        EXPECT_EQ(image->width, c.spec.width) << c.name;
        // A header count of 0 still stands for one level.
        EXPECT_EQ(image->mip_count, std::max(1u, c.spec.mip_count)) << c.name;
        ASSERT_EQ(image->data.length, c.bytes) << c.name;
        EXPECT_EQ(0, std::memcmp(image->data.data, data.data(), data.size())) << c.name;
    }
}

TEST(DdsRead, RefusesHeadersThatBreakARuleOrLieAboutTheData) {
    // Each case starts from an accepted 16x16 image, whose single level takes 16 * 16 * 4 = 1024
    // bytes, and changes only what it names, so the refusal can be put down to that change.
    auto with = [](auto change) {
        DdsSpec spec{.width = 16, .height = 16};
        change(spec);
        return spec;
    };
    struct Case {
        const char* name;
        DdsSpec spec;
        size_t data_bytes;
    };
    // A 256x256 chain ends at 1x1 after 9 levels, so 10 is one too many, and 1 << 20 bytes rules
    // out missing data as the cause. Five levels of 16x16 need 341 * 4 = 1364 bytes, and the case
    // gives one less. The first level of the last case alone is 2^64 bytes, which wraps to 0 in
    // 64-bit arithmetic, so a plain size product would seem to fit in 64 bytes.
    const Case cases[] = {
        {"more levels than the chain", with([](DdsSpec& s) { s.width = s.height = 256, s.mip_count = 10; }),
         1 << 20},
        {"mip count without mip caps", with([](DdsSpec& s) { s.mip_count = 4, s.mip_flags = false; }), 4096},
        {"cube map", with([](DdsSpec& s) { s.caps2 = 0x200; }), 1024},
        {"volume", with([](DdsSpec& s) { s.caps2 = 0x200000; }), 1024},
        {"dx10 srgb rgba8", with([](DdsSpec& s) { s.dx10 = true, s.dxgi_format = 29; }), 1024},
        {"dx10 array of 6", with([](DdsSpec& s) { s.dx10 = true, s.array_size = 6; }), 1024},
        {"dx10 not 2d", with([](DdsSpec& s) { s.dx10 = true, s.resource_dimension = 4; }), 1024},
        {"24-bit rgb", with([](DdsSpec& s) { s.bit_count = 24; }), 1024},
        {"unknown fourcc", with([](DdsSpec& s) { s.fourcc = test_images::fourcc("DXT3"); }), 1024},
        {"zero width", with([](DdsSpec& s) { s.width = 0; }), 1024},
        {"truncated inside the last level", with([](DdsSpec& s) { s.mip_count = 5; }), 1364 - 1},
        {"huge size, few bytes", with([](DdsSpec& s) { s.width = s.height = 0x40000000; }), 64},
        {"huge chain, few bytes",
         with([](DdsSpec& s) { s.width = s.height = 0x80000000u, s.mip_count = 32; }), 64},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = dds_file(c.spec, zeros(c.data_bytes));
        EXPECT_FALSE(tex::read_dds_memory(span(file))) << c.name;
        // The limit equals the largest side in the table, so no level is dropped for its size and
        // the same rules have to refuse the file.
        EXPECT_FALSE(tex::read_dds_memory_limited(span(file), 1u << 31)) << c.name;
    }
    // A one-level file without any mip flags is fine; a DX10 file cut inside its extra header is not.
    EXPECT_TRUE(tex::read_dds_memory(span(dds_file(with([](DdsSpec& s) { s.mip_flags = false; }), zeros(1024)))));
    // The ordinary header with its magic takes 128 bytes and the DX10 one 20 more. A length of 140
    // therefore ends inside the second.
    std::vector<uint8_t> dx10 = dds_file(with([](DdsSpec& s) { s.dx10 = true; }), {});
    dx10.resize(140);
    EXPECT_FALSE(tex::read_dds_memory(span(dx10)));
}

TEST(DdsRead, LimitedReadsKeepTheSmallEndOfTheChainFromMemoryAndFile) {
    // Nine levels take 256 down to 1, a full chain.
    const DdsSpec spec{.width = 256, .height = 256, .mip_count = 9};
    const std::vector<uint8_t> texels = test_images::rgba_chain(256, 256, 9);
    const std::vector<uint8_t> file = dds_file(spec, texels);
    const test_support::TempDir dir;
    const fs::path folder = dir.path();
    write_image_file(folder / "chain.dds", file);
    // Bytes of the 256 and 128 levels, which a limit of 64 leaves out. Levels are stored largest
    // first, so the kept ones are the tail of the data: 349524 - 327680 = 21844 bytes.
    const uint64_t skipped = (256 * 256 + 128 * 128) * 4;

    for (bool from_file : {false, true}) {
        // Both readers have to give the same answers, so one set of checks runs over each.
        auto read = [&](uint32_t limit) {
            return from_file ? tex::read_dds_file_limited(folder / "chain.dds", limit)
                             : tex::read_dds_memory_limited(span(file), limit);
        };
        const std::optional<tex::LimitedImage> small = read(64);
        ASSERT_TRUE(small);
        // complete tells whether the image holds the file's whole chain. It is false here because
        // two levels were left out, and true below at limit 256.
        EXPECT_FALSE(small->complete);
        EXPECT_EQ(small->image.width, 64u);
        EXPECT_EQ(small->image.mip_count, 7u);
        ASSERT_EQ(small->image.data.length, texels.size() - skipped);
        EXPECT_EQ(0, std::memcmp(small->image.data.data, texels.data() + skipped, small->image.data.length));

        const std::optional<tex::LimitedImage> whole = read(256);
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->complete);
        EXPECT_EQ(whole->image.mip_count, 9u);
        // Even the 1x1 level is larger than 0, so nothing can be kept.
        EXPECT_FALSE(read(0));
    }
    // A large image without a chain has no small end.
    const std::vector<uint8_t> flat = dds_file(DdsSpec{.width = 512, .height = 512}, zeros(512 * 512 * 4));
    // The only level is 512 wide, and the reader does not scale it down to meet the limit.
    EXPECT_FALSE(tex::read_dds_memory_limited(span(flat), 64));
    // A file shorter than the range its header promises gives nothing.
    std::vector<uint8_t> cut = file;
    // The missing byte belongs to the 1x1 level, which falls in the range that a limit of 64
    // reads, so the read comes up short although the large levels are intact.
    cut.resize(cut.size() - 1);
    write_image_file(folder / "cut.dds", cut);
    EXPECT_FALSE(tex::read_dds_file_limited(folder / "cut.dds", 64));
    EXPECT_FALSE(tex::read_dds_file_limited(folder / "missing.dds", 64));
}

TEST(PngRead, EveryColourTypeBecomesEightBitRgba) {
    // 8-bit RGBA kept as is.
    std::vector<uint8_t> rgba = test_images::rgba_chain(3, 2, 1);
    // The built file is a temporary that dies with this statement, so the image checked below has
    // to own its texels.
    std::optional<tex::ConvertedTexture> image =
        tex::read_png_memory(span(test_images::png_file({.width = 3, .height = 2}, rgba)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    ASSERT_EQ(image->data.length, rgba.size());
    EXPECT_EQ(0, std::memcmp(image->data.data, rgba.data(), rgba.size()));

    // 16-bit grey: the high byte, repeated, and opaque alpha.
    const std::vector<uint8_t> grey = {0x12, 0x34, 0xAB, 0xCD};
    // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12 in red, green and blue, and
    // the low byte is dropped.
    image = tex::read_png_memory(span(test_images::png_file(
        {.width = 2, .height = 1, .bit_depth = 16, .colour_type = PNG_COLOR_TYPE_GRAY}, grey)));
    ASSERT_TRUE(image);
    const std::vector<uint8_t> grey_rgba = {0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB, 255};
    ASSERT_EQ(image->data.length, 8u);
    EXPECT_EQ(std::vector<uint8_t>(image->data.data, image->data.data + 8), grey_rgba);

    // A 4-bit palette with a transparency chunk for its first two entries.
    test_images::PngSpec palette{.width = 4, .height = 1, .bit_depth = 4, .colour_type = PNG_COLOR_TYPE_PALETTE};
    palette.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    palette.transparency = {0, 128};
    // Two indices share a byte, the high half first, so 0x01 0x20 reads as entries 0, 1, 2, 0.
    // Entry 2 has no transparency value and becomes opaque, and entry 0 keeps its colour despite
    // alpha 0.
    image = tex::read_png_memory(span(test_images::png_file(palette, {0x01, 0x20})));
    ASSERT_TRUE(image);
    const std::vector<uint8_t> expected = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 10, 20, 30, 0};
    ASSERT_EQ(image->data.length, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(image->data.data, image->data.data + expected.size()), expected);

    // Interlaced RGB gets filler alpha.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
    image = tex::read_png_memory(span(test_images::png_file(
        {.width = 8, .height = 8, .colour_type = PNG_COLOR_TYPE_RGB, .interlace = PNG_INTERLACE_ADAM7}, rgb)));
    ASSERT_TRUE(image);
    // Pixel 63 is the bottom right corner. Adam7 spreads the rows over seven passes, so finding
    // its blue, 3 * 63 = 189, at this offset shows that the passes were put back in place.
    EXPECT_EQ(image->data.data[63 * 4 + 2], uint8_t(3 * 63));
    EXPECT_EQ(image->data.data[63 * 4 + 3], 255);
}

TEST(PngRead, CutOrLyingFilesAreRefused) {
    const std::vector<uint8_t> file =
        test_images::png_file({.width = 16, .height = 16}, test_images::rgba_chain(16, 16, 1));
    // The cuts leave nothing, the signature alone, a header broken one byte into its checksum,
    // half the file, and a file short of only its last byte. Even that last one is refused,
    // although the pixel data is all there.
    for (size_t cut : {size_t(0), size_t(8), size_t(30), file.size() / 2, file.size() - 1}) {
        EXPECT_FALSE(tex::read_png_memory(tex::ByteSpan{file.data(), cut})) << cut;
    }
    // A header that claims a picture far larger than its compressed data could hold.
    std::vector<uint8_t> lying = file;
    const uint32_t huge = 60000;
    // Width sits at offset 16 and height at 20, both big-endian, so 60000 is written as 00 00 EA
    // 60. As RGBA such a picture would take 14.4 billion bytes.
    for (int i = 0; i < 4; ++i) lying[16 + i] = lying[20 + i] = uint8_t(huge >> (24 - 8 * i));
    // Keep the header's checksum right so that only the size is wrong.
    const uint32_t crc = uint32_t(::crc32(::crc32(0, nullptr, 0), lying.data() + 12, 17));
    for (int i = 0; i < 4; ++i) lying[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(tex::read_png_memory(span(lying)));
    EXPECT_FALSE(tex::read_png_file("/nonexistent/texture.png"));
}

TEST(DdsWrite, DumpFileReadsBackAsTheSameTexels) {
    const test_support::TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "texture_dumps";  // not there yet
    const std::vector<uint8_t> texels = test_images::rgba_chain(5, 3, 1);
    // The writer has to create the missing folder itself.
    ASSERT_TRUE(tex::write_dds_rgba8(folder / "a.dds", 5, 3, span(texels)));
    const std::optional<std::vector<uint8_t>> file = platform::io::read_file(folder / "a.dds");
    ASSERT_TRUE(file);
    // The magic and the ordinary header take 4 + 124 = 128 bytes, with no DX10 header, and the
    // rows follow without padding: 60 bytes for 5x3.
    EXPECT_EQ(file->size(), 128u + 5 * 3 * 4);
    const std::optional<tex::ConvertedTexture> image = tex::read_dds_memory(span(*file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    EXPECT_EQ(std::vector<uint8_t>(image->data.data, image->data.data + image->data.length), texels);
    // 5x4 needs 80 bytes and the span holds 60.
    EXPECT_FALSE(tex::write_dds_rgba8(folder / "b.dds", 5, 4, span(texels)));  // wrong pixel count
}

// Screenshot files: pixels written as a PNG and read back, the sentences of a
// shot that cannot be taken, and the small helpers.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/system/screenshot.h"
#include "tests/support/run_program.h"

namespace {

// A decoded image with three bytes per pixel and no padding between rows. at() does no bounds
// check, so x must stay below width and y below height; it points at the red byte, with green and
// blue after it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads in libpng's two phases: the header first, then the pixels. A file that is not stored as
// 8-bit RGB still fills the picture, but the answer is false.
bool read_png(const std::string& path, Picture* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The file itself must be plain 8-bit RGB without alpha.
    bool rgb = image.format == PNG_FORMAT_RGB;
    // The stored format has to be compared before this assignment, which replaces it with the
    // format libpng converts to. PNG_IMAGE_SIZE below depends on it too: 200x150 in RGB needs
    // 90,000 bytes.
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which Picture::at relies on.
    bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
    return ok && rgb;
}

TEST(Screenshot, PixelsAreWrittenAsRgbPngAndAFileThatCannotBeWrittenSaysWhy) {
    test_support::TempDir dir;
    constexpr int kWidth = 200, kHeight = 150;
    std::vector<uint8_t> rgba(size_t{kWidth} * kHeight * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 0x20;
        rgba[i + 1] = 0x80;
        rgba[i + 2] = 0xC0;
        rgba[i + 3] = 0x11;  // alpha is dropped
    }
    // The bottom right pixel alone gets another red, at byte (149 * 200 + 199) * 4 = 119,996. A
    // picture that is flipped, mirrored or short of its last row would not show it at (199, 149).
    rgba[(size_t{149} * kWidth + 199) * 4] = 0xFE;
    const std::string path = dir.file("shot.png");
    char why[kScreenshotErrorBytes] = {};
    ASSERT_TRUE(screenshot_write_png(path.c_str(), rgba.data(), kWidth, kHeight, why, sizeof why)) << why;
    Picture picture;
    ASSERT_TRUE(read_png(path, &picture));
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    const uint8_t* p = picture.at(99, 75);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x20, 0x80, 0xC0}));
    EXPECT_EQ(picture.at(199, 149)[0], 0xFE);

    // The writer does not create folders, so the open fails. The reason starts with the path and
    // ends with the system's own error text.
    const std::string in_missing_folder = dir.file("no/such/folder/shot.png");
    EXPECT_FALSE(screenshot_write_png(in_missing_folder.c_str(), rgba.data(), kWidth, kHeight, why, sizeof why));
    EXPECT_EQ(std::string(why), in_missing_folder + " cannot be written: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(in_missing_folder));
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The inner call with a null buffer gives zlib's starting value. A PNG chunk's CRC covers its type
// and data but not its length field, so callers pass the address of the type and add 4 to the
// data's size.
uint32_t crc_of(const uint8_t* bytes, size_t length) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(length)));
}

// The file holds the signature, IHDR, one IDAT and IEND; the IDAT is a zlib
// stream of the unfiltered rows in stored blocks of at most 65,535 bytes.
TEST(Screenshot, TheFileIsUnfilteredRowsInStoredBlocksOfOneIdat) {
    // What a stored block begins with. Bit 0 of the header marks the last block and the two type
    // bits above it are 0 for stored data.
    struct Block {
        uint8_t header;
        uint16_t length;
    };
    // raw_size is height * (1 + 3 * width), the 1 being each row's filter byte. 200x200 gives 200
    // * 601 = 120,200 bytes, split into 65,535 and 54,665. A width of 28 makes rows of 85 bytes,
    // and 771 of those fill one block exactly.
    struct Case {
        int32_t width, height;
        size_t raw_size;
        std::vector<Block> blocks;
    } cases[] = {
        {100, 100, 30100, {{0x01, 30100}}},
        {200, 200, 120200, {{0x00, 65535}, {0x01, 54665}}},
        {28, 771, 65535, {{0x01, 65535}}},  // exactly one full block, no empty one after it
        {28, 772, 65620, {{0x00, 65535}, {0x01, 85}}},
    };
    test_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        // raw is what the zlib stream must carry, filter bytes included; rgb is what a PNG reader
        // must give back.
        std::vector<uint8_t> raw, rgb;
        for (int32_t y = 0; y < c.height; ++y) {
            raw.push_back(0);  // no filter
            for (int32_t x = 0; x < c.width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * c.width + x) * 4];
                // The colours change along both axes and wrap at 256, so swapped channels or
                // shifted rows show up. At x = 40, y = 3 they are 27, 39 and 43. The alpha value
                // goes into neither expected buffer.
                const uint8_t pixel[4] = {uint8_t(x * 7 + y), uint8_t(y * 13), uint8_t(x ^ y), 0x5A};
                std::memcpy(p, pixel, 4);
                raw.insert(raw.end(), pixel, pixel + 3);
                rgb.insert(rgb.end(), pixel, pixel + 3);
            }
        }
        ASSERT_EQ(raw.size(), c.raw_size);
        const std::string path = dir.file("layout.png");
        char why[kScreenshotErrorBytes] = {};
        ASSERT_TRUE(screenshot_write_png(path.c_str(), rgba.data(), c.width, c.height, why, sizeof why)) << why;
        const std::vector<uint8_t> png = file_bytes(path);

        // Added to the rows are the 2-byte zlib header, 5 bytes in front of each block and the
        // 4-byte checksum. For 200x200 that is 120,200 + 2 + 10 + 4 = 120,216.
        const size_t idat_size = c.raw_size + 2 + 5 * c.blocks.size() + 4;
        // Each chunk costs 12 bytes besides its data: length, type and CRC. This check must stop
        // the test on failure, because the reads below use offsets worked out from these sizes.
        ASSERT_EQ(png.size(), 8 + (12 + 13) + (12 + idat_size) + 12);
        EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
                  (std::vector<uint8_t>{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
        const uint8_t* ihdr = png.data() + 8;
        EXPECT_EQ(platform::load_be32(ihdr), 13u);
        EXPECT_EQ(std::string(ihdr + 4, ihdr + 8), "IHDR");
        EXPECT_EQ(platform::load_be32(ihdr + 8), uint32_t(c.width));
        EXPECT_EQ(platform::load_be32(ihdr + 12), uint32_t(c.height));
        // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and
        // no interlacing.
        EXPECT_EQ(std::vector<uint8_t>(ihdr + 16, ihdr + 21), (std::vector<uint8_t>{8, 2, 0, 0, 0}));
        EXPECT_EQ(platform::load_be32(ihdr + 21), crc_of(ihdr + 4, 4 + 13));

        const uint8_t* idat = ihdr + 25;
        EXPECT_EQ(platform::load_be32(idat), idat_size);
        EXPECT_EQ(std::string(idat + 4, idat + 8), "IDAT");
        const uint8_t* z = idat + 8;
        // 0x78 means deflate with a 32 KB window. The second byte makes the pair, read as one
        // big-endian number, a multiple of 31 as zlib demands: 0x7801 = 30,721 = 31 * 991.
        EXPECT_EQ(z[0], 0x78);
        EXPECT_EQ(z[1], 0x01);
        // at moves through the zlib stream and raw_at through the rows. They drift apart by 5
        // bytes per block, and after the loop at stands on the checksum.
        size_t at = 2, raw_at = 0;
        for (const Block& b : c.blocks) {
            EXPECT_EQ(z[at], b.header);
            EXPECT_EQ(platform::load_le16(z + at + 1), b.length);
            // The length is repeated with its bits inverted: 30,100 is 0x7594, so 0x8A6B follows.
            // The cast drops the upper bits that ~ sets after promotion to int.
            EXPECT_EQ(platform::load_le16(z + at + 3), uint16_t(~b.length));
            EXPECT_TRUE(std::equal(z + at + 5, z + at + 5 + b.length, raw.begin() + raw_at));
            at += 5 + b.length;
            raw_at += b.length;
        }
        // Adler-32 is taken over the uncompressed rows and stored big-endian, unlike the
        // little-endian block lengths.
        EXPECT_EQ(platform::load_be32(z + at),
                  uint32_t(adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()))));
        EXPECT_EQ(platform::load_be32(idat + 8 + idat_size), crc_of(idat + 4, 4 + idat_size));

        const uint8_t* iend = idat + 12 + idat_size;
        EXPECT_EQ(std::vector<uint8_t>(iend, iend + 12),
                  (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));

        // The checks above follow the layout byte by byte; here libpng decodes the same file
        // independently.
        Picture picture;
        ASSERT_TRUE(read_png(path, &picture));
        EXPECT_TRUE(picture.rgb == rgb) << "libpng reads other pixels back";
    }
}

// A window 64 pixels or less across or down (a minimised one) gives no file
// and no scaled picture.
TEST(Screenshot, AWindowOf64PixelsOrLessAcrossOrDownGivesNoScreenshot) {
    struct Case {
        uint32_t width, height;
        bool taken;
    } cases[] = {{64, 480, false}, {640, 64, false}, {0, 0, false}, {65, 65, true}, {640, 480, true}};
    test_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        platform::gpu::CapturedFrame frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.rgba.assign(size_t(c.width) * c.height * 4, 0x80);
        // Each size has its own file name, so a file left by one case cannot pass for the result
        // of another.
        const std::string path = dir.file(std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        char why[kScreenshotErrorBytes] = {};
        EXPECT_EQ(screenshot_save_frame(path.c_str(), frame, why, sizeof why), c.taken ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(path), c.taken);
        if (!c.taken) {
            EXPECT_STREQ(why, "the window is too small to take (is it minimised?)");
        }

        // Starting from -1 shows that a refusal really writes 0 into both sizes. No width here
        // exceeds the limit of 1280, so an accepted frame keeps its size.
        int32_t w = -1, h = -1;
        uint8_t* scaled = screenshot_scale_frame(frame, 1280, &w, &h);
        EXPECT_EQ(scaled != nullptr, c.taken);
        EXPECT_EQ(w, c.taken ? int32_t(c.width) : 0);
        EXPECT_EQ(h, c.taken ? int32_t(c.height) : 0);
        // The caller owns the scaled pixels and releases them with free, which accepts the null of
        // a refused frame.
        std::free(scaled);
    }
}

// Without the SDK's graphics device (the SDK layer is not started here) a capture
// fails and says why.
TEST(Screenshot, WithoutAGraphicsDeviceThereIsNoCapture) {
    test_support::TempDir dir;
    const std::string path = dir.file("game.png");
    char why[kScreenshotErrorBytes] = {};
    EXPECT_EQ(screenshot_save_png(path.c_str(), why, sizeof why), 0);
    EXPECT_STREQ(why, "no graphics device is running");
    EXPECT_FALSE(std::filesystem::exists(path));
    int32_t w = -1, h = -1;
    EXPECT_EQ(screenshot_capture_scaled(&w, &h, 1280), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Screenshot, ScaleStepDelayAndTimestampedName) {
    // The step is the width divided by the limit, rounded up: 5000 / 1280 is about 3.9, so 4. A
    // limit of zero or less means no scaling, a step of 1.
    struct Step {
        int32_t width, max_width, step;
    } steps[] = {{1920, 1280, 2}, {1280, 1280, 1}, {1281, 1280, 2}, {5000, 1280, 4}, {1920, 0, 1}, {1920, -3, 1}};
    for (const Step& s : steps) EXPECT_EQ(screenshot_scale_step(s.width, s.max_width), s.step) << s.width;

    // The whole text has to be a number, so "12ms" gives 0 and not 12. Unset, empty and negative
    // values give 0 as well.
    struct Delay {
        const char* text;
        int32_t ms;
    } delays[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"-5", 0}, {"abc", 0}, {"12ms", 0}, {"250", 250}};
    for (const Delay& d : delays) EXPECT_EQ(screenshot_delay_ms(d.text), d.ms) << (d.text ? d.text : "(unset)");

    // tm_year counts from 1900 and tm_mon from 0, so month 0 has to come out as 01 in the name.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    char path[kScreenshotPathBytes];
    ASSERT_TRUE(screenshot_timestamped_path("shots", when, path, sizeof path));
    EXPECT_STREQ(path, "shots/talvor_qz_20260105_070809.png");
    // The path needs 35 characters and a terminator, so 20 bytes are too few and the call must
    // report failure.
    char small[20];
    EXPECT_FALSE(screenshot_timestamped_path("shots", when, small, sizeof small));
}

}  // namespace

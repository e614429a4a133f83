// The recorder's PNG writer: the chunks, their CRCs and the filtered rows that
// the compressed data inflates to.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/system/png_writer.h"

namespace {

// The data of the chunk at `at` and the offset of the next one.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    // As stored in the file; the tests compute their own to compare.
    uint32_t crc;
};

std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, so the next lies 12 + n further: a 13-byte IHDR at 8 puts it at 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = platform::load_be32(png.data() + at);
        Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
                std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + n),
                platform::load_be32(png.data() + at + 8 + n)};
        out.push_back(c);
        at += 12 + n;
    }
    return out;
}

// `size` is only an upper bound. uncompress sets n to the bytes it wrote and the result is cut to
// that, so comparing it checks the length too.
std::vector<uint8_t> inflate(const std::vector<uint8_t>& data, size_t size) {
    std::vector<uint8_t> out(size);
    uLongf n = size;
    EXPECT_EQ(uncompress(out.data(), &n, data.data(), data.size()), Z_OK);
    out.resize(n);
    return out;
}

TEST(PngWriter, AOnePixelFrameIsAValidFileWhoseDataIsOneSubFilteredRow) {
    const uint8_t pixel[3] = {10, 200, 90};
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb8(pixel, 1, 1, png));
    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));
    const std::vector<Chunk> c = chunks(png);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].type, "IHDR");
    // Width 1 and height 1 as big-endian words, then 8 bits a channel, colour type 2 (RGB), and
    // zeros for compression, filter method and no interlacing.
    EXPECT_EQ(c[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
    EXPECT_EQ(c[1].type, "IDAT");
    // The leading 1 is the row's Sub filter; the first pixel has none to its left and stays as it
    // is.
    EXPECT_EQ(inflate(c[1].data, 16), (std::vector<uint8_t>{1, 10, 200, 90}));
    EXPECT_EQ(c[2].type, "IEND");
    EXPECT_EQ(c[2].crc, 0xAE426082u);
    for (const Chunk& k : c) {
        // A chunk's CRC covers its type and data but not its length.
        std::vector<uint8_t> typed(k.type.begin(), k.type.end());
        typed.insert(typed.end(), k.data.begin(), k.data.end());
        EXPECT_EQ(k.crc, crc32(0, typed.data(), static_cast<uInt>(typed.size()))) << k.type;
    }
}

TEST(PngWriter, RowsHoldTheDifferenceToThePixelBeforeModulo256) {
    const uint8_t pixels[2 * 2 * 3] = {5, 6, 7, 1, 2, 250, 9, 9, 9, 9, 9, 9};
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb8(pixels, 2, 2, png));
    // In the first row the second pixel becomes 1-5, 2-6 and 250-7, stored as 252, 252 and 243.
    // The second row starts afresh with 9, 9, 9, taking nothing from the row above.
    EXPECT_EQ(inflate(chunks(png)[1].data, 64), (std::vector<uint8_t>{1, 5, 6, 7, 252, 252, 243, 1, 9, 9, 9, 0, 0, 0}));
}

}  // namespace

/*
 * Builds whole PNG files in a byte vector from tightly packed 8-bit RGB rows. Both encoders first
 * lay out the scanlines, each a filter byte followed by width * 3 bytes, then turn them into one
 * zlib stream and pass it to assemble, which frames it in chunks. One encoder lets zlib compress
 * Sub-filtered rows; the other writes the zlib stream by hand from stored blocks. Nothing is kept
 * between calls.
 */
#include "port/src/system/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"

namespace {

constexpr int kZlibLevel = 3;
constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint8_t kColourTruecolour = 2;
// zlib header: deflate with a 32 KiB window, no preset dictionary, and check bits
// that make the pair a multiple of 31.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};
// A stored block gives its length in 16 bits, so longer data has to be split.
constexpr size_t kStoredBlockMax = 65535;
constexpr uint8_t kStoredBlock = 0x00, kStoredFinalBlock = 0x01;

// Signature, IHDR, one IDAT holding `zlib_data`, IEND.
void assemble(uint32_t width, uint32_t height, const uint8_t* zlib_data, size_t zlib_size, std::vector<uint8_t>& out) {
    uint8_t header[13];
    platform::store_be32(header, width);
    platform::store_be32(header + 4, height);
    header[8] = 8;
    header[9] = kColourTruecolour;
    // Compression method 0 (deflate), filter method 0 (a filter byte on each row) and no
    // interlacing.
    header[10] = header[11] = header[12] = 0;
    // Replaces whatever out held, while the chunks after it append.
    out.assign(kSignature, kSignature + sizeof kSignature);
    png_append_chunk(out, "IHDR", header, sizeof header);
    png_append_chunk(out, "IDAT", zlib_data, zlib_size);
    png_append_chunk(out, "IEND", nullptr, 0);
}

}  // namespace

// Works on the raw, uninverted register so that calls can be chained: start with 0xFFFFFFFF and
// invert the last result. The two inversions here undo the ones zlib makes itself.
uint32_t png_crc_update(uint32_t crc, const uint8_t* bytes, size_t length) {
    // zlib's CRC-32 is PNG's (reflected 0xEDB88320); it takes and gives the finished value.
    return ~static_cast<uint32_t>(crc32(~crc & 0xFFFFFFFFu, bytes, static_cast<uInt>(length)));
}

void png_append_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
    uint8_t word[4];
    platform::store_be32(word, static_cast<uint32_t>(length));
    out.insert(out.end(), word, word + 4);
    const uint8_t* t = reinterpret_cast<const uint8_t*>(type);
    out.insert(out.end(), t, t + 4);
    if (length > 0) out.insert(out.end(), data, data + length);
    // The checksum covers the type and the data but not the length field.
    uint32_t crc = png_crc_update(0xFFFFFFFFu, t, 4);
    // IEND passes a null pointer, which zlib's crc32 answers with its starting value; the sum over
    // the type would be lost without this test.
    if (length > 0) crc = png_crc_update(crc, data, length);
    platform::store_be32(word, ~crc);
    out.insert(out.end(), word, word + 4);
}

bool png_encode_rgb8(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    const size_t row = size_t{width} * 3;
    std::vector<uint8_t> filtered((row + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + row * y;
        uint8_t* dst = filtered.data() + (row + 1) * y;
        dst[0] = kFilterSub;
        // Each byte becomes its difference, modulo 256, from the same channel one pixel to the
        // left: pixels 10,20,30 and 12,19,30 are stored as 10,20,30,2,255,0.
        for (size_t i = 0; i < row; ++i) dst[1 + i] = static_cast<uint8_t>(src[i] - (i >= 3 ? src[i - 3] : 0));
    }
    uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packed_size);
    // packed_size goes in as the room available and comes back as the bytes used, so it, not
    // packed.size(), is what assemble gets.
    if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), kZlibLevel) !=
        Z_OK)
        return false;
    assemble(width, height, packed.data(), packed_size, out);
    return true;
}

void png_encode_rgb8_stored(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    const size_t row = size_t{width} * 3;
    std::vector<uint8_t> raw((row + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* dst = raw.data() + (row + 1) * y;
        dst[0] = kFilterNone;
        std::memcpy(dst + 1, pixels + row * y, row);
    }
    // An empty image still needs its one final block.
    const size_t blocks = raw.empty() ? 1 : (raw.size() + kStoredBlockMax - 1) / kStoredBlockMax;
    std::vector<uint8_t> zlib_data;
    zlib_data.reserve(sizeof kZlibHeader + 5 * blocks + raw.size() + 4);
    zlib_data.assign(kZlibHeader, kZlibHeader + sizeof kZlibHeader);
    for (size_t i = 0; i < blocks; ++i) {
        const size_t at = i * kStoredBlockMax;
        // For 100 x 250 pixels raw has 301 * 250 = 75250 bytes, which makes blocks of 65535 and
        // 9715.
        const uint16_t length = static_cast<uint16_t>(std::min(kStoredBlockMax, raw.size() - at));
        uint8_t block[5];
        block[0] = i + 1 == blocks ? kStoredFinalBlock : kStoredBlock;
        platform::store_le16(block + 1, length);
        // Deflate wants the length again with its bits flipped; a reader rejects a block where the
        // two disagree.
        platform::store_le16(block + 3, static_cast<uint16_t>(~length));
        zlib_data.insert(zlib_data.end(), block, block + sizeof block);
        zlib_data.insert(zlib_data.end(), raw.begin() + at, raw.begin() + at + length);
    }
    uint8_t check[4];
    // The zlib stream ends with the Adler-32 of the unpacked bytes, filter bytes included; the
    // inner call gives the starting value.
    platform::store_be32(check, static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), raw.data(),
                                                              static_cast<uInt>(raw.size()))));
    zlib_data.insert(zlib_data.end(), check, check + sizeof check);
    assemble(width, height, zlib_data.data(), zlib_data.size(), out);
}

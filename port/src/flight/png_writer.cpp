/*
 * Encodes a frame by filtering its rows, compressing them in one call and wrapping the result in
 * three chunks: header, data, end. Each chunk carries a CRC that png_append_chunk builds with
 * png_crc_update. The output vector is first touched after compression has succeeded.
 */
#include "port/src/flight/png_writer.h"

#include <zlib.h>

#include "platform/core/byte_order.h"

namespace {

constexpr int kZlibLevel = 3;
constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint8_t kColourTruecolour = 2;

}  // namespace

// Works on the running, uncomplemented value: start with 0xFFFFFFFF, feed the pieces in order and
// complement the last result, as png_append_chunk does.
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
    // The CRC covers type and data but not the length. An empty chunk such as IEND skips the data
    // steps and takes 12 bytes.
    uint32_t crc = png_crc_update(0xFFFFFFFFu, t, 4);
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
        // Each byte is stored as its difference from the same channel one pixel to the left,
        // modulo 256. Pixels (10, 20, 30), (12, 20, 29) become 10, 20, 30, 2, 0, 255.
        for (size_t i = 0; i < row; ++i) dst[1 + i] = static_cast<uint8_t>(src[i] - (i >= 3 ? src[i - 3] : 0));
    }
    // Room for the worst case; compress2 then lowers packed_size to the real length, which is why
    // the data chunk uses it and not packed.size().
    uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), kZlibLevel) !=
        Z_OK)
        return false;
    uint8_t header[13];
    platform::store_be32(header, width);
    platform::store_be32(header + 4, height);
    header[8] = 8;
    header[9] = kColourTruecolour;
    header[10] = header[11] = header[12] = 0;
    out.assign(kSignature, kSignature + sizeof kSignature);
    png_append_chunk(out, "IHDR", header, sizeof header);
    png_append_chunk(out, "IDAT", packed.data(), packed_size);
    png_append_chunk(out, "IEND", nullptr, 0);
    return true;
}

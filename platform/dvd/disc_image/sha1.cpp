// SHA-1 (FIPS 180-4). Each instance is independent.
#include "platform/dvd/disc_image/sha1.h"

#include <cstring>

#include "platform/core/byte_order.h"

namespace platform::dvd::disc_image {

namespace {
// Computes a SHA-1 digest from data given in pieces of any size. update feeds whole 64-byte blocks
// to block, which folds them into the five state words, and buffers the remainder; finish pads,
// adds the length and writes the state big-endian. An instance serves one message, since finish
// changes the state it reports.
uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

Sha1::Sha1() : h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::block(const uint8_t* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(p + 4 * i);
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        const uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d; d = c; c = rotl(b, 30); b = a; a = t;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d; h_[4] += e;
}

void Sha1::update(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    total_ += length;
    while (length > 0) {
        // Whole blocks skip the buffer, but only when it is empty; otherwise earlier bytes would
        // be hashed out of order.
        if (buffered_ == 0 && length >= 64) {
            block(p);
            p += 64;
            length -= 64;
            continue;
        }
        const size_t piece = length < 64 - buffered_ ? length : 64 - buffered_;
        std::memcpy(buffer_ + buffered_, p, piece);
        buffered_ += piece;
        p += piece;
        length -= piece;
        if (buffered_ == 64) {
            block(buffer_);
            buffered_ = 0;
        }
    }
}

void Sha1::finish(uint8_t digest[kSha1Bytes]) {
    // Taken before padding, because update also counts the padding bytes in total_.
    const uint64_t bits = total_ * 8;
    const uint8_t pad = 0x80;
    // The zeros that follow stop at 56, leaving 8 bytes for the length. A 55-byte message needs
    // none; a 56-byte one needs 63 and spills into a second block.
    update(&pad, 1);
    const uint8_t zero = 0;
    while (buffered_ != 56) update(&zero, 1);
    uint8_t length[8];
    store_be64(length, bits);
    update(length, 8);
    for (int i = 0; i < 5; ++i) store_be32(digest + 4 * i, h_[i]);
}

void sha1(const void* data, size_t length, uint8_t digest[kSha1Bytes]) {
    Sha1 hash;
    hash.update(data, length);
    hash.finish(digest);
}

}  // namespace platform::dvd::disc_image

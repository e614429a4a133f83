/*
 * Computes SHA-1 with a portable compression and hands the digest out as hex text. A context goes
 * through init, then updates of whatever length, then one final. sha_absorb and sha_pad do the
 * buffering and call back into the block loop here, so the compression sees only whole 64-byte
 * blocks. The hex writer is not specific to SHA-1.
 */
#include "port/src/system/sha.h"
#include "port/src/system/sha_blocks.h"

#include <cstring>

namespace {

constexpr uint32_t kSha1Initial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t load_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void sha1_compress(uint32_t state[5], const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
    // Each word is built from earlier ones, so w fills in ascending order: w[16] reads w[13],
    // w[8], w[2] and w[0].
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999u;
        else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1u;
        else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
        else f = b ^ c ^ d, k = 0xCA62C1D6u;
        uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

// out must hold 2 * count + 1 characters: a 20-byte digest takes 41.
void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * count] = '\0';
}

void sha1_init(Sha1Ctx* ctx) {
    std::memcpy(ctx->state, kSha1Initial, sizeof kSha1Initial);
    ctx->total_bytes = 0;
    ctx->fill = 0;
}

namespace {
void sha1_compress_blocks(uint32_t state[5], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) sha1_compress(state, blocks + i * kShaBlockBytes);
}
}  // namespace

void sha1_update(Sha1Ctx* ctx, const void* data, size_t length) { sha_absorb(ctx, data, length, sha1_compress_blocks); }

void sha1_final_hex(Sha1Ctx* ctx, char out[kSha1HexBytes]) {
    // Padding changes the context, so it needs sha1_init before it can hash another message. The
    // digest then takes each state word highest byte first: 0x67452301 would give 67 45 23 01.
    sha_pad(ctx, sha1_compress_blocks);
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(ctx->state[i] >> (24 - 8 * j));
    sha_bytes_to_hex(digest, sizeof digest, out);
}

void sha1_hex(const void* data, size_t length, char out[kSha1HexBytes]) {
    Sha1Ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, data, length);
    sha1_final_hex(&ctx, out);
}

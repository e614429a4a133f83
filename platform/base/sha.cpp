#include "platform/base/sha.h"

#include <openssl/evp.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/byte_order.h"

namespace platform {

namespace {

// libcrypto fails these calls only when it cannot allocate or has lost its own
// digest tables; a wrong digest would be worse than stopping.
void must(int ok) {
    if (ok != 1) std::abort();
}

EVP_MD_CTX* started(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, const EVP_MD* kind) {
    if (!evp) evp.reset(EVP_MD_CTX_new());
    if (!evp) std::abort();
    must(EVP_DigestInit_ex(evp.get(), kind, nullptr));
    return evp.get();
}

void finish(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, uint8_t* out) {
    unsigned int length = 0;
    must(EVP_DigestFinal_ex(evp.get(), out, &length));
}

void update(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, const void* data, size_t length) {
    if (length != 0) must(EVP_DigestUpdate(evp.get(), data, length));
}

void finish_hex(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, size_t digest_bytes, char* out) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    finish(evp, digest);
    sha_bytes_to_hex(digest, digest_bytes, out);
}

void one_shot(const EVP_MD* kind, const void* data, size_t length, uint8_t* out) {
    must(EVP_Digest(data, length, out, nullptr, kind, nullptr));
}

void one_shot_hex(const EVP_MD* kind, size_t digest_bytes, const void* data, size_t length, char* out) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    one_shot(kind, data, length, digest);
    sha_bytes_to_hex(digest, digest_bytes, out);
}

std::atomic<bool> g_force_portable{false};

// SSSE3 and SSE4.1 (leaf 1, ECX bits 9 and 19) and the SHA extensions (leaf 7, EBX bit 29).
bool cpu_has_sha_extensions() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ecx & (1u << 9)) || !(ecx & (1u << 19))) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 29)) != 0;
#else
    return false;
#endif
}

constexpr uint32_t kSha256Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The portable compression of FIPS 180-4, block by block.
void sha256_portable_blocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
    for (size_t b = 0; b < blocks; ++b, data += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t) w[t] = load_be32(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state[0], b2 = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kSha256Rounds[t] + w[t];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b2) ^ (a & c) ^ (b2 & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b2;
            b2 = a;
            a = t1 + t2;
        }
        state[0] += a, state[1] += b2, state[2] += c, state[3] += d;
        state[4] += e, state[5] += f, state[6] += g, state[7] += h;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool sha256_uses_sha_instructions() {
    static const bool kHasShaInstructions = cpu_has_sha_extensions();
    return kHasShaInstructions && !g_force_portable.load(std::memory_order_relaxed);
}

void sha256_force_portable(bool on) { g_force_portable.store(on, std::memory_order_relaxed); }

void ShaContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * count] = '\0';
}

void sha1_init(Sha1Ctx* ctx) { started(ctx->evp, EVP_sha1()); }
void sha256_init(Sha256Ctx* ctx) {
    if (sha256_uses_sha_instructions()) {
        started(ctx->evp, EVP_sha256());
        return;
    }
    ctx->evp.reset();
    std::memcpy(ctx->state, kSha256Initial, sizeof ctx->state);
    ctx->total = 0;
    ctx->fill = 0;
}

void sha1_update(Sha1Ctx* ctx, const void* data, size_t length) { update(ctx->evp, data, length); }
void sha256_update(Sha256Ctx* ctx, const void* data, size_t length) {
    if (ctx->evp) return update(ctx->evp, data, length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    ctx->total += length;
    if (ctx->fill > 0) {
        const size_t take = std::min<size_t>(length, sizeof ctx->block - ctx->fill);
        std::memcpy(ctx->block + ctx->fill, bytes, take);
        ctx->fill += take;
        bytes += take;
        length -= take;
        if (ctx->fill < sizeof ctx->block) return;
        sha256_portable_blocks(ctx->state, ctx->block, 1);
        ctx->fill = 0;
    }
    const size_t blocks = length / sizeof ctx->block;
    sha256_portable_blocks(ctx->state, bytes, blocks);
    bytes += blocks * sizeof ctx->block;
    length -= blocks * sizeof ctx->block;
    std::memcpy(ctx->block, bytes, length);
    ctx->fill = length;
}

void sha1_final(Sha1Ctx* ctx, uint8_t out[kSha1DigestBytes]) { finish(ctx->evp, out); }
void sha256_final(Sha256Ctx* ctx, uint8_t out[kSha256DigestBytes]) {
    if (ctx->evp) return finish(ctx->evp, out);
    const uint64_t bits = ctx->total * 8;
    const uint8_t pad = 0x80;
    sha256_update(ctx, &pad, 1);
    const uint8_t zeros[64] = {};
    sha256_update(ctx, zeros, (ctx->fill <= 56 ? 56 : 120) - ctx->fill);
    uint8_t length[8];
    store_be64(length, bits);
    sha256_update(ctx, length, sizeof length);
    for (int i = 0; i < 8; ++i) store_be32(out + 4 * i, ctx->state[i]);
}

void sha1_final_hex(Sha1Ctx* ctx, char out[kSha1HexBytes]) { finish_hex(ctx->evp, kSha1DigestBytes, out); }
void sha256_final_hex(Sha256Ctx* ctx, char out[kSha256HexBytes]) {
    uint8_t digest[kSha256DigestBytes];
    sha256_final(ctx, digest);
    sha_bytes_to_hex(digest, kSha256DigestBytes, out);
}

void sha1(const void* data, size_t length, uint8_t out[kSha1DigestBytes]) { one_shot(EVP_sha1(), data, length, out); }
void sha256(const void* data, size_t length, uint8_t out[kSha256DigestBytes]) {
    if (sha256_uses_sha_instructions()) return one_shot(EVP_sha256(), data, length, out);
    Sha256Ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data, length);
    sha256_final(&ctx, out);
}

void sha1_hex(const void* data, size_t length, char out[kSha1HexBytes]) {
    one_shot_hex(EVP_sha1(), kSha1DigestBytes, data, length, out);
}
void sha256_hex(const void* data, size_t length, char out[kSha256HexBytes]) {
    uint8_t digest[kSha256DigestBytes];
    sha256(data, length, digest);
    sha_bytes_to_hex(digest, kSha256DigestBytes, out);
}

void sha256_digest_to_hex(const uint8_t digest[kSha256DigestBytes], char out[kSha256HexBytes]) {
    sha_bytes_to_hex(digest, kSha256DigestBytes, out);
}

bool sha256_from_hex(const char* text, uint8_t out[kSha256DigestBytes]) {
    if (text == nullptr) return false;
    for (size_t i = 0; i < kSha256DigestBytes; ++i) {
        const int high = hex_value(text[2 * i]);
        if (high < 0) return false;
        const int low = hex_value(text[2 * i + 1]);
        if (low < 0) return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return text[2 * kSha256DigestBytes] == '\0';
}

}  // namespace platform

// The block routine is chosen per run of blocks: the SHA instructions when the
// processor has them and the portable routine is not forced, else FIPS 180-4's
// portable compression. Both give the same digests.
#include <cpuid.h>
#include <immintrin.h>

#include <atomic>
#include <cstring>

#include "port/src/system/sha.h"
#include "port/src/system/sha_blocks.h"

namespace {

constexpr uint32_t kSha256Initial[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                        0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};

// Aligned to 16 bytes because the SHA instruction routine loads four constants at a time with
// _mm_load_si128, which faults on an unaligned address.
alignas(16) constexpr uint32_t kRound[64] = {
    0x428A2F98u, 0x71374491u, 0xB5C0FBCFu, 0xE9B5DBA5u, 0x3956C25Bu, 0x59F111F1u, 0x923F82A4u, 0xAB1C5ED5u,
    0xD807AA98u, 0x12835B01u, 0x243185BEu, 0x550C7DC3u, 0x72BE5D74u, 0x80DEB1FEu, 0x9BDC06A7u, 0xC19BF174u,
    0xE49B69C1u, 0xEFBE4786u, 0x0FC19DC6u, 0x240CA1CCu, 0x2DE92C6Fu, 0x4A7484AAu, 0x5CB0A9DCu, 0x76F988DAu,
    0x983E5152u, 0xA831C66Du, 0xB00327C8u, 0xBF597FC7u, 0xC6E00BF3u, 0xD5A79147u, 0x06CA6351u, 0x14292967u,
    0x27B70A85u, 0x2E1B2138u, 0x4D2C6DFCu, 0x53380D13u, 0x650A7354u, 0x766A0ABBu, 0x81C2C92Eu, 0x92722C85u,
    0xA2BFE8A1u, 0xA81A664Bu, 0xC24B8B70u, 0xC76C51A3u, 0xD192E819u, 0xD6990624u, 0xF40E3585u, 0x106AA070u,
    0x19A4C116u, 0x1E376C08u, 0x2748774Cu, 0x34B0BCB5u, 0x391C0CB3u, 0x4ED8AA4Au, 0x5B9CCA4Fu, 0x682E6FF3u,
    0x748F82EEu, 0x78A5636Fu, 0x84C87814u, 0x8CC70208u, 0x90BEFFFAu, 0xA4506CEBu, 0xBEF9A3F7u, 0xC67178F2u};

// The processor check: 0 not yet known, 1 yes, 2 no.
std::atomic<int> g_has_sha_instructions{0};
// Looked at for each run of blocks, so a change takes effect at the next run, even in the middle
// of a message. That works because both routines leave the state in the same a to h order.
std::atomic<bool> g_force_portable{false};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

uint32_t load_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void compress_portable(uint32_t state[8], const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        // t1 and t2 are both taken from the old a to h, before the shift below overwrites them.
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state it started from, which chains the blocks: they must
    // be compressed in message order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// Four rounds per step; the message words of steps 4 to 15 come from the
// earlier steps' words through the message instructions.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_instructions(uint32_t state[8], const uint8_t* data,
                                                                             size_t blocks) {
    // Reverses the bytes within each 32-bit lane, since message words are big-endian: the bytes 61
    // 62 63 80 become 0x61626380, as load_be32 would give.
    const __m128i byte_swap = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
    // The round instruction wants the state grouped as ABEF and CDGH. It is regrouped once before
    // the loop and put back once after it, so a longer run of blocks pays for this only once. The
    // letters on the right name the lanes from the highest down.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);  // CDAB
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);  // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);     // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);          // CDGH

    for (; blocks > 0; --blocks, data += kShaBlockBytes) {
        const __m128i abef_save = state0;
        const __m128i cdgh_save = state1;
        // A ring of the latest sixteen message words, four to a vector: step i uses w[i & 3], and
        // later words replace the oldest vector.
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byte_swap);
        for (int i = 0; i < 16; ++i) {
            __m128i msg = _mm_add_epi32(w[i & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(&kRound[4 * i])));
            // Does two rounds with the low two words of msg and returns the new ABEF. The old ABEF
            // serves as the new CDGH, so state0 and state1 swap roles here and swap back with the
            // second call below.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            // The next step's words need this step's and the previous step's words
            // before the latter is overwritten by its message-1 update below.
            if (i >= 3 && i <= 14) {
                // The slot being filled already holds its message-1 result. The shift across two
                // vectors adds the words seven places back: at i = 3 it yields words 9 to 12, for
                // the new words 16 to 19. Message-2 then adds the part that depends on the words
                // two places back.
                __m128i carried = _mm_add_epi32(w[(i + 1) & 3], _mm_alignr_epi8(w[i & 3], w[(i - 1) & 3], 4));
                w[(i + 1) & 3] = _mm_sha256msg2_epu32(carried, w[i & 3]);
            }
            // The round instruction reads only the two low lanes, so the upper two words of msg
            // are moved down for the step's other two rounds.
            state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(msg, 0x0E));
            // Stops at step 12, which prepares the vector of step 11: the last new vector, for
            // step 15, is built on that one.
            if (i >= 1 && i <= 12) w[(i - 1) & 3] = _mm_sha256msg1_epu32(w[(i - 1) & 3], w[i & 3]);
        }
        state0 = _mm_add_epi32(state0, abef_save);
        state1 = _mm_add_epi32(state1, cdgh_save);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);               // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);            // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);         // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);            // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

// The answer is kept after the first call. Threads that get here together may each run the check,
// but they store the same value and nothing else hangs on it, so relaxed order is enough.
bool processor_has_sha_instructions() {
    int known = g_has_sha_instructions.load(std::memory_order_relaxed);
    if (known == 0) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // The highest leaf is tested first because __cpuid_count below does not check that leaf 7
        // exists. The two ecx bits are SSSE3 and SSE4.1, which the instruction routine also uses
        // beside the SHA instructions.
        bool yes = __get_cpuid_max(0, nullptr) >= 7 && __get_cpuid(1, &eax, &ebx, &ecx, &edx) &&
                   (ecx & (1u << 9)) && (ecx & (1u << 19));
        if (yes) {
            __cpuid_count(7, 0, eax, ebx, ecx, edx);
            yes = (ebx & (1u << 29)) != 0;
        }
        known = yes ? 1 : 2;
        g_has_sha_instructions.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

void compress_blocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
    if (sha256_uses_sha_instructions()) {
        compress_sha_instructions(state, data, blocks);
        return;
    }
    for (; blocks > 0; --blocks, data += kShaBlockBytes) compress_portable(state, data);
}

}  // namespace

// False also on a processor that has the instructions while the portable routine is forced.
bool sha256_uses_sha_instructions() {
    return processor_has_sha_instructions() && !g_force_portable.load(std::memory_order_relaxed);
}

void sha256_force_portable(bool force) { g_force_portable.store(force, std::memory_order_relaxed); }

void sha256_init(Sha256Ctx* ctx) {
    std::memcpy(ctx->state, kSha256Initial, sizeof kSha256Initial);
    ctx->total_bytes = 0;
    ctx->fill = 0;
}

void sha256_update(Sha256Ctx* ctx, const void* data, size_t length) { sha_absorb(ctx, data, length, compress_blocks); }

void sha256_final(Sha256Ctx* ctx, uint8_t out[kSha256DigestBytes]) {
    // The padding is written into the context itself, so after this call it needs sha256_init
    // before it is used for another message.
    sha_pad(ctx, compress_blocks);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(ctx->state[i] >> (24 - 8 * j));
}

void sha256_final_hex(Sha256Ctx* ctx, char out[kSha256HexBytes]) {
    uint8_t digest[kSha256DigestBytes];
    sha256_final(ctx, digest);
    sha256_digest_to_hex(digest, out);
}

void sha256(const void* data, size_t length, uint8_t out[kSha256DigestBytes]) {
    Sha256Ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data, length);
    sha256_final(&ctx, out);
}

void sha256_hex(const void* data, size_t length, char out[kSha256HexBytes]) {
    Sha256Ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data, length);
    sha256_final_hex(&ctx, out);
}

void sha256_digest_to_hex(const uint8_t digest[kSha256DigestBytes], char out[kSha256HexBytes]) {
    sha_bytes_to_hex(digest, kSha256DigestBytes, out);
}

// out is filled as the digits are read, so after a false return it may hold the first bytes: a
// text starting "12zz" leaves 0x12 in out[0].
bool sha256_from_hex(const char* text, uint8_t out[kSha256DigestBytes]) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < kSha256DigestBytes; ++i) {
        // A NUL before the 64th digit is not a hex digit, so a short text stops here.
        int high = nibble(text[2 * i]);
        if (high < 0) return false;
        int low = nibble(text[2 * i + 1]);
        if (low < 0) return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    // Only reached after 64 good digits, so this character is within the text or is its end;
    // anything but the end makes the text too long.
    return text[2 * kSha256DigestBytes] == '\0';
}

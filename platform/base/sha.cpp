/*
 * Computes SHA-1 and SHA-256 through libcrypto's EVP calls and converts digests to and from hex
 * text. The incremental functions pass the context's owned EVP object to shared helpers: init
 * creates or restarts it, update feeds it, and final closes it, so init has to come first. The
 * one-shot functions take no context and hash a whole buffer in one call. A libcrypto failure ends
 * the process, which is why the hashing functions return nothing. A separate pair of functions
 * works out from CPUID and the OPENSSL_ia32cap variable whether the SHA instructions are in use.
 */
#include "platform/base/sha.h"

#include <openssl/evp.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// libcrypto fails these calls only when it cannot allocate or has lost its own
// digest tables; a wrong digest would be worse than stopping.
void must(int ok) {
    if (ok != 1) std::abort();
}

// The EVP object is allocated at the first start and kept, so starting a context again reuses it
// and drops a digest left unfinished.
EVP_MD_CTX* started(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, const EVP_MD* kind) {
    if (!evp) evp.reset(EVP_MD_CTX_new());
    if (!evp) std::abort();
    must(EVP_DigestInit_ex(evp.get(), kind, nullptr));
    return evp.get();
}

// out needs room for the whole digest of the kind chosen at the start, 20 or 32 bytes here. The
// EVP object stays allocated afterwards, ready for started to use again.
void finish(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, uint8_t* out) {
    unsigned int length = 0;
    must(EVP_DigestFinal_ex(evp.get(), out, &length));
}

void update(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, const void* data, size_t length) {
    // An empty piece never reaches libcrypto, so data may be null when length is 0.
    if (length != 0) must(EVP_DigestUpdate(evp.get(), data, length));
}

void finish_hex(std::unique_ptr<evp_md_ctx_st, ShaContextFree>& evp, size_t digest_bytes, char* out) {
    // Sized for libcrypto's largest digest, so the same code serves both kinds; digest_bytes says
    // how much of it becomes text.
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

// SSSE3 and SSE4.1 (leaf 1, ECX bits 9 and 19) and the SHA extensions (leaf 7, EBX bit 29).
bool cpu_has_sha_extensions() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __cpuid_count below does not check that the leaf exists, and a processor asked for a leaf
    // above its highest may answer with another leaf's data, so the limit is tested first.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ecx & (1u << 9)) || !(ecx & (1u << 19))) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 29)) != 0;
#else
    return false;
#endif
}

// The SHA extensions' bit in the second word of OPENSSL_ia32cap (leaf 7, EBX bit 29).
constexpr uint64_t kIa32capShaBit = uint64_t{1} << 29;

// Answers 0 to 15, or -1 for any other character. The terminating NUL also gives -1, and
// sha256_from_hex relies on that to stop at the end of a short text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool sha_extensions_left_by_ia32cap(const char* ia32cap) {
    if (ia32cap == nullptr) return true;
    // Set without a second word, the variable clears libcrypto's whole second word.
    const char* second = std::strchr(ia32cap, ':');
    if (second == nullptr) return false;
    ++second;
    const bool mask = *second == '~';
    if (mask) ++second;
    // A value that does not start with a digit reads as 0, as libcrypto reads it.
    const uint64_t value = *second >= '0' && *second <= '9' ? std::strtoull(second, nullptr, 0) : 0;
    // With '~' the value lists bits to clear; without it the value replaces the word. So
    // ":~0x20000000" gives false, ":0x20000000" gives true and ":~0" gives true.
    return mask ? (value & kIa32capShaBit) == 0 : (value & kIa32capShaBit) != 0;
}

bool sha256_uses_sha_instructions() {
    // libcrypto reads its variable once, when it is loaded; so does this.
    static const bool kUsesShaInstructions =
        cpu_has_sha_extensions() && sha_extensions_left_by_ia32cap(std::getenv("OPENSSL_ia32cap"));
    return kUsesShaInstructions;
}

void ShaContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        // The high half goes first: the byte 0x3c gives '3' (60 >> 4 = 3) and then 'c' (60 & 15 =
        // 12).
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * count] = '\0';
}

// The kind of digest is fixed here; update and final work on whatever the EVP object was started
// with.
void sha1_init(Sha1Ctx* ctx) { started(ctx->evp, EVP_sha1()); }
void sha256_init(Sha256Ctx* ctx) { started(ctx->evp, EVP_sha256()); }

void sha1_update(Sha1Ctx* ctx, const void* data, size_t length) { update(ctx->evp, data, length); }
void sha256_update(Sha256Ctx* ctx, const void* data, size_t length) { update(ctx->evp, data, length); }

void sha1_final(Sha1Ctx* ctx, uint8_t out[kSha1DigestBytes]) { finish(ctx->evp, out); }
void sha256_final(Sha256Ctx* ctx, uint8_t out[kSha256DigestBytes]) { finish(ctx->evp, out); }

void sha1_final_hex(Sha1Ctx* ctx, char out[kSha1HexBytes]) { finish_hex(ctx->evp, kSha1DigestBytes, out); }
void sha256_final_hex(Sha256Ctx* ctx, char out[kSha256HexBytes]) {
    finish_hex(ctx->evp, kSha256DigestBytes, out);
}

void sha1(const void* data, size_t length, uint8_t out[kSha1DigestBytes]) { one_shot(EVP_sha1(), data, length, out); }
void sha256(const void* data, size_t length, uint8_t out[kSha256DigestBytes]) {
    one_shot(EVP_sha256(), data, length, out);
}

void sha1_hex(const void* data, size_t length, char out[kSha1HexBytes]) {
    one_shot_hex(EVP_sha1(), kSha1DigestBytes, data, length, out);
}
void sha256_hex(const void* data, size_t length, char out[kSha256HexBytes]) {
    one_shot_hex(EVP_sha256(), kSha256DigestBytes, data, length, out);
}

void sha256_digest_to_hex(const uint8_t digest[kSha256DigestBytes], char out[kSha256HexBytes]) {
    sha_bytes_to_hex(digest, kSha256DigestBytes, out);
}

// Stops at the first character that is not a hex digit, so a short text is not read past its NUL.
// The bytes before that point have already been written, so out is meaningful only when the answer
// is true.
bool sha256_from_hex(const char* text, uint8_t out[kSha256DigestBytes]) {
    if (text == nullptr) return false;
    for (size_t i = 0; i < kSha256DigestBytes; ++i) {
        const int high = hex_value(text[2 * i]);
        if (high < 0) return false;
        const int low = hex_value(text[2 * i + 1]);
        if (low < 0) return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    // A 65th character other than the NUL makes the text too long and refuses it, though all 32
    // bytes were decoded.
    return text[2 * kSha256DigestBytes] == '\0';
}

}  // namespace platform

#pragma once
// SHA-1 and SHA-256 (FIPS 180-4): incremental and one-shot forms, with
// lower-case hex text. SHA-1, and SHA-256 on a processor with the SHA
// instructions, go through OpenSSL's libcrypto, which uses them; SHA-256 on any
// other processor, or when forced, goes through a portable routine of our own,
// so the self test can hold the two against each other.
//
// Threads: a context belongs to one thread; the one-shot forms and the switch
// may be used from any thread (a context keeps the routine it was started with).
#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_md_ctx_st;

namespace platform {

inline constexpr size_t kSha1DigestBytes = 20;
inline constexpr size_t kSha1HexBytes = 41;
inline constexpr size_t kSha256DigestBytes = 32;
inline constexpr size_t kSha256HexBytes = 65;

struct ShaContextFree {
    void operator()(evp_md_ctx_st* context) const;
};

// A running digest. Init starts it (again); final ends it, and the context
// must be started again before further use.
struct Sha1Ctx {
    std::unique_ptr<evp_md_ctx_st, ShaContextFree> evp;
};
struct Sha256Ctx {
    std::unique_ptr<evp_md_ctx_st, ShaContextFree> evp;  // null: the portable routine
    uint32_t state[8] = {};
    uint64_t total = 0;
    uint8_t block[64] = {};
    uint64_t fill = 0;
};

void sha1_init(Sha1Ctx* ctx);
void sha1_update(Sha1Ctx* ctx, const void* data, size_t length);
void sha1_final(Sha1Ctx* ctx, uint8_t out[kSha1DigestBytes]);
void sha1_final_hex(Sha1Ctx* ctx, char out[kSha1HexBytes]);
void sha1(const void* data, size_t length, uint8_t out[kSha1DigestBytes]);
void sha1_hex(const void* data, size_t length, char out[kSha1HexBytes]);

void sha256_init(Sha256Ctx* ctx);
void sha256_update(Sha256Ctx* ctx, const void* data, size_t length);
void sha256_final(Sha256Ctx* ctx, uint8_t out[kSha256DigestBytes]);
void sha256_final_hex(Sha256Ctx* ctx, char out[kSha256HexBytes]);
void sha256(const void* data, size_t length, uint8_t out[kSha256DigestBytes]);
void sha256_hex(const void* data, size_t length, char out[kSha256HexBytes]);
void sha256_digest_to_hex(const uint8_t digest[kSha256DigestBytes], char out[kSha256HexBytes]);
// True when text is exactly 64 hex digits (either case) and nothing more.
bool sha256_from_hex(const char* text, uint8_t out[kSha256DigestBytes]);

// Whether SHA-256 blocks go through the processor's SHA instructions now: the
// processor has them (SSSE3, SSE4.1 and the SHA extensions) and the portable
// routine is not forced.
bool sha256_uses_sha_instructions();
// Forces the portable routine (true) or allows the SHA instructions again (false).
void sha256_force_portable(bool on);

// Lower-case hex of any digest, NUL-terminated (2 * count + 1 bytes).
void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out);

}  // namespace platform

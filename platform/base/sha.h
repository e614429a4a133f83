#pragma once
// SHA-1 and SHA-256 (FIPS 180-4): incremental and one-shot forms, with
// lower-case hex text. Both go through OpenSSL's libcrypto on every processor:
// it picks its fastest code for the processor (the SHA instructions, AVX2, ...)
// and beats any plain C routine wherever the SHA instructions are missing.
//
// Threads: a context belongs to one thread; the one-shot forms may be used from
// any thread.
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
    std::unique_ptr<evp_md_ctx_st, ShaContextFree> evp;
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

// Whether libcrypto's SHA-256 runs on the processor's SHA instructions: the
// processor has them (SSSE3, SSE4.1 and the SHA extensions) and OPENSSL_ia32cap
// does not hide them from libcrypto.
bool sha256_uses_sha_instructions();
// Whether an OPENSSL_ia32cap value (null: unset) leaves libcrypto the SHA
// extensions of a processor that has them: libcrypto's rule for the variable.
bool sha_extensions_left_by_ia32cap(const char* ia32cap);

// Lower-case hex of any digest, NUL-terminated (2 * count + 1 bytes).
void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out);

}  // namespace platform

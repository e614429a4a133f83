#pragma once
// SHA-1 and SHA-256 (FIPS 180-4), incremental and one-shot, with lower-case hex text.
// SHA-256 runs its blocks through the processor's SHA instructions when it has them.
//
// Threads: a context belongs to one thread; the one-shot forms and the routine
// choice may be used from any thread.
#include <cstddef>
#include <cstdint>

struct Sha1Ctx {
    uint32_t state[5];
    uint64_t total_bytes;
    uint8_t block[64];
    uint64_t fill;
};

struct Sha256Ctx {
    uint32_t state[8];
    uint64_t total_bytes;
    uint8_t block[64];
    uint64_t fill;
};

constexpr size_t kShaBlockBytes = 64;
constexpr size_t kSha1HexBytes = 41;
constexpr size_t kSha256DigestBytes = 32;
constexpr size_t kSha256HexBytes = 65;

void sha1_init(Sha1Ctx* ctx);
void sha1_update(Sha1Ctx* ctx, const void* data, size_t length);
void sha1_final_hex(Sha1Ctx* ctx, char out[kSha1HexBytes]);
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

bool sha256_uses_sha_instructions();
// The self test compares the two block routines with this.
void sha256_force_portable(bool force);

// Shared by both hashes: lower-case hex of a digest, NUL-terminated.
void sha_bytes_to_hex(const uint8_t* bytes, size_t count, char* out);

/*
 * Cuts updates of any length into whole blocks for compress and keeps the remainder in the
 * context. Between calls fill stays below 64, and sha_pad relies on that for its marker byte.
 */
#pragma once
// The block handling SHA-1 and SHA-256 share: bytes gathered into 64-byte
// blocks, and the final padding with the message length in bits. `compress`
// takes (state, whole blocks, block count).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/src/system/sha.h"

template <class Ctx, class Compress>
void sha_absorb(Ctx* ctx, const void* data, size_t length, Compress compress) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    ctx->total_bytes += length;
    if (ctx->fill > 0) {
        // With 60 bytes held and 10 new ones, 4 complete the block and the other 6 start the next.
        size_t take = kShaBlockBytes - ctx->fill;
        if (take > length) take = length;
        std::memcpy(ctx->block + ctx->fill, p, take);
        ctx->fill += take;
        p += take;
        length -= take;
        if (ctx->fill < kShaBlockBytes) return;
        compress(ctx->state, ctx->block, 1);
        ctx->fill = 0;
    }
    size_t blocks = length / kShaBlockBytes;
    if (blocks > 0) compress(ctx->state, p, blocks);
    p += blocks * kShaBlockBytes;
    length -= blocks * kShaBlockBytes;
    if (length > 0) std::memcpy(ctx->block, p, length);
    ctx->fill = length;
}

template <class Ctx, class Compress>
void sha_pad(Ctx* ctx, Compress compress) {
    uint64_t bits = ctx->total_bytes * 8;
    ctx->block[ctx->fill++] = 0x80;
    // The length takes the last 8 bytes. A 55-byte message reaches 56 with its marker and fits one
    // block; a 56-byte one reaches 57 and needs a second.
    if (ctx->fill > 56) {
        std::memset(ctx->block + ctx->fill, 0, kShaBlockBytes - ctx->fill);
        compress(ctx->state, ctx->block, 1);
        ctx->fill = 0;
    }
    std::memset(ctx->block + ctx->fill, 0, 56 - ctx->fill);
    for (int i = 0; i < 8; ++i) ctx->block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    compress(ctx->state, ctx->block, 1);
}

/*
 * Answers console service calls on the PC: the clear and copy functions work on ordinary memory at
 * once, and the rest return immediately or give a fixed result.
 */
#include "platform/audio/sdk_stubs.h"

#include <cstring>

void AIInit(void*) {}
void ARQInit() {}
void AIStub(int32_t) {}
void cache_flush_range(const void*, uint32_t) {}
void cache_invalidate_range(const void*, uint32_t) {}
void movie_service_start() {}
void movie_service_stop() {}

void cache_clear(void* address, uint32_t bytes) {
    if (address != nullptr && bytes != 0) std::memset(address, 0, bytes);
}

void cache_copy_blocks(void* destination, const void* source, uint32_t blocks) {
    if (destination == nullptr || source == nullptr) return;
    // 128 blocks of 32 bytes, so a count of 0 moves 4096 bytes.
    const uint32_t n = blocks == 0 ? kCacheBlocksPerTransfer : blocks;
    std::memmove(destination, source, static_cast<size_t>(n) * kCacheBlockBytes);
}

uint32_t cache_copy_rounded(void* destination, const void* source, uint32_t length) {
    // The sum is made in 64 bits so that a length near 2^32 does not wrap. A length of 33 gives 2
    // blocks, so both buffers need 64 bytes.
    const uint32_t blocks = static_cast<uint32_t>((uint64_t{length} + kCacheBlockBytes - 1) / kCacheBlockBytes);
    if (destination != nullptr && source != nullptr && blocks != 0)
        std::memmove(destination, source, static_cast<size_t>(blocks) * kCacheBlockBytes);
    // 129 blocks count as 2 transfers.
    return (blocks + kCacheBlocksPerTransfer - 1) / kCacheBlocksPerTransfer;
}

uint32_t cache_queue_length() { return 0; }

const CacheInfo* cache_info() {
    static const CacheInfo info{0, 0};
    return &info;
}

void cache_enable() {}
void cache_disable() {}
void cache_queue_wait(uint32_t) {}
void cache_flush_queue() {}
void cache_store_range(const void*, uint32_t) {}
void cache_prefetch_range(const void*, uint32_t) {}
void cache_touch_range(const void*, uint32_t) {}

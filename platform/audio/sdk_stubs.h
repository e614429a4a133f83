#pragma once
// Entry points of the console's audio, cache and movie services that have no work
// to do on the PC. The game and the movie player call the first group where the
// console would start a unit or keep its caches coherent; the second group is
// kept for code that may reach for it, with the results the console gives.
//
// Threads: any; none of these touch shared state.
#include <cstdint>

// Called by the game and the movie player; all do nothing.
void AIInit(void* stack);  // the sound driver's start, before AXInit
void ARQInit();            // likewise
void AIStub(int32_t value);  // the reset path, three times with 0
// The console's data cache: main memory and the GPU see the same bytes here.
void cache_flush_range(const void* address, uint32_t size);
void cache_invalidate_range(const void* address, uint32_t size);
void movie_service_start();  // the movie player's start
void movie_service_stop();   // and its shutdown

// Kept, uncalled. The cache's block size is 32 bytes; one transfer moves at
// most 128 blocks.
inline constexpr uint32_t kCacheBlockBytes = 32;
inline constexpr uint32_t kCacheBlocksPerTransfer = 128;
void cache_clear(void* address, uint32_t bytes);
// Copies `blocks` 32-byte blocks; 0 copies 128.
void cache_copy_blocks(void* destination, const void* source, uint32_t blocks);
// Copies the length rounded up to 32 bytes; returns the transfers it took.
uint32_t cache_copy_rounded(void* destination, const void* source, uint32_t length);
uint32_t cache_queue_length();  // always 0: nothing is ever queued
struct CacheInfo {
    uint32_t base;
    uint32_t size;
};
// A fixed record: the cache has no base and no size of its own here.
const CacheInfo* cache_info();
void cache_enable();
void cache_disable();
void cache_queue_wait(uint32_t length);
void cache_flush_queue();
void cache_store_range(const void* address, uint32_t size);
void cache_prefetch_range(const void* address, uint32_t size);
void cache_touch_range(const void* address, uint32_t size);

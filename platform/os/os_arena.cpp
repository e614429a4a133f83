#include "platform/os/os_memory.h"

#include <cstring>

#include "platform/base/align.h"
#include "platform/base/start_config.h"
#include "platform/os/os_time.h"

namespace {

bool g_initialized = false;
uint8_t* g_block = nullptr;
uint8_t* g_arena_low = nullptr;
uint8_t* g_arena_high = nullptr;

}  // namespace

namespace platform::os {
uint8_t* main_memory() { return g_block; }
}  // namespace platform::os

void OSInit() {
    if (g_initialized) return;
    g_initialized = true;
    const uint32_t size = platform::config().mem1Size;
    // The block lives until the process ends, like the console's memory.
    if (size != 0) g_block = static_cast<uint8_t*>(platform::os::map_zeroed_pages(size));
    if (g_block != nullptr) std::memcpy(g_block + kOSMemorySizeOffset, &size, sizeof(size));
    platform::clock_start_time_base();
    if (g_block != nullptr) {
        std::memcpy(g_block + kOSBusClockOffset, &kOSBusClockHz, sizeof(kOSBusClockHz));
        g_arena_low = g_block + kOSArenaStartOffset;
        g_arena_high = g_block + size;
    }
}

uint32_t OSGetMainMemorySize() {
    uint32_t size = 0;
    if (g_block != nullptr) std::memcpy(&size, g_block + kOSMemorySizeOffset, sizeof(size));
    return size;
}

void* OSGetArenaLow() { return g_arena_low; }
void* OSGetArenaHigh() { return g_arena_high; }
void OSSetArenaLow(void* address) { g_arena_low = static_cast<uint8_t*>(address); }
void OSSetArenaHigh(void* address) { g_arena_high = static_cast<uint8_t*>(address); }

void* OSAllocFromArenaLow(uint32_t size, uint32_t alignment) {
    const uintptr_t result = platform::align_up(reinterpret_cast<uintptr_t>(g_arena_low), alignment);
    g_arena_low = reinterpret_cast<uint8_t*>(platform::align_up(result + size, alignment));
    return reinterpret_cast<void*>(result);
}

void* OSAllocFromArenaHigh(uint32_t size, uint32_t alignment) {
    const uintptr_t top = platform::align_down(reinterpret_cast<uintptr_t>(g_arena_high), alignment);
    const uintptr_t result = platform::align_down(top - size, alignment);
    g_arena_high = reinterpret_cast<uint8_t*>(result);
    return reinterpret_cast<void*>(result);
}

#pragma once
// The console's OS memory: one main-memory block with its header words, the
// arena whose bounds game code moves, and the heap allocator carved from it.
//
// Threads: main thread only (no locks), like the game code that calls it.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kOSMemorySizeOffset = 0x28;
inline constexpr uint32_t kOSBusClockOffset = 0xF8;
inline constexpr uint32_t kOSBusClockHz = 162'000'000;
inline constexpr uint32_t kOSArenaStartOffset = 0x4000;

// Sets up the block (PlatformConfig::mem1Size bytes), its words, the clock's
// time base and the arena; later calls do nothing.
void OSInit();
uint32_t OSGetMainMemorySize();
void* OSGetArenaLow();
void* OSGetArenaHigh();
void OSSetArenaLow(void* address);
void OSSetArenaHigh(void* address);
void* OSAllocFromArenaLow(uint32_t size, uint32_t alignment);
void* OSAllocFromArenaHigh(uint32_t size, uint32_t alignment);

namespace platform::os {
// The main-memory block, or null when OSInit has not allocated one.
uint8_t* main_memory();

// Maps `size` bytes of zeroed read-write memory, at `hint` when that range is
// free (x86-64 asks for the low 2 GB as well); null when the system gives
// nothing. The block may still lie elsewhere: the caller checks where it ended.
void* map_pages_near(uintptr_t hint, size_t size);
// Maps `size` bytes of zeroed read-write memory anywhere, page-aligned; a page
// costs nothing until it is touched (clearing a large block up front faults in
// every page of it). Null when the system gives nothing.
void* map_zeroed_pages(size_t size);
void unmap_pages(void* block, size_t size);
// Keeps up to `bytes` of freed memory at the top of every C heap instead of giving
// it back to the system, and grows the heaps by as much beyond each need.
void keep_heap_top(size_t bytes);
}  // namespace platform::os

// Heaps.
struct OSHeapCell {
    OSHeapCell* prev;
    OSHeapCell* next;
    int32_t size;    // whole cell, header included; multiple of 32, at least 64
    uint32_t pad;
    struct OSHeapDesc* owner;  // the heap while allocated, null while free
};
static_assert(sizeof(OSHeapCell) == 32);

struct OSHeapDesc {
    int32_t size;          // -1 for a free slot, else bytes covered, headers included
    uint32_t pad;
    OSHeapCell* free;      // lowest-addressed free cell
    OSHeapCell* allocated; // most recently allocated cell
};
static_assert(sizeof(OSHeapDesc) == 24);

inline constexpr uint32_t kOSHeapAlignment = 32;
inline constexpr int32_t kOSHeapMinCell = 64;

using OSHeapVisitor = void (*)(void* block, uint32_t size);

void* OSHeapInit(void* arrayStart, void* arenaEnd, int32_t heapCount);
int32_t OSHeapCreate(void* start, void* end);
void OSHeapDestroy(int32_t heap);
int32_t OSHeapAddRange(int32_t heap, void* start, void* end);
void* OSHeapAlloc(int32_t heap, uint32_t size);
void OSHeapFree(int32_t heap, void* ptr);
int32_t OSHeapSetCurrent(int32_t heap);
int32_t OSHeapGetCurrent();
void* OSHeapReserveFixed(void* start, void* end);
int32_t OSHeapCheck(int32_t heap);
uint32_t OSHeapBlockSize(void* ptr);
int32_t OSHeapVisitAllocated(OSHeapVisitor visitor);
void OSDumpHeap(int32_t heap);

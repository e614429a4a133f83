// Heap allocate/free pairs of the console OS heap against the system allocator.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/os/os_memory.h"

namespace {

constexpr size_t kRegionBytes = 4 << 20;
constexpr uint32_t kSizes[] = {16, 48, 200, 1000, 96, 4000, 32, 640};
constexpr int kLive = 64;

// Allocates a window of kLive blocks of mixed sizes, then frees and re-allocates
// them one by one, so the free list is fragmented as in a running game.
void BM_OSHeapAllocFree(benchmark::State& state) {
    std::vector<uint8_t> region(kRegionBytes + 64);
    uint8_t* base = region.data() + (32 - reinterpret_cast<uintptr_t>(region.data()) % 32);
    uint8_t* arena = static_cast<uint8_t*>(OSHeapInit(base, base + kRegionBytes, 1));
    const int32_t heap = OSHeapCreate(arena, base + kRegionBytes);
    void* live[kLive];
    for (int i = 0; i < kLive; ++i) live[i] = OSHeapAlloc(heap, kSizes[i % 8]);
    size_t n = 0;
    for (auto _ : state) {
        const size_t slot = n % kLive;
        OSHeapFree(heap, live[slot]);
        live[slot] = OSHeapAlloc(heap, kSizes[n % 8]);
        benchmark::DoNotOptimize(live[slot]);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OSHeapAllocFree);

// Baseline: the same pattern with malloc and free.
void BM_SystemAllocFree(benchmark::State& state) {
    void* live[kLive];
    for (int i = 0; i < kLive; ++i) live[i] = std::malloc(kSizes[i % 8]);
    size_t n = 0;
    for (auto _ : state) {
        const size_t slot = n % kLive;
        std::free(live[slot]);
        live[slot] = std::malloc(kSizes[n % 8]);
        benchmark::DoNotOptimize(live[slot]);
        ++n;
    }
    for (void* p : live) std::free(p);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemAllocFree);

}  // namespace

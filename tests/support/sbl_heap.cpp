#include "tests/support/sbl_heap.h"

#include <cstdint>
#include <cstdlib>

#include "game/sbl/video.h"
#include "platform/os/os_memory.h"

namespace {
uint8_t* g_arena = nullptr;
size_t g_arena_bytes = 0;
void* g_heap_start = nullptr;
}  // namespace

void sbl_test_reset_memory(size_t bytes) {
    if (g_arena == nullptr) {
        g_arena_bytes = bytes + 4096;
        g_arena = static_cast<uint8_t*>(std::aligned_alloc(64, g_arena_bytes));
        g_heap_start = OSHeapInit(g_arena, g_arena + g_arena_bytes, 4);
    }
    SBL_ResetMemory(g_heap_start, g_arena + g_arena_bytes);
}

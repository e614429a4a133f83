#include <malloc.h>
#include <sys/mman.h>

#include "platform/os/os_memory.h"

namespace platform::os {

void* map_pages_near(uintptr_t hint, size_t size) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(__x86_64__) && defined(MAP_32BIT)
    // Keeps the kernel below 2 GB when the hinted range is taken.
    flags |= MAP_32BIT;
#endif
    void* block = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE, flags, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* map_zeroed_pages(size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmap_pages(void* block, size_t size) {
    if (block != nullptr) munmap(block, size);
}

void keep_heap_top(size_t bytes) { mallopt(M_TOP_PAD, static_cast<int>(bytes)); }

}  // namespace platform::os

#include <malloc.h>
#include <sys/mman.h>

#include "platform/os/os_memory.h"

namespace platform::os {

namespace {

void* map_anonymous(void* hint, size_t size, int extra_flags) {
    void* block = mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extra_flags, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* map_pages_near(uintptr_t hint, size_t size) {
    int flags = 0;
#if defined(__x86_64__) && defined(MAP_32BIT)
    // Keeps the kernel below 2 GB when the hinted range is taken.
    flags |= MAP_32BIT;
#endif
    return map_anonymous(reinterpret_cast<void*>(hint), size, flags);
}

void* map_zeroed_pages(size_t size) { return map_anonymous(nullptr, size, 0); }

void unmap_pages(void* block, size_t size) {
    if (block != nullptr) munmap(block, size);
}

void keep_heap_top(size_t bytes) { mallopt(M_TOP_PAD, static_cast<int>(bytes)); }

}  // namespace platform::os

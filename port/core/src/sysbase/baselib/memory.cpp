// Plain blocks from the library's current OS heap. Main thread only.
#include "game/sbl/memory.h"

#include "game/sbl/class.h"
#include "game/sbl/video.h"
#include "platform/os/os_memory.h"

namespace {
constexpr const char* kFile = "port/core/src/sysbase/baselib/memory.cpp";
}

void* SBL_HeapAlloc(int32_t size) {
    if (size <= 0) return nullptr;
    void* adr = OSHeapAlloc(SBL_GetCurrentHeap(), static_cast<uint32_t>(size));
    SBL_ASSERT(kFile, adr);
    return adr;
}

void SBL_Free(void* block) {
    if (block != nullptr) OSHeapFree(SBL_GetCurrentHeap(), block);
}

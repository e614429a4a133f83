#include "tests/support/sbl_heap.h"

#include "game/sbl/video.h"
#include "platform/core/platform.h"

void sbl_test_reset_memory(size_t bytes) {
    if (!SBL_IsStarted()) {
        if (platform::config().mem1Size == 0) platform::mutable_config().mem1Size = 32u << 20;
        SBL_SetInitParameter(SBL_INIT_HEAP_MAX_SIZE, bytes);
        SBL_Init();
    }
    SBL_ResetMemory(nullptr, nullptr);
}

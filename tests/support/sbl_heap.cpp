#include "tests/support/sbl_heap.h"

#include "game/sbl/video.h"
#include "platform/start/platform.h"
#include "platform/os/os_memory.h"
#include "port/core/src/game/host/os_layer.h"

void sbl_test_reset_memory(size_t bytes) {
    if (!SBL_IsStarted()) {
        if (platform::config().mem1Size == 0) platform::mutable_config().mem1Size = 32u << 20;
        // The game's work area first, as at start-up: the library takes the rest of
        // the arena, and a test that ran before the model tests must leave them room.
        OSInit();
        if (game_arena_base() == nullptr) game_arena_init();
        SBL_SetInitParameter(SBL_INIT_HEAP_MAX_SIZE, bytes);
        SBL_Init();
    }
    SBL_ResetMemory(nullptr, nullptr);
}

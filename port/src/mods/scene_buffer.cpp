#include "port/src/mods/scene_buffer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/os/os_memory.h"
#include "port/core/src/game/data/scene_offsets.h"

uint8_t* port_scene_buffer() {
    // Whole pages, so aligned past 64 bytes; only the pages a scene fills are touched.
    static uint8_t* const buffer = [] {
        auto* block = static_cast<uint8_t*>(platform::os::map_zeroed_pages(kSceneBufferBytes));
        if (block == nullptr) {
            std::fprintf(stderr, "[props] cannot allocate the scene buffer (%u bytes)\n", kSceneBufferBytes);
            std::abort();
        }
        return block;
    }();
    return buffer;
}

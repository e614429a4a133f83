#include "port/src/mods/scene_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/core/src/game/data/scene_offsets.h"

namespace {

constexpr size_t kSceneBufferAlign = 64;

}  // namespace

uint8_t* port_scene_buffer() {
    static uint8_t* const buffer = [] {
        auto* block = static_cast<uint8_t*>(std::aligned_alloc(kSceneBufferAlign, kSceneBufferBytes));
        if (block == nullptr) {
            std::fprintf(stderr, "[props] cannot allocate the scene buffer (%u bytes)\n", kSceneBufferBytes);
            std::abort();
        }
        std::memset(block, 0, kSceneBufferBytes);
        return block;
    }();
    return buffer;
}

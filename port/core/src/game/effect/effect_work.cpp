/*
 * Reserves one block of memory below 4 GB, hands out its slot areas and spare area, and swaps
 * texture pointers for 32-bit handles and back. The area getters reserve the block themselves on
 * first use, so callers need no start-up call but must accept null. The handle table is separate
 * from the block: a handle encodes an index into g_textures and holds until
 * effect_texture_handles_clear.
 */
#include "port/core/src/game/effect/effect_work.h"

#include <cstdio>
#include <cstring>

#include "platform/os/os_memory.h"

namespace {

// Tried in turn, 16 MiB apart, well above the program and below its heap.
constexpr uintptr_t kLowHintFirst = 0x10000000;
constexpr uintptr_t kLowHintLast = 0x6F000000;
constexpr uintptr_t kLowHintStep = 0x01000000;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint32_t kBadHandleMessages = 8;

uint8_t* g_block = nullptr;
bool g_tried = false;
bool g_refuse_for_tests = false;

const void* g_textures[kEffectTexHandleCapacity];
uint32_t g_texture_count = 0;
uint32_t g_bad_handles = 0;
bool g_full_reported = false;

bool ends_below_4gb(const void* block, uint64_t size) {
    // A block may end exactly at 4 GB, since its last byte then still has the address 0xFFFFFFFF.
    return reinterpret_cast<uintptr_t>(block) + size <= kFourGiB;
}

}  // namespace

void* effect_low_memory_reserve() {
    for (uintptr_t hint = kLowHintFirst; hint <= kLowHintLast; hint += kLowHintStep) {
        void* block = platform::os::map_pages_near(hint, kEffectWorkMemoryBytes);
        if (block == nullptr) continue;
        // The block may lie elsewhere than the hint, so its real end is checked and one that lies
        // too high is given back before the next try.
        if (ends_below_4gb(block, kEffectWorkMemoryBytes)) return block;
        platform::os::unmap_pages(block, kEffectWorkMemoryBytes);
    }
    return nullptr;
}

void effect_work_memory_ensure() {
    if (g_tried) return;
    // Set before the attempt, so after a refusal later calls neither try again nor repeat the
    // message.
    g_tried = true;
    g_block = g_refuse_for_tests ? nullptr : static_cast<uint8_t*>(effect_low_memory_reserve());
    if (g_block == nullptr) {
        std::fprintf(stderr, "[effects] no memory below 4 GB: the table's modules are not used (all stub)\n");
        return;
    }
    std::memset(g_block, 0, kEffectWorkMemoryBytes);
}

int effect_work_memory_available() {
    effect_work_memory_ensure();
    return g_block != nullptr ? 1 : 0;
}

void* effect_work_slot_area(int32_t slot) {
    if (slot < 0 || slot >= kEffectWorkSlots) return nullptr;
    effect_work_memory_ensure();
    return g_block != nullptr ? g_block + static_cast<uint32_t>(slot) * kEffectSlotAreaBytes : nullptr;
}

void* effect_work_spare_area() {
    effect_work_memory_ensure();
    return g_block != nullptr ? g_block + kEffectSpareAreaOffset : nullptr;
}

void effect_work_memory_refuse_for_tests(int refuse) {
    // The real block is kept aside, since it is never given back.
    static uint8_t* kept = nullptr;
    if (refuse != 0 && !g_refuse_for_tests) {
        kept = g_block;
        g_block = nullptr;
        g_tried = false;
    } else if (refuse == 0 && g_refuse_for_tests) {
        g_block = kept;
        // If no block existed when the refusal began, this returns to false and the next call
        // makes a real attempt.
        g_tried = kept != nullptr;
    }
    g_refuse_for_tests = refuse != 0;
}

EffectTexHandle effect_texture_handle(const void* texture) {
    if (texture == nullptr) return 0;
    for (uint32_t i = 0; i < g_texture_count; ++i)
        if (g_textures[i] == texture) return kEffectTexHandleBase + kEffectTexHandleStride * i;
    if (g_texture_count < kEffectTexHandleCapacity) {
        g_textures[g_texture_count] = texture;
        // The old count is the new texture's index: the third texture gets 0x100000 + 16 x 2 =
        // 0x100020.
        return kEffectTexHandleBase + kEffectTexHandleStride * g_texture_count++;
    }
    if (!g_full_reported) {
        g_full_reported = true;
        std::fprintf(stderr, "[effects] more than %u distinct textures requested by effects: the rest are refused\n",
                     kEffectTexHandleCapacity);
    }
    return 0;
}

const void* effect_texture_from_handle(EffectTexHandle handle) {
    if (handle == 0) return nullptr;
    // The base is tested first because the subtraction below is unsigned and would wrap for a
    // smaller handle.
    const bool well_formed = handle >= kEffectTexHandleBase && handle % kEffectTexHandleStride == 0;
    if (well_formed && (handle - kEffectTexHandleBase) / kEffectTexHandleStride < g_texture_count)
        return g_textures[(handle - kEffectTexHandleBase) / kEffectTexHandleStride];
    if (g_bad_handles++ < kBadHandleMessages)
        std::fprintf(stderr, "[effects] a texture handle %08X that was never issued reached the game: treated as NULL\n",
                     handle);
    return nullptr;
}

uint32_t effect_texture_bad_handles() { return g_bad_handles; }

void effect_texture_handles_clear() {
    std::memset(g_textures, 0, sizeof(g_textures));
    // Handles start again at 0x100000, so one kept across the clear may name a different texture.
    g_texture_count = 0;
}

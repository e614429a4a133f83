#pragma once
// The effect modules' work memory and their texture handles.
//
// The modules keep pointers and textures in 32-bit fields of their work areas,
// so every slot's area lies wholly below 4 GB, in one block reserved at a low
// address, and textures are kept there as 32-bit handles issued here.
// Main thread only.
#include <cstdint>

inline constexpr uint32_t kEffectWorkMemoryBytes = 0x40000;
inline constexpr uint32_t kEffectSlotAreaBytes = 0x8000;
inline constexpr int32_t kEffectWorkSlots = 4;
// The spare area after the four slot areas; only the self-tests use it.
inline constexpr uint32_t kEffectSpareAreaOffset = 0x20000;

// A texture as a work area keeps it: 0 none, else kEffectTexHandleBase plus
// kEffectTexHandleStride times the texture's index in the handle table.
using EffectTexHandle = uint32_t;
inline constexpr EffectTexHandle kEffectTexHandleBase = 0x100000;
inline constexpr uint32_t kEffectTexHandleStride = 16;
inline constexpr uint32_t kEffectTexHandleCapacity = 0x2000;

// A fresh zero-filled block of kEffectWorkMemoryBytes wholly below 4 GB, or
// null; the block is never given back.
void* effect_low_memory_reserve();
// Tries to reserve the block on the first call; when the system has no low
// memory to give, says so once and every module runs as the stub. Later calls
// do nothing.
void effect_work_memory_ensure();
// 1 once the block exists (trying to reserve it first), 0 without it.
int effect_work_memory_available();
// The slot's 32 KiB area for slots 0 to 3; null for other slots or without the block.
void* effect_work_slot_area(int32_t slot);
void* effect_work_spare_area();
// With 1 the block is as if the system had none to give, from the next try on;
// 0 brings the real block back.
void effect_work_memory_refuse_for_tests(int refuse);

// The handle of a texture, the same one for every call until the table is
// cleared; 0 for null or when the table is full.
EffectTexHandle effect_texture_handle(const void* texture);
// The texture of an issued handle; null for 0 and for handles never issued
// (those are counted).
const void* effect_texture_from_handle(EffectTexHandle handle);
uint32_t effect_texture_bad_handles();
// Forgets every issued handle, so that a long session never runs out of them.
// Only while no effect runs: a running module's handles would turn bad.
void effect_texture_handles_clear();

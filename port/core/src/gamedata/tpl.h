#pragma once
// TPL textures: the big-endian header and descriptors translated into a host
// arena as the type table's TPL records (game/sbl/desc.h); texels and palettes
// stay in the file and are pointed at.
// Any thread (no shared state).
#include <cstddef>
#include <cstdint>

#include "game/sbl/desc.h"

constexpr uint32_t kTplMagic = 0x0020AF30;
constexpr uint32_t kTplMaxImages = 4096;

// Offsets in the file count from base (0 for disc files, the console address for
// a TPL inside main.dol). 0: no usable TPL.
size_t tpl_arena_size(const uint8_t* file, size_t size, uint32_t base);
// The arena must stay 16-byte aligned and the file must outlive it.
TplPalette* tpl_convert(const uint8_t* file, size_t size, uint32_t base, void* arena, size_t arena_size);

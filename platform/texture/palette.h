#pragma once
// GX palettes (TLUTs) as RGBA8 entries, and palette textures looked up on the CPU.
//
// Threads: no state; any number of calls may run at once.
#include <cstdint>

#include "platform/texture/texture_convert.h"

namespace platform::texture {

// GXTlutFmt 0..2 to the texture format of the same entry encoding (3, 4, 5);
// fatal "tlut_texture_format: unsupported tlut format {}" otherwise.
uint32_t tlut_texture_format(uint32_t tlut_format);

// `entry_count` big-endian 16-bit entries in texture format 3, 4 or 5 as one
// RGBA8 row; entries past the data's end stay zero. Fatal
// "convert_tlut: unsupported tlut format {}" for any other format.
ConvertedTexture convert_tlut(uint32_t texture_format, uint32_t entry_count, ByteSpan data);

// A C4, C8 or C14X2 texture with its palette applied: RGBA8 texels for every
// level; an index at or past the entry count gives transparent black. The
// empty result (format 0, no data) when there are no indices or no entries.
ConvertedTexture convert_palette_texture(uint32_t texture_format, uint32_t width, uint32_t height,
                                         uint32_t mip_count, ByteSpan texture_data, uint32_t tlut_format,
                                         uint16_t entry_count, ByteSpan palette_data);

}  // namespace platform::texture

#pragma once
// The WebGPU sampler descriptor of a GX texture map: wrap modes, filters,
// level-of-detail clamps and anisotropy from the map's two sampler words and
// the texture bound to it.
//
// Threads: no state; the anisotropy cap is fixed at start.
#include <cstdint>

#include "platform/gpu/webgpu.h"
#include "platform/texture/gpu_texture.h"

namespace platform::texture {

struct FilterPair {
    WGPUFilterMode filter;
    WGPUMipmapFilterMode mipmap;
};

// GX filter modes 0..5; fatal "invalid filter mode {}" above.
FilterPair gx_filter_modes(uint32_t mode);
// GX anisotropy 0..3 under `cap` (0 counts as 1 for value 2); fatal "invalid aniso {}" above.
uint16_t gx_max_anisotropy(uint32_t value, uint16_t cap);
// GX wrap 0..2; fatal "invalid wrap mode {}" above.
WGPUAddressMode gx_address_mode(uint32_t wrap);
// The minification code of mode word 0 bits 5-7 as a GX filter mode.
uint32_t decode_min_filter(uint32_t code);

// The cap from the start configuration (16 when it was left 0).
uint16_t anisotropy_cap();

WGPUSamplerDescriptor make_sampler_descriptor(uint32_t mode0, uint32_t mode1, const platform::gfx::TextureRef* texture,
                                              uint16_t cap);
WGPUSamplerDescriptor make_sampler_descriptor(uint32_t mode0, uint32_t mode1, const platform::gfx::TextureRef* texture);

}  // namespace platform::texture

#pragma once
// Samplers by the content of their descriptor: each distinct sampler state is
// created once and kept until the binding caches are cleared.
//
// Threads: any; one mutex of its own, never held with the bind group cache's.
#include <cstddef>
#include <cstdint>

#include "platform/gpu/webgpu.h"

namespace platform::gfx {

// XXH3-64 of the descriptor from the U address mode to the maximum anisotropy.
uint64_t sampler_key(const WGPUSamplerDescriptor& descriptor);
// A new reference to the sampler of that state; the caller releases it.
WGPUSampler cache_sampler(const WGPUSamplerDescriptor& descriptor);
size_t cached_sampler_count();
// Releases every sampler.
void clear_samplers();
// The bind groups, then the samplers (the renderer's stop).
void clear_binding_caches();

}  // namespace platform::gfx

#pragma once
// The GX texture group (group 2 of every GX pipeline: eight texture maps,
// each a texture at binding 2i and its sampler at 2i + 1), its empty bind
// group, and the GX pipeline layout of the static, uniform and texture groups
// with 64 bytes of immediate data.
//
// Threads: created and released by the thread that starts and stops the
// renderer while nothing records; read from any thread in between. Texture
// bind groups of draws are built on the FIFO processor thread.
#include "platform/gfx/webgpu.h"

namespace platform::gx {

void initialize_texture_bindings();
void shutdown_texture_bindings();
WGPUBindGroupLayout texture_bind_group_layout();
WGPUBindGroup empty_texture_bind_group();
WGPUPipelineLayout pipeline_layout();
// The 16 entries of a texture bind group: the given views and samplers for
// maps 0 to 7, the empty texture and default sampler where one is null.
// The texture bind group id of a draw from the bound textures of the maps it
// samples (by any stage or by indirect stages); 0 when it samples none.
uint64_t texture_bind_group(uint8_t sampled_maps, uint8_t indirect_maps);
void fill_texture_entries(const WGPUTextureView views[8], const WGPUSampler samplers[8], WGPUBindGroupEntry out[16]);

}  // namespace platform::gx

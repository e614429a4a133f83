#pragma once
// The GX texture group (group 2 of every GX pipeline: texture maps 0 to n - 1,
// each a texture at binding 2i and its sampler at 2i + 1, where n runs to the
// highest map the pipeline samples), its empty bind group (n = 0), and the GX
// pipeline layouts of the static, uniform and texture groups with 64 bytes of
// immediate data, one for each n.
//
// Threads: created and released by the thread that starts and stops the
// renderer while nothing records; read from any thread in between. Texture
// bind groups of draws are built on the FIFO processor thread.
#include "platform/gpu/webgpu.h"

namespace platform::gx {

void initialize_texture_bindings();
void shutdown_texture_bindings();
// The n of a pipeline or draw that samples the maps of `used_maps` (bit i: map i).
uint32_t texture_map_count(uint8_t used_maps);
// Null past eight maps.
WGPUBindGroupLayout texture_bind_group_layout(uint32_t maps);
WGPUBindGroup empty_texture_bind_group();
WGPUPipelineLayout pipeline_layout(uint32_t maps);
// The texture bind group id of a draw from the bound textures of the maps it
// samples (by any stage or by indirect stages); 0 when it samples none.
uint64_t texture_bind_group(uint8_t sampled_maps, uint8_t indirect_maps);
// The 2 * maps entries of a texture bind group: the given views and samplers for
// maps 0 to maps - 1, the empty texture and default sampler where one is null.
void fill_texture_entries(const WGPUTextureView views[8], const WGPUSampler samplers[8], uint32_t maps,
                          WGPUBindGroupEntry out[16]);

}  // namespace platform::gx

#pragma once
// The GX texture group (group 2 of every GX pipeline: eight texture maps,
// each a texture at binding 2i and its sampler at 2i + 1), its empty bind
// group, and the GX pipeline layout of the static, uniform and texture groups
// with 64 bytes of immediate data.
//
// Threads: created and released by the thread that starts and stops the
// renderer while nothing records; read from any thread in between.
#include "platform/gfx/webgpu.h"

namespace platform::gx {

void initialize_texture_bindings();
void shutdown_texture_bindings();
WGPUBindGroupLayout texture_bind_group_layout();
WGPUBindGroup empty_texture_bind_group();
WGPUPipelineLayout pipeline_layout();
// The 16 entries of a texture bind group: the given views and samplers for
// maps 0 to 7, the empty texture and default sampler where one is null.
void fill_texture_entries(const WGPUTextureView views[8], const WGPUSampler samplers[8], WGPUBindGroupEntry out[16]);

}  // namespace platform::gx

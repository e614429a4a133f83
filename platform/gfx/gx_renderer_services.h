#pragma once
// The renderer behind the command processor's seam: draws, viewports and
// scissors of the decoded GX stream go into the frame being recorded, their
// pipelines are resolved for the current pass, their uniforms pushed.
//
// Threads: the services run on the FIFO processor thread; install and the
// shader-side hooks are set on the main thread while the processor is idle.
#include <cstdint>

#include "platform/gx/pipeline_config.h"
#include "platform/gx/renderer_services.h"

namespace platform::gfx {

// What the shader side gives the renderer for a draw: its configuration from
// the decoded state, the texture maps its shader samples, and its uniform block.
struct ShaderSideHooks {
    void (*populate)(platform::gx::PipelineConfig& config, uint8_t primitive, uint32_t vertex_format) = nullptr;
    // Maps sampled by any stage and by indirect stages.
    void (*sampled_maps)(const platform::gx::PipelineConfig& config, uint8_t* any, uint8_t* indirect) = nullptr;
    platform::gx::BufferRange (*push_uniforms)(const platform::gx::PipelineConfig& config) = nullptr;
    // The texture bind group of the draw (0: none); tests bind textures made in the test.
    uint64_t (*texture_bind_group)(uint8_t used_maps) = nullptr;
};
ShaderSideHooks& shader_side_hooks();

// Installs the renderer as the command processor's services.
void install_gx_renderer_services();
// The GX configuration of the last pipeline resolved (for tests and diagnostics).
const platform::gx::PipelineConfig& last_pipeline_config();

}  // namespace platform::gfx

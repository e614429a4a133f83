#pragma once
// WGSL generation for GX pipelines: one module per pipeline variant, with a
// vertex stage that pulls its attributes out of storage buffers and runs the
// transform, lighting and texture-coordinate units, and a fragment stage that
// runs the TEV, fog and the alpha test. A value the generator cannot express
// ends the process (log module "platform::gfx::gx"); there is no fallback.
//
// Threads: stateless; runs on whichever thread compiles the pipeline.
#include <cstdint>
#include <string>

#include "platform/gpu/pipeline_types.h"
#include "platform/gpu/webgpu.h"
#include "platform/gx/pipeline_config.h"

namespace platform::gx {

// The bind groups of a GX pipeline's layout. Without immediate data the draw's
// 64-byte block is a window of the uniform buffer in a group of its own.
enum GxBindGroup : uint32_t { kStaticGroup = 0, kUniformGroup = 1, kTextureGroup = 2, kDrawDataGroup = 3 };

// output_variant values
inline constexpr uint8_t kOutputPlain = 0;
inline constexpr uint8_t kOutputAlphaOne = 1;    // alpha forced to 1.0 after the alpha test
inline constexpr uint8_t kOutputDualSource = 2;  // second blend source carries the alpha

// Handed with a configuration to the generator and the render pipeline builder.
struct PipelineVariant {
    uint8_t output_variant = kOutputPlain;
    uint8_t color_write = 1;
    uint8_t alpha_write = 1;
    uint8_t depth_write = 1;
};
static_assert(sizeof(PipelineVariant) == 4);

// Whether the device takes the draw's immediate block (struct Immediate) as
// immediate data (set once at start, before the first generation; true until
// then). Without it, modules declare the block as a uniform at group 1,
// binding 1 instead, which the draw binds with its own dynamic offset.
void set_immediate_data_supported(bool supported);
bool immediate_data_supported();

// Colour attachment index of the last scene-normals attachment, -1 for none.
int32_t normal_location_of(const gfx::RenderTargetLayout& layout);

// The complete WGSL text of one module.
std::string generate_wgsl(const ShaderSection& section, uint8_t output_variant,
                          int32_t normal_location);

// Whether the generator can express a section that comes from outside the
// program (a pipeline cache row); false with the generator's reason.
bool shader_section_usable(const ShaderSection& section, std::string* why);

// "GX Shader {:x}" of the section bytes, normal location and output variant.
std::string shader_module_label(const ShaderSection& section, int32_t normal_location,
                                uint8_t output_variant);

// Generates, labels and creates the module on `device`; the caller owns the result.
WGPUShaderModule build_shader_module(WGPUDevice device, const ShaderSection& section,
                                     const gfx::RenderTargetLayout& layout, uint8_t output_variant);

}  // namespace platform::gx

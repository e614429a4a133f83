#pragma once
// EFB copies on the GPU: one full-target triangle per copy that reads the
// copied rectangle of the EFB pass's colour (or depth) attachment and writes
// the copy target's texels in the GX copy format (intensity, single channels,
// channel pairs, 4-bit forms, Z), or a plain blit that only rescales and
// forces alpha; and the depth snapshot pass that draws a depth attachment into
// a 32-bit float colour texture.
//
// Threads: init and shutdown on the renderer's start and stop; the encode
// functions on the render worker; has_copy_conversion from any thread after init.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/webgpu.h"
#include "platform/gx/decoded_state.h"

namespace platform::gfx {

struct TextureRef;

struct EfbCopyRequest {
    uint32_t gx_format = 0;
    uint32_t pixel_format = 1;
    WGPUTextureView source_view = nullptr;
    WGPUBuffer uniform_buffer = nullptr;  // the frame's uniform buffer, which uniform_range lies in
    platform::gx::BufferRange uniform_range;
    std::shared_ptr<TextureRef> target;
    bool scaled = false;
};

void tex_copy_conv_init();
void tex_copy_conv_shutdown();
bool has_copy_conversion(uint32_t gx_format);
void encode_copy_conversion(WGPUCommandEncoder encoder, const EfbCopyRequest& request);
void encode_copy_blit(WGPUCommandEncoder encoder, const EfbCopyRequest& request);

// GX copy formats that read depth.
bool is_z_copy_format(uint32_t gx_format);

// The name of a GX texture format for messages ("GX_TF_I8", "GXTexFmt(9)").
std::string gx_tex_fmt_name(uint32_t gx_format);

// WGSL of the conversion of a GX copy format (the header and its body); empty
// for a format without one. For tests and labels.
std::string copy_conversion_shader(uint32_t gx_format);

bool depth_snapshot_available();
void encode_depth_snapshot(WGPUCommandEncoder encoder, WGPUTextureView depth_view, uint32_t sample_count,
                           WGPUTextureView target_view);

}  // namespace platform::gfx

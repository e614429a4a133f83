#pragma once
// The palette conversion pass: a full-target triangle that reads each texel's
// index from an EFB copy, looks it up in a palette texture (one row, one
// texel per entry) and writes the colour into a render texture.
//
// Threads: init and shutdown run with the renderer's start and stop; encoding
// runs on the render worker.
#include <cstdint>
#include <memory>

#include "platform/gpu/webgpu.h"
#include "platform/texture/texture_ref.h"

namespace platform::texture {

enum PaletteConvVariant : uint8_t { kPaletteDirect = 0, kPaletteFromFloat8 = 1, kPaletteFromFloat4 = 2 };

// A palette applied on the GPU to an EFB copy holding indices: run before
// the pass it was appended to.
struct PaletteConversion {
    uint8_t variant = 1;  // 0 Direct, 1 FromFloat8, 2 FromFloat4
    std::shared_ptr<platform::gfx::TextureRef> source;
    std::shared_ptr<platform::gfx::TextureRef> destination;
    std::shared_ptr<platform::gfx::TextureRef> palette;
};

struct PaletteConvVariantRecord {
    WGPURenderPipeline pipeline = nullptr;
    WGPUBindGroupLayout layout = nullptr;
};

void tex_palette_conv_init();
void tex_palette_conv_shutdown();
// Fatal "invalid palette conv variant {}" for 3 or more.
const PaletteConvVariantRecord& palette_conv_variant(uint8_t index);
// The WGSL of a variant (vertex part and fragment part).
const char* palette_conv_wgsl(uint8_t index);
void encode_palette_conversion(WGPUCommandEncoder encoder, const PaletteConversion& conversion);

}  // namespace platform::texture

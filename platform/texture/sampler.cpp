// Sampler descriptors from GX sampler words.
#include "platform/texture/sampler.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"

namespace platform::texture {

namespace {

// Two sampler words and the bound texture's flags become one descriptor: bit fields are cut out of
// the words, small mapping functions translate them to WebGPU values, and make_sampler_descriptor
// applies the rules that join several fields. The texture matters only through is_replacement and
// has_arbitrary_mips, and a null one counts as neither. Unknown filter, wrap or anisotropy values
// end in kLog.fatal, which the code relies on not to return.
const platform::LogModule kLog{"platform::gfx"};

// Far above the last level of any real mip chain, so this clamp hides none of a replacement's
// levels.
constexpr float kReplacementLodMax = 1000.0f;

}  // namespace

FilterPair gx_filter_modes(uint32_t mode) {
    static constexpr FilterPair kTable[6] = {
        {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Undefined},
        {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Undefined},
        {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Nearest},
        {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Nearest},
        {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Linear},
        {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear},
    };
    if (mode > 5) kLog.fatal("invalid filter mode {}", mode);
    return kTable[mode];
}

uint16_t gx_max_anisotropy(uint32_t value, uint16_t cap) {
    switch (value) {
    case 0: return 1;
    // Half the cap, rounded down and at least 1: a cap of 16 gives 8, while caps of 0 to 3 give 1.
    case 1: return cap < 3 ? 1 : static_cast<uint16_t>(cap / 2);
    case 2: return std::max<uint16_t>(cap, 1);
    case 3: return 1;
    default: kLog.fatal("invalid aniso {}", value);
    }
}

WGPUAddressMode gx_address_mode(uint32_t wrap) {
    if (wrap >= 3) kLog.fatal("invalid wrap mode {}", wrap);
    // WebGPU reserves 0 for undefined, so GX clamp, repeat and mirror (0, 1, 2) become 1, 2 and 3.
    return static_cast<WGPUAddressMode>(wrap + 1);
}

uint32_t decode_min_filter(uint32_t code) {
    // Code 6 gives mode 5, linear filtering with linear mipmapping. Codes 3 and 7 fall to mode 0,
    // nearest without mipmaps.
    static constexpr uint32_t kModes[8] = {0, 2, 4, 0, 1, 3, 5, 0};
    return kModes[code & 7];
}

uint16_t anisotropy_cap() {
    const uint16_t configured = platform::gpu::graphics_config().max_anisotropy;
    return configured == 0 ? 16 : configured;
}

WGPUSamplerDescriptor make_sampler_descriptor(uint32_t mode0, uint32_t mode1, const platform::gfx::TextureRef* texture,
                                              uint16_t cap) {
    const FilterPair min = gx_filter_modes(decode_min_filter((mode0 >> 5) & 7));
    const FilterPair mag = gx_filter_modes((mode0 >> 4) & 1);
    // Both bounds count sixteenths of a level: a byte of 0x28 is 2.5, and the largest, 0xFF, is
    // 15.9375.
    const float lod_min = static_cast<float>(mode1 & 0xFF) * 0.0625f;
    const float lod_max = static_cast<float>((mode1 >> 8) & 0xFF) * 0.0625f;
    const uint16_t aniso = gx_max_anisotropy((mode0 >> 19) & 3, cap);
    const bool replacement = texture != nullptr && texture->is_replacement;
    const bool arbitrary = texture != nullptr && texture->has_arbitrary_mips;

    WGPUSamplerDescriptor d{};
    d.label = platform::gpu::string_view("Generated Filtering Sampler");
    d.magFilter = mag.filter;
    d.minFilter = min.filter;
    d.mipmapFilter = min.mipmap;
    if (min.mipmap == WGPUMipmapFilterMode_Undefined) {
        // No GX mipmapping: an ordinary texture samples its base level only;
        // a replacement keeps its own chain.
        d.mipmapFilter = replacement ? WGPUMipmapFilterMode_Nearest : WGPUMipmapFilterMode_Undefined;
        d.lodMinClamp = 0.0f;
        d.lodMaxClamp = replacement ? kReplacementLodMax : 0.0f;
        d.maxAnisotropy = 1;
    } else {
        d.lodMinClamp = replacement ? 0.0f : lod_min;
        d.lodMaxClamp = replacement ? kReplacementLodMax : lod_max;
        if (arbitrary || aniso < 2) {
            d.maxAnisotropy = 1;
        } else {
            // WebGPU rejects a sampler with maxAnisotropy above 1 unless all three filters are
            // linear, so the GX filters set above are overridden.
            d.magFilter = WGPUFilterMode_Linear;
            d.minFilter = WGPUFilterMode_Linear;
            d.mipmapFilter = WGPUMipmapFilterMode_Linear;
            d.maxAnisotropy = aniso;
        }
    }
    d.addressModeU = gx_address_mode(mode0 & 3);
    d.addressModeV = gx_address_mode((mode0 >> 2) & 3);
    d.addressModeW = WGPUAddressMode_Repeat;
    d.compare = WGPUCompareFunction_Undefined;
    return d;
}

WGPUSamplerDescriptor make_sampler_descriptor(uint32_t mode0, uint32_t mode1,
                                              const platform::gfx::TextureRef* texture) {
    return make_sampler_descriptor(mode0, mode1, texture, anisotropy_cap());
}

}  // namespace platform::texture

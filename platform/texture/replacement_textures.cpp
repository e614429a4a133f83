// Replacement GPU textures: decoded images and in-memory GX data made into
// textures through the renderer's texture services, and the synchronous load
// the lookup uses for memory replacements.
//
// Threads: the thread that resolves draws or ends the frame, never a loading
// worker. load_replacement_now runs under the registry mutex.
#include "platform/gpu/webgpu.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

// Each replacement takes one of two routes to a texture: file and virtual sources are decoded to
// an image that is then uploaded, while any other source hands its GX data to the renderer. A null
// handle reports failure on both. load_replacement_now picks the route and consults failed_loads
// first, so an id recorded there is not tried again while it stays in the set. Service pointers
// are tested before use, and a missing feature query counts as an unsupported feature.
bool device_has(bool (*feature)()) { return feature != nullptr && feature(); }

// The GPU format GX data of a memory replacement becomes, for the block test.
uint32_t memory_upload_format(uint32_t gx_format) {
    const ReplacementTextureServices& services = replacement_texture_services();
    // These cases must agree with what convert_texture picks for the same format and features. BC1
    // data stays block-compressed only if the device takes BC1; otherwise it is decoded to RGBA8,
    // which has no 4x4 blocks to align to.
    switch (gx_format) {
    case kTfC4:
    case kTfC8:
    case kTfC14X2: return WGPUTextureFormat_R16Sint;
    case kTfBC1Pc: return device_has(services.has_bc) ? WGPUTextureFormat_BC1RGBAUnorm : WGPUTextureFormat_RGBA8Unorm;
    case kTfRG8Pc: return device_has(services.has_swizzle) ? WGPUTextureFormat_RG8Unorm : WGPUTextureFormat_RGBA8Unorm;
    case kTfR8Pc: return device_has(services.has_swizzle) ? WGPUTextureFormat_R8Unorm : WGPUTextureFormat_RGBA8Unorm;
    default: return WGPUTextureFormat_RGBA8Unorm;
    }
}

}  // namespace

TextureHandle create_replacement_texture(const ReplacementRequest& request, const ConvertedTexture& image) {
    const ReplacementTextureServices& services = replacement_texture_services();
    if (services.create_image_texture == nullptr) return nullptr;
    const std::string label =
        request.name.empty() ? fmt::format("TextureReplacement {}", request.registration_id) : request.name;
    return services.create_image_texture(image, label);
}

TextureHandle create_memory_replacement_texture(const Registration& registration) {
    if (registration.memory_data.length == 0 || registration.memory_width == 0 || registration.memory_height == 0 ||
        registration.memory_mip_count == 0) {
        return nullptr;
    }
    const std::string name = registration.name.empty() ? fmt::format("{}", registration.id) : registration.name;
    // Tested before the service call, so a size refused for its format never reaches the renderer.
    if (!check_block_alignment(memory_upload_format(registration.memory_gx_format), registration.memory_width,
                               registration.memory_height, name)) {
        return nullptr;
    }
    const ReplacementTextureServices& services = replacement_texture_services();
    if (services.create_gx_texture == nullptr) return nullptr;
    const std::string label =
        registration.name.empty() ? fmt::format("TextureReplacement {}", registration.id) : registration.name;
    return services.create_gx_texture(registration.memory_width, registration.memory_height,
                                      registration.memory_mip_count, registration.memory_gx_format,
                                      registration.memory_data, label);
}

TextureHandle load_replacement_now(const ReplacementKey& key, const Registration& registration) {
    Registry& reg = registry();
    if (reg.failed_loads.contains(registration.id)) return nullptr;
    // Every source other than File and Virtual is taken as GX memory. A new decoded kind needs a
    // place here and in the choice of decoder below, which treats anything but File as virtual.
    if (registration.source != ReplacementSource::File && registration.source != ReplacementSource::Virtual) {
        TextureHandle texture = create_memory_replacement_texture(registration);
        if (!texture) reg.failed_loads.insert(registration.id);
        return texture;
    }
    const ReplacementRequest request = make_request(key, registration);
    std::optional<ConvertedTexture> image =
        registration.source == ReplacementSource::File ? decode_file(request) : decode_virtual(request);
    // An empty optional means the decode failed; recording the id spares later lookups the same
    // work.
    if (!image) {
        reg.failed_loads.insert(registration.id);
        return nullptr;
    }
    return create_replacement_texture(request, *image);
}

}  // namespace platform::texture

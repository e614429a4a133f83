/*
 * Turns raw WebGPU enum values into printable names through constant tables, one per enum. Each
 * public function pairs its table with the number of the first entry and hands both to lookup,
 * which does the range check and the indexing; feature_name also answers one value ahead of its
 * table. A name is found by position alone, so the order of a table and its first number carry the
 * meaning. Results point at string literals: they are never null, stay valid for the whole run and
 * need no freeing.
 */
#include "platform/gpu/webgpu_names.h"

#include <array>
#include <cstddef>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

namespace {

// Tables start at their enum's first value, so that value `first + i` is names[i].
template <size_t N>
const char* lookup(const std::array<const char*, N>& names, uint32_t first, uint32_t value) {
    // Refusing values below first keeps the unsigned subtraction from wrapping, and the second
    // test bounds the index by the table's own size. With first 1 and the three kWaitStatuses, 0
    // fails the first test, 3 reads names[2], and 4 gives a difference of 3 and so "".
    if (value < first || value - first >= N) return "";
    return names[value - first];
}

// The array size is deduced from the initialiser, here and below, so a name added at the end
// widens the range that lookup accepts, while one put in the middle moves each name after it to
// another value.
constexpr std::array kBackendTypes = {"Undefined", "Null",  "WebGPU", "D3D11",   "D3D12",
                                      "Metal",     "Vulkan", "OpenGL", "OpenGLES"};
constexpr std::array kPowerPreferences = {"Undefined", "LowPower", "HighPerformance"};
constexpr std::array kFeatureLevels = {"Undefined", "Compatibility", "Core"};
// Numbered from 1, so 0 has no name. The same word has different numbers in different enums: Error
// is 4 here, 3 in kRequestDeviceStatuses and 2 in kStatuses.
constexpr std::array kRequestAdapterStatuses = {"Success", "CallbackCancelled", "Unavailable", "Error"};
constexpr std::array kRequestDeviceStatuses = {"Success", "CallbackCancelled", "Error"};
constexpr std::array kWaitStatuses = {"Success", "TimedOut", "Error"};
constexpr std::array kAdapterTypes = {"DiscreteGPU", "IntegratedGPU", "CPU", "Unknown"};
constexpr std::array kStatuses = {"Success", "Error"};
constexpr std::array kPresentModes = {"Undefined", "Fifo", "FifoRelaxed", "Immediate", "Mailbox"};
constexpr std::array kMapAsyncStatuses = {"Success", "CallbackCancelled", "Error", "Aborted"};
constexpr std::array kSurfaceTextureStatuses = {"SuccessOptimal", "SuccessSuboptimal", "Timeout",
                                                "Outdated",       "Lost",              "Error"};
// This build's feature numbering, from DepthClipControl (1) to CoreFeaturesAndLimits.
constexpr std::array kFeatureNames = {
    "DepthClipControl",       "Depth32FloatStencil8",           "TimestampQuery",
    "TextureCompressionBC",   "TextureCompressionBCSliced3D",   "TextureCompressionETC2",
    "TextureCompressionASTC", "TextureCompressionASTCSliced3D", "IndirectFirstInstance",
    "ShaderF16",              "RG11B10UfloatRenderable",        "BGRA8UnormStorage",
    "Float32Filterable",      "Float32Blendable",               "ClipDistances",
    "DualSourceBlending",     "Subgroups",                      "CoreFeaturesAndLimits",
};
// Values 0 to 95 without a gap, four to a row, so a row's first value is four times its zero-based
// index: BC1RGBAUnorm opens row 11 and is 44.
constexpr std::array kTextureFormats = {
    "Undefined",          "R8Unorm",           "R8Snorm",           "R8Uint",
    "R8Sint",             "R16Uint",           "R16Sint",           "R16Float",
    "RG8Unorm",           "RG8Snorm",          "RG8Uint",           "RG8Sint",
    "R32Float",           "R32Uint",           "R32Sint",           "RG16Uint",
    "RG16Sint",           "RG16Float",         "RGBA8Unorm",        "RGBA8UnormSrgb",
    "RGBA8Snorm",         "RGBA8Uint",         "RGBA8Sint",         "BGRA8Unorm",
    "BGRA8UnormSrgb",     "RGB10A2Uint",       "RGB10A2Unorm",      "RG11B10Ufloat",
    "RGB9E5Ufloat",       "RG32Float",         "RG32Uint",          "RG32Sint",
    "RGBA16Uint",         "RGBA16Sint",        "RGBA16Float",       "RGBA32Float",
    "RGBA32Uint",         "RGBA32Sint",        "Stencil8",          "Depth16Unorm",
    "Depth24Plus",        "Depth24PlusStencil8", "Depth32Float",    "Depth32FloatStencil8",
    "BC1RGBAUnorm",       "BC1RGBAUnormSrgb",  "BC2RGBAUnorm",      "BC2RGBAUnormSrgb",
    "BC3RGBAUnorm",       "BC3RGBAUnormSrgb",  "BC4RUnorm",         "BC4RSnorm",
    "BC5RGUnorm",         "BC5RGSnorm",        "BC6HRGBUfloat",     "BC6HRGBFloat",
    "BC7RGBAUnorm",       "BC7RGBAUnormSrgb",  "ETC2RGB8Unorm",     "ETC2RGB8UnormSrgb",
    "ETC2RGB8A1Unorm",    "ETC2RGB8A1UnormSrgb", "ETC2RGBA8Unorm",  "ETC2RGBA8UnormSrgb",
    "EACR11Unorm",        "EACR11Snorm",       "EACRG11Unorm",      "EACRG11Snorm",
    "ASTC4x4Unorm",       "ASTC4x4UnormSrgb",  "ASTC5x4Unorm",      "ASTC5x4UnormSrgb",
    "ASTC5x5Unorm",       "ASTC5x5UnormSrgb",  "ASTC6x5Unorm",      "ASTC6x5UnormSrgb",
    "ASTC6x6Unorm",       "ASTC6x6UnormSrgb",  "ASTC8x5Unorm",      "ASTC8x5UnormSrgb",
    "ASTC8x6Unorm",       "ASTC8x6UnormSrgb",  "ASTC8x8Unorm",      "ASTC8x8UnormSrgb",
    "ASTC10x5Unorm",      "ASTC10x5UnormSrgb", "ASTC10x6Unorm",     "ASTC10x6UnormSrgb",
    "ASTC10x8Unorm",      "ASTC10x8UnormSrgb", "ASTC10x10Unorm",    "ASTC10x10UnormSrgb",
    "ASTC12x10Unorm",     "ASTC12x10UnormSrgb", "ASTC12x12Unorm",   "ASTC12x12UnormSrgb",
};

}  // namespace

const char* backend_type_name(uint32_t value) { return lookup(kBackendTypes, 0, value); }
const char* power_preference_name(uint32_t value) { return lookup(kPowerPreferences, 0, value); }
const char* feature_level_name(uint32_t value) { return lookup(kFeatureLevels, 0, value); }
// The 1 has to agree with a table that has no Undefined entry; with 0 here, value 1 would print as
// CallbackCancelled instead of Success.
const char* request_adapter_status_name(uint32_t value) { return lookup(kRequestAdapterStatuses, 1, value); }
const char* request_device_status_name(uint32_t value) { return lookup(kRequestDeviceStatuses, 1, value); }
const char* wait_status_name(uint32_t value) { return lookup(kWaitStatuses, 1, value); }
const char* adapter_type_name(uint32_t value) { return lookup(kAdapterTypes, 1, value); }
const char* status_name(uint32_t value) { return lookup(kStatuses, 1, value); }
const char* present_mode_name(uint32_t value) { return lookup(kPresentModes, 0, value); }
const char* map_async_status_name(uint32_t value) { return lookup(kMapAsyncStatuses, 1, value); }
const char* surface_texture_status_name(uint32_t value) { return lookup(kSurfaceTextureStatuses, 1, value); }
const char* texture_format_name(uint32_t value) { return lookup(kTextureFormats, 0, value); }
const char* feature_name(uint32_t value) {
    // Matched by enumerator before the lookup, since kFeatureNames covers just the run from 1 to
    // 18 and does not hold this name.
    if (value == WGPUFeatureName_ImplicitDeviceSynchronization) return "ImplicitDeviceSynchronization";
    return lookup(kFeatureNames, 1, value);
}

}  // namespace platform::gpu

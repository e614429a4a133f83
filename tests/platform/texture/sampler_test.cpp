// Sampler descriptors from GX sampler words, and the GPU texture format facts.
#include <gtest/gtest.h>

#include "platform/gfx/sampler_cache.h"
#include "platform/texture/gpu_texture.h"
#include "platform/texture/sampler.h"

namespace {

using namespace platform::texture;
using platform::gfx::TextureRef;

// Mode word 0: wrap S, wrap T, mag filter, min filter code, anisotropy.
uint32_t mode0(uint32_t wrap_s, uint32_t wrap_t, uint32_t mag, uint32_t min_code, uint32_t aniso) {
    // Nothing is masked, so an argument wider than its field spills into the next one: wrap_s 4
    // would set the low bit of wrap T. mode0(1, 1, 1, 6, 2) gives 1 + 4 + 16 + 192 + 0x100000 =
    // 0x1000D5.
    return wrap_s | wrap_t << 2 | mag << 4 | min_code << 5 | aniso << 19;
}
// Both limits are in sixteenths of a level, the minimum in the low byte and the maximum from bit
// 8. mode1(8, 160) is 0xA008 and comes out as 0.5 and 10.0 in the cases below.
uint32_t mode1(uint32_t min_lod16, uint32_t max_lod16) { return min_lod16 | max_lod16 << 8; }

TEST(Sampler, DescriptorsFollowTheGxState) {
    // The cases point at these three, which differ only in the flags set here, so a different
    // result for the same mode words comes from the flag.
    TextureRef ordinary, arbitrary, replacement;
    arbitrary.has_arbitrary_mips = true;
    replacement.is_replacement = true;
    const struct {
        const char* what;
        // Raw register words. The min filter code inside mode0 is the undecoded one, while names
        // such as "mode 3" give the decoded number: code 5 decodes to 3 and code 2 to 4.
        uint32_t mode0, mode1;
        const TextureRef* texture;
        // Upper limit on anisotropy passed by the caller. With a cap of 2, aniso value 1 ends as
        // 1, which is off, and the nearest filters survive because nothing forces them linear.
        uint16_t cap;
        WGPUFilterMode mag, min;
        WGPUMipmapFilterMode mip;
        // Expected clamps in whole levels. Without GX mips an ordinary or null texture gets 0 to
        // 0, pinning it to the base level, while a replacement gets 0 to 1000 so that its own
        // chain stays reachable.
        float lod_min, lod_max;
        // 1 means off. Arbitrary mips turn anisotropy off even when the word asks for it, and so
        // does a min filter without mips.
        uint16_t aniso;
    } cases[] = {
        {"trilinear, aniso 4x, cap 16", mode0(1, 1, 1, 6, 2), mode1(8, 160), &ordinary, 16, WGPUFilterMode_Linear,
         WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear, 0.5f, 10.0f, 16},
        {"trilinear aniso, nearest mag, arbitrary mips", mode0(1, 1, 0, 6, 2), mode1(8, 160), &arbitrary, 16,
         WGPUFilterMode_Nearest, WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear, 0.5f, 10.0f, 1},
        {"anisotropy forces every filter linear", mode0(0, 0, 0, 2, 1), mode1(0, 16), &ordinary, 16,
         WGPUFilterMode_Linear, WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear, 0.0f, 1.0f, 8},
        {"aniso 2x under cap 2 is off", mode0(0, 0, 0, 1, 1), mode1(0, 16), &ordinary, 2, WGPUFilterMode_Nearest,
         WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Nearest, 0.0f, 1.0f, 1},
        {"mode 3: linear, nearest mip", mode0(0, 0, 1, 5, 0), mode1(0, 32), &ordinary, 16, WGPUFilterMode_Linear,
         WGPUFilterMode_Linear, WGPUMipmapFilterMode_Nearest, 0.0f, 2.0f, 1},
        {"mode 4: nearest, linear mip", mode0(0, 0, 0, 2, 0), mode1(0, 32), &ordinary, 16, WGPUFilterMode_Nearest,
         WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Linear, 0.0f, 2.0f, 1},
        {"linear without mips: base level only", mode0(0, 0, 1, 4, 2), mode1(8, 160), &ordinary, 16,
         WGPUFilterMode_Linear, WGPUFilterMode_Linear, WGPUMipmapFilterMode_Undefined, 0.0f, 0.0f, 1},
        {"replacement without GX mips keeps its chain", mode0(0, 0, 1, 4, 0), mode1(8, 160), &replacement, 16,
         WGPUFilterMode_Linear, WGPUFilterMode_Linear, WGPUMipmapFilterMode_Nearest, 0.0f, 1000.0f, 1},
        {"replacement ignores GX lod limits", mode0(0, 0, 1, 6, 0), mode1(8, 160), &replacement, 16,
         WGPUFilterMode_Linear, WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear, 0.0f, 1000.0f, 1},
        {"no texture", mode0(0, 0, 1, 4, 2), mode1(8, 160), nullptr, 16, WGPUFilterMode_Linear, WGPUFilterMode_Linear,
         WGPUMipmapFilterMode_Undefined, 0.0f, 0.0f, 1},
        {"unused codes 3 and 7 are near", mode0(0, 0, 0, 7, 0), 0, &ordinary, 16, WGPUFilterMode_Nearest,
         WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Undefined, 0.0f, 0.0f, 1},
    };
    for (const auto& c : cases) {
        const WGPUSamplerDescriptor d = make_sampler_descriptor(c.mode0, c.mode1, c.texture, c.cap);
        EXPECT_EQ(d.magFilter, c.mag) << c.what;
        EXPECT_EQ(d.minFilter, c.min) << c.what;
        EXPECT_EQ(d.mipmapFilter, c.mip) << c.what;
        EXPECT_FLOAT_EQ(d.lodMinClamp, c.lod_min) << c.what;
        EXPECT_FLOAT_EQ(d.lodMaxClamp, c.lod_max) << c.what;
        EXPECT_EQ(d.maxAnisotropy, c.aniso) << c.what;
        // Left undefined in every case, since a set compare function would make this a comparison
        // sampler.
        EXPECT_EQ(d.compare, WGPUCompareFunction_Undefined) << c.what;
    }
}

TEST(Sampler, WrapModesAndAnisotropyValues) {
    // S is 2 and T is 0, so swapped fields would show. W comes out as Repeat although neither of
    // the others asks for it, so it isn't copied from S or T.
    const WGPUSamplerDescriptor d = make_sampler_descriptor(mode0(2, 0, 0, 0, 0), 0, nullptr, 16);
    EXPECT_EQ(d.addressModeU, WGPUAddressMode_MirrorRepeat);
    EXPECT_EQ(d.addressModeV, WGPUAddressMode_ClampToEdge);
    EXPECT_EQ(d.addressModeW, WGPUAddressMode_Repeat);
    EXPECT_EQ(gx_address_mode(1), WGPUAddressMode_Repeat);

    // The cap matters as much as the value: value 1 gives 8 under cap 16 but drops to 1 under caps
    // 2 and 3. Value 2 reaches 16, a cap of 0 still yields 1, and value 3 is accepted and means
    // off.
    const struct {
        uint32_t value;
        uint16_t cap, expected;
    } aniso[] = {{0, 16, 1}, {1, 16, 8}, {1, 2, 1}, {1, 3, 1}, {2, 16, 16}, {2, 0, 1}, {3, 16, 1}};
    for (const auto& a : aniso) EXPECT_EQ(gx_max_anisotropy(a.value, a.cap), a.expected) << a.value << " " << a.cap;

    // Indexed by the raw three-bit code. The decoded numbers run from 0 to 5, and codes 3 and 7
    // fall back to 0, plain near.
    const uint32_t decoded[8] = {0, 2, 4, 0, 1, 3, 5, 0};
    for (uint32_t code = 0; code < 8; ++code) EXPECT_EQ(decode_min_filter(code), decoded[code]) << code;
}

TEST(SamplerDeathTest, OutOfRangeValuesEndTheProgram) {
    // Each statement runs in a child process, and the second argument is a pattern matched against
    // its stderr, so rewording a fatal message breaks these lines.
    EXPECT_DEATH(gx_address_mode(3), "invalid wrap mode 3");
    // 6 is a valid raw code but not a decoded mode; gx_filter_modes takes the output of
    // decode_min_filter, which ends at 5.
    EXPECT_DEATH(gx_filter_modes(6), "invalid filter mode 6");
    EXPECT_DEATH(gx_max_anisotropy(4, 16), "invalid aniso 4");
    // The word 3 sets only the wrap S field, showing that the check is also reached through the
    // full descriptor path.
    EXPECT_DEATH(make_sampler_descriptor(3, 0, nullptr, 16), "invalid wrap mode 3");
}

TEST(Sampler, CacheKeysIgnoreLabelsAndChains) {
    WGPUSamplerDescriptor a = make_sampler_descriptor(mode0(1, 1, 1, 6, 0), mode1(0, 32), nullptr, 16);
    WGPUSamplerDescriptor b = a;
    // Only the label differs from a, so samplers that behave alike share one key.
    b.label = WGPUStringView{"another", 7};
    EXPECT_EQ(platform::gfx::sampler_key(a), platform::gfx::sampler_key(b));
    b.maxAnisotropy = 2;
    EXPECT_NE(platform::gfx::sampler_key(a), platform::gfx::sampler_key(b));
    // Undoes the anisotropy change. Without this reset the next keys would differ already and the
    // lodMaxClamp check would prove nothing.
    b = a;
    b.lodMaxClamp = 3.0f;
    EXPECT_NE(platform::gfx::sampler_key(a), platform::gfx::sampler_key(b));
}

// The PC formats R8 and RG8 stay one and two channels wide only on a device whose
// views can spread them; BC1 stays compressed only where the device samples it.
TEST(GpuTextureFormats, TheGxFormatsLayoutFollowsTheDevicesFeatures) {
    using namespace platform::gfx;
    // Each feature is switched on alone, so the table shows that BC support doesn't bring in R8 or
    // RG8, and that swizzling doesn't bring in BC1.
    const platform::gpu::DeviceFeatures plain{};
    platform::gpu::DeviceFeatures swizzle{};
    swizzle.texture_component_swizzle = true;
    platform::gpu::DeviceFeatures bc{};
    bc.texture_compression_bc = true;
    const struct {
        uint32_t gx_format;
        const platform::gpu::DeviceFeatures* features;
        WGPUTextureFormat format;
        // Goes with the format: the narrow formats need their channels spread by the view, while
        // the RGBA8 fallback for 65 and 67 needs none.
        ViewSwizzle swizzle;
    } cases[] = {
        {65, &plain, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {67, &plain, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {65, &swizzle, WGPUTextureFormat_R8Unorm, ViewSwizzle::RedEverywhere},
        {67, &swizzle, WGPUTextureFormat_RG8Unorm, ViewSwizzle::RedColourAndGreenAlpha},
        {65, &bc, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {78, &plain, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {78, &swizzle, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {78, &bc, WGPUTextureFormat_BC1RGBAUnorm, ViewSwizzle::None},
        {9, &swizzle, WGPUTextureFormat_R16Sint, ViewSwizzle::None},
        {6, &swizzle, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
        {kNoGxFormat, &swizzle, WGPUTextureFormat_RGBA8Unorm, ViewSwizzle::None},
    };
    for (const auto& c : cases) {
        const GxTextureLayout layout = gx_texture_layout(c.gx_format, *c.features);
        // Compares addresses, not contents, so a case must point at one of the three objects
        // above; any other would be reported as "bc".
        const char* device = c.features == &plain ? "plain" : c.features == &swizzle ? "swizzle" : "bc";
        EXPECT_EQ(layout.format, c.format) << c.gx_format << " on " << device;
        EXPECT_EQ(layout.swizzle, c.swizzle) << c.gx_format << " on " << device;
    }
}

TEST(GpuTextureFormats, BlockFactsSizesAndValidity) {
    using namespace platform::gfx;
    const struct {
        uint32_t format;
        // Bytes are per block, not per texel. Uncompressed formats count as 1x1 blocks, and the
        // ASTC rows keep 16 bytes whatever the block's footprint.
        uint8_t bw, bh, bytes;
        bool compressed;
    } infos[] = {
        {WGPUTextureFormat_R8Unorm, 1, 1, 1, false},      {WGPUTextureFormat_R16Sint, 1, 1, 2, false},
        {WGPUTextureFormat_RGBA8Unorm, 1, 1, 4, false},   {WGPUTextureFormat_BC1RGBAUnorm, 4, 4, 8, true},
        {WGPUTextureFormat_BC7RGBAUnorm, 4, 4, 16, true}, {WGPUTextureFormat_ASTC4x4Unorm, 4, 4, 16, true},
        {WGPUTextureFormat_ASTC10x6UnormSrgb, 10, 6, 16, true}, {WGPUTextureFormat_ASTC12x12UnormSrgb, 12, 12, 16, true},
    };
    for (const auto& i : infos) {
        const TextureFormatInfo f = texture_format_info(i.format);
        EXPECT_EQ(f.block_width, i.bw) << i.format;
        EXPECT_EQ(f.block_height, i.bh) << i.format;
        EXPECT_EQ(f.block_bytes, i.bytes) << i.format;
        EXPECT_EQ(f.compressed, i.compressed) << i.format;
    }
    // The last argument counts mip levels, and each level rounds up to whole blocks: 8x4 takes two
    // blocks (16 bytes), then 4x2 and 2x1 take one each (8 + 8), 32 in all.
    EXPECT_EQ(texture_data_size(WGPUTextureFormat_BC1RGBAUnorm, 8, 4, 3), 32u);
    EXPECT_EQ(texture_data_size(WGPUTextureFormat_RGBA8Unorm, 4, 4, 1), 64u);
    // Sides must be multiples of the block size: 6 fails for 4x4 blocks but passes below for
    // RGBA8, whose blocks are 1x1. A zero side is refused even there.
    EXPECT_FALSE(texture_size_valid(WGPUTextureFormat_BC1RGBAUnorm, 6, 8));
    EXPECT_TRUE(texture_size_valid(WGPUTextureFormat_BC1RGBAUnorm, 8, 8));
    EXPECT_TRUE(texture_size_valid(WGPUTextureFormat_RGBA8Unorm, 6, 8));
    EXPECT_FALSE(texture_size_valid(WGPUTextureFormat_RGBA8Unorm, 0, 8));
    // A format without an entry ends the program instead of returning made-up block facts.
    EXPECT_DEATH(texture_format_info(WGPUTextureFormat_Depth24Plus), "unimplemented texture format Depth24Plus");
}

}  // namespace

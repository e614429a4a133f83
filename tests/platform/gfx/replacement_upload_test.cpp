// Replacement images reach the GPU: a DDS and a PNG decoded from files built in
// the test become textures on lavapipe with every level written, and the base
// level reads back as the file's texels.
#include <gtest/gtest.h>

#include "platform/texture/image_files.h"
#include "platform/texture/replacement_gpu.h"
#include "tests/platform/gfx/gpu_test_device.h"
#include "tests/support/image_fixtures.h"

namespace {

namespace tex = platform::texture;
using gfx_test::Rgba;
using gfx_test::TestDevice;

std::vector<uint8_t> bytes_of(const std::vector<Rgba>& pixels) {
    std::vector<uint8_t> out;
    for (const Rgba& p : pixels) out.insert(out.end(), {p.r, p.g, p.b, p.a});
    return out;
}

TEST(ReplacementUpload, DecodedImagesReadBackFromTheirGpuTexture) {
    TestDevice gpu(WGPUBackendType_Vulkan);
    ASSERT_TRUE(gpu.ok()) << gpu.error();

    const std::vector<uint8_t> chain = test_images::rgba_chain(16, 8, 5, 9);
    const std::vector<uint8_t> dds =
        test_images::dds_file(test_images::DdsSpec{.width = 16, .height = 8, .mip_count = 5}, chain);
    const std::vector<uint8_t> base = test_images::rgba_chain(5, 3, 1, 4);  // rows not a multiple of 256 bytes
    const std::vector<uint8_t> png = test_images::png_file({.width = 5, .height = 3}, base);

    struct Case {
        const char* name;
        std::optional<tex::ConvertedTexture> image;
        std::vector<uint8_t> level0;
    };
    Case cases[] = {
        {"dds with mips", tex::read_dds_memory({dds.data(), dds.size()}),
         std::vector<uint8_t>(chain.begin(), chain.begin() + 16 * 8 * 4)},
        {"png", tex::read_png_memory({png.data(), png.size()}), base},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.image) << c.name;
        const std::string error = gpu.validation_error_of([&] {
            const tex::ReplacementGpuObjects objects =
                tex::create_replacement_objects(gpu.device(), *c.image, c.name, WGPUTextureUsage_CopySrc);
            ASSERT_TRUE(tex::write_replacement_levels(gpu.queue(), objects.texture, *c.image)) << c.name;
            std::vector<Rgba> pixels;
            ASSERT_TRUE(gpu.read_texture(objects.texture, c.image->width, c.image->height, &pixels)) << gpu.error();
            EXPECT_EQ(bytes_of(pixels), c.level0) << c.name;
            wgpuTextureViewRelease(objects.view);
            wgpuTextureRelease(objects.texture);
        });
        EXPECT_EQ(error, "") << c.name;
    }
    // An image shorter than its chain writes nothing.
    tex::ConvertedTexture short_image = std::move(*cases[0].image);
    short_image.data.length -= 1;
    EXPECT_FALSE(tex::write_replacement_levels(gpu.queue(), nullptr, short_image));
    EXPECT_TRUE(gpu.uncaptured_errors().empty());
}

}  // namespace

// The features a device is asked for, out of an adapter's offer, and the one line
// that refuses an adapter the program cannot draw with from several threads.
#include "platform/gpu/device_features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/platform_log_capture.h"

namespace {

using platform::gpu::choose_device_features;
using platform::gpu::DeviceFeatures;
using test_support::g_log_lines;

// The captured lines land in g_log_lines, a global, so it is emptied before the callback goes in
// and again after it comes out; a line left over from another test would break the whole-vector
// comparison below.
class DeviceFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log_lines.clear();
        platform::set_log_callback(test_support::capture_log_line);
    }
    void TearDown() override {
        platform::set_log_callback(nullptr);
        g_log_lines.clear();
    }
};

TEST_F(DeviceFeaturesTest, AnAdapterWithoutImplicitSynchronisationIsRefusedInOneLineNamingItsBackend) {
    // Both optional features are on offer and implicit synchronisation is not, so the refusal has
    // to come from that gap.
    const WGPUFeatureName offered[] = {WGPUFeatureName_TextureCompressionBC, WGPUFeatureName_DualSourceBlending};
    DeviceFeatures features;
    std::vector<WGPUFeatureName> wanted;
    EXPECT_FALSE(choose_device_features(WGPUBackendType_OpenGLES, offered, std::size(offered), &features, &wanted));
    const std::vector<std::string> expected = {
        "The OpenGLES graphics adapter does not offer ImplicitDeviceSynchronization, which drawing from several "
        "threads needs; OpenGLES is not used"};
    // Comparing the whole vector also fails on an extra line, not just on wrong words.
    EXPECT_EQ(g_log_lines, expected);
}

TEST_F(DeviceFeaturesTest, TheFeaturesInUseAreAskedForInTheOrderOffered) {
    // The timestamp feature sits between two that are wanted, so the result shows it dropped while
    // the other two keep their order.
    const WGPUFeatureName offered[] = {WGPUFeatureName_ImplicitDeviceSynchronization, WGPUFeatureName_TimestampQuery,
                                       WGPUFeatureName_TextureCompressionBC};
    DeviceFeatures features;
    features.dual_source_blending = true;  // what an earlier adapter offered is forgotten
    // The list starts with a leftover entry: the equality below holds only if the call replaces
    // the contents instead of appending.
    std::vector<WGPUFeatureName> wanted = {WGPUFeatureName_DualSourceBlending};
    ASSERT_TRUE(choose_device_features(WGPUBackendType_Vulkan, offered, std::size(offered), &features, &wanted));
    EXPECT_EQ(wanted, (std::vector<WGPUFeatureName>{WGPUFeatureName_ImplicitDeviceSynchronization,
                                                    WGPUFeatureName_TextureCompressionBC}));
    EXPECT_TRUE(features.implicit_device_synchronization);
    EXPECT_TRUE(features.texture_compression_bc);
    EXPECT_FALSE(features.dual_source_blending);
    EXPECT_FALSE(features.texture_compression_astc);
}

}  // namespace

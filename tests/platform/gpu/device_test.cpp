// A device on lavapipe (Vulkan on the CPU) and on Mesa's OpenGL ES at the
// compatibility level draws a WGSL pipeline into an offscreen texture and runs a
// compute pass, with the pixels and words read back; adapter requests refuse what
// would draw nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/gpu_request.h"
#include "platform/gpu/webgpu_names.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/gpu_test_device.h"
#include "tests/support/xvfb.h"

namespace {

using gfx_test::Rgba;
using gfx_test::TestDevice;

// Sets an environment variable for one test and puts the old value back after.
class ScopedEnv {
public:
    // A variable that was unset and one that was set to an empty string must be restored
    // differently, so had_ records which it was; old_ alone could not tell them apart.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The value is copied before setenv runs, because the pointer from getenv may not survive
        // a change to the environment.
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    // Objects in one scope are destroyed in reverse order, so two that set the same variable would
    // still end with the first old value.
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

// One row of the parameterised suite. The name is used in the skip message and as the test's
// suffix, so it has to be made of characters GoogleTest accepts there, and no two rows may share
// it.
struct BackendCase {
    const char* name;
    WGPUBackendType backend;
    WGPUAdapterType adapter_type;  // lavapipe says CPU; Dawn's GL adapters say Unknown
};

// The variable is held by a member, so it is set before a test body creates its TestDevice and put
// back after that device has been destroyed.
class DeviceTest : public ::testing::TestWithParam<BackendCase> {
protected:
    // OpenGL ES runs on EGL without a display; Vulkan ignores the switch.
    ScopedEnv egl_platform_{"EGL_PLATFORM", "surfaceless"};
};

// Allows one step of difference per channel, since drivers may round differently: 0.5 * 255 is
// 127.5, which may be stored as 127 or 128. The lambda takes ints so that a difference below zero
// stays negative and does not wrap.
bool near(const Rgba& pixel, const Rgba& want) {
    auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
    return close(pixel.r, want.r) && close(pixel.g, want.g) && close(pixel.b, want.b) && close(pixel.a, want.a);
}

std::string text(const Rgba& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

TEST_P(DeviceTest, DrawsAWgslPipelineIntoAnOffscreenTextureAndReadsItBack) {
    TestDevice gpu(GetParam().backend);
    // A machine without such an adapter skips the test, but an adapter whose device could not be
    // set up fails it on the next line.
    if (gpu.adapter() == nullptr) GTEST_SKIP() << "no " << GetParam().name << " adapter here: " << gpu.error();
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    WGPUAdapterInfo info{};
    ASSERT_EQ(wgpuAdapterGetInfo(gpu.adapter(), &info), WGPUStatus_Success);
    EXPECT_EQ(info.backendType, GetParam().backend) << platform::gpu::backend_type_name(info.backendType);
    EXPECT_EQ(info.adapterType, GetParam().adapter_type) << platform::gpu::adapter_type_name(info.adapterType);
    // The strings inside the info belong to the caller and are freed here, after the last use of
    // the struct.
    wgpuAdapterInfoFreeMembers(info);

    constexpr uint32_t kSize = 64;
    WGPUTextureDescriptor descriptor{};
    descriptor.label = platform::gpu::string_view("Offscreen target");
    // RenderAttachment lets the pass draw into the texture; without CopySrc the copy that reads it
    // back would be a validation error.
    descriptor.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {kSize, kSize, 1};
    descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    WGPUTexture target = wgpuDeviceCreateTexture(gpu.device(), &descriptor);
    ASSERT_NE(target, nullptr);
    WGPUTextureView view = wgpuTextureCreateView(target, nullptr);
    // The pipeline's colour format has to equal the target's format above, or the draw would be
    // rejected when the pass is encoded.
    ASSERT_TRUE(gpu.create_quad_pipeline(WGPUTextureFormat_RGBA8Unorm));

    const double clear[4] = {0.0, 0.0, 1.0, 1.0};
    // As 8-bit values this is 255, 127.5, 63.75 and 255, hence the expected quad of (255, 128, 64,
    // 255) within the tolerance of near().
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(gpu.device(), nullptr);
    gpu.encode_quad_pass(encoder, view, clear, color);
    // The wait comes before the read-back, and a failure here stops the test before the pixels are
    // looked at.
    ASSERT_TRUE(gpu.submit_and_wait(encoder)) << gpu.error();
    wgpuCommandEncoderRelease(encoder);

    std::vector<Rgba> pixels;
    ASSERT_TRUE(gpu.read_texture(target, kSize, kSize, &pixels)) << gpu.error();
    // The quad covers the top-left quarter: the top row comes first in the copy.
    const Rgba quad{255, 128, 64, 255}, background{0, 0, 255, 255};
    struct Probe {
        uint32_t x, y;
        Rgba want;
    };
    // The quad's edges lie at 32 of 64 pixels. (28, 28) is just inside both, (36, 4) just past the
    // right edge and (4, 36) just past the bottom one, so a quad that is flipped, shifted or too
    // large misses at least one probe. Staying four pixels away from the edges keeps their exact
    // coverage out of the result.
    for (const Probe& probe : {Probe{4, 4, quad}, Probe{28, 28, quad}, Probe{36, 4, background},
                               Probe{4, 36, background}, Probe{60, 60, background}}) {
        // Rows are packed without padding: the probe at (36, 4) reads index 4 * 64 + 36 = 292.
        const Rgba& got = pixels[probe.y * kSize + probe.x];
        EXPECT_TRUE(near(got, probe.want)) << "pixel (" << probe.x << ", " << probe.y << ") is " << text(got)
                                           << ", expected " << text(probe.want);
    }
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list. The same form is used in the compute test.
    EXPECT_TRUE(gpu.uncaptured_errors().empty()) << gpu.uncaptured_errors().front();
    wgpuTextureViewRelease(view);
    wgpuTextureRelease(target);
}

TEST_P(DeviceTest, ComputePassWritesAStorageBufferThatIsReadBack) {
    TestDevice gpu(GetParam().backend);
    if (gpu.adapter() == nullptr) GTEST_SKIP() << "no " << GetParam().name << " adapter here: " << gpu.error();
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    // Not a multiple of the workgroup size: the shader must stop at the array's end.
    constexpr uint32_t kCount = 1000;
    std::vector<uint32_t> words;
    ASSERT_TRUE(gpu.run_square_compute(kCount, &words)) << gpu.error();
    // The size is asserted first because the loop below indexes up to kCount - 1.
    ASSERT_EQ(words.size(), kCount);
    // The largest word is 999 * 999 + 7 = 998008, far from overflowing 32 bits. ASSERT ends the
    // test at the first wrong word instead of printing up to a thousand failures.
    for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(words[i], i * i + 7) << "word " << i;
    EXPECT_TRUE(gpu.uncaptured_errors().empty()) << gpu.uncaptured_errors().front();
}

// The last argument names the instances after the backend, so a run can be filtered by a name such
// as Backends/DeviceTest.ComputePassWritesAStorageBufferThatIsReadBack/Vulkan.
INSTANTIATE_TEST_SUITE_P(Backends, DeviceTest,
                         ::testing::Values(BackendCase{"Vulkan", WGPUBackendType_Vulkan, WGPUAdapterType_CPU},
                                           BackendCase{"OpenGLES", WGPUBackendType_OpenGLES,
                                                       WGPUAdapterType_Unknown}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mesa's software rasteriser keeps its threads after an EGL display ends, so the
// last OpenGL ES adapter must not take the EGL library's code away from under them.
TEST(AdapterRequest, TheEglLibraryOutlivesTheOpenGlesAdapters) {
    // Declared outside the inner block so that the setting still holds while the device is torn
    // down.
    ScopedEnv egl_platform("EGL_PLATFORM", "surfaceless");
    {
        // The block ends the device's life before the library is looked for; with the device still
        // alive the check would prove nothing.
        TestDevice gpu(WGPUBackendType_OpenGLES);
        if (gpu.adapter() == nullptr) GTEST_SKIP() << "no OpenGLES adapter here: " << gpu.error();
    }
    // RTLD_NOLOAD returns a handle only if the library is already in the process. A plain dlopen
    // would load it afresh and the test would pass regardless.
    void* egl = dlopen("libEGL.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(egl, nullptr) << "releasing the OpenGL ES adapter and its instance unloaded libEGL";
    // A successful lookup adds a reference even with RTLD_NOLOAD, so it is given back.
    if (egl != nullptr) dlclose(egl);
}

// Gives each test an instance of its own, plus the buffer that requests write their failure text
// into. If SetUp fails, GoogleTest skips the test body.
class AdapterRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensure_private_runtime_dir();
        char error[256] = {};
        instance_ = platform::gpu::create_instance(nullptr, error, sizeof error);
        ASSERT_NE(instance_, nullptr) << error;
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, when instance_ is still null.
        if (instance_) wgpuInstanceRelease(instance_);
    }
    WGPUInstance instance_ = nullptr;
    char error_[1024] = {};
};

// With no Vulkan driver (and no EGL display), Dawn's default answer is its Null adapter.
TEST(AdapterRequest, FindingOnlyTheNullAdapterIsRefusedUnlessNullWasAskedFor) {
    test_support::ensure_private_runtime_dir();
    // The three variables are set before the instance exists and stay in force through each
    // request below, so no real driver or display can answer instead of Null.
    ScopedEnv no_vulkan("VK_ICD_FILENAMES", "/nonexistent/no-driver.json");
    ScopedEnv no_egl("EGL_PLATFORM", "x11");
    ScopedEnv no_display("DISPLAY", ":65000");
    char error[1024] = {};
    WGPUInstance instance = platform::gpu::create_instance(nullptr, error, sizeof error);
    ASSERT_NE(instance, nullptr) << error;

    platform::gpu::AdapterRequest request;
    request.backend = WGPUBackendType_Undefined;
    // CPU adapters are allowed here, so the refusal below is about the adapter being Null and not
    // about its type.
    request.allow_cpu_adapter = true;
    EXPECT_EQ(platform::gpu::request_adapter(instance, request, error, sizeof error), nullptr);
    EXPECT_STREQ(error,
                 "Only Dawn's Null adapter was found when asking for the default backend; it draws nothing, "
                 "so it was refused.");

    // A request for a named backend does not fall back to Null: it fails with Dawn's own status
    // and message, which replace the earlier text in the same buffer.
    request.backend = WGPUBackendType_Vulkan;
    EXPECT_EQ(platform::gpu::request_adapter(instance, request, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "Failed to create adapter: request status Unavailable, message: No supported adapters");

    // Asked for by name (tests, the null backend setting), Null is given, CPU or not.
    request.backend = WGPUBackendType_Null;
    request.allow_cpu_adapter = false;
    WGPUAdapter null_adapter = platform::gpu::request_adapter(instance, request, error, sizeof error);
    ASSERT_NE(null_adapter, nullptr) << error;
    wgpuAdapterRelease(null_adapter);
    wgpuInstanceRelease(instance);
}

// Dawn speaks about backends it cannot start through the instance's logging
// callback: without one those messages are lost.
std::vector<std::string> g_instance_messages;

// The callback has no captures, as it is passed as a plain function pointer, so its messages go to
// a global vector. That vector is cleared before the instance is created, because messages may
// arrive from then on.
TEST(AdapterRequest, TheInstancesMessagesReachItsLoggingCallback) {
    test_support::ensure_private_runtime_dir();
    ScopedEnv no_vulkan("VK_ICD_FILENAMES", "/nonexistent/no-driver.json");
    g_instance_messages.clear();
    char error[1024] = {};
    WGPUInstance instance = platform::gpu::create_instance(
        [](WGPULoggingType, WGPUStringView message, void*, void*) {
            // A length of WGPU_STRLEN marks a NUL-terminated string. With any other length there
            // may be no terminator, so that many bytes are taken. The text is copied because the
            // view need not outlive the callback.
            g_instance_messages.emplace_back(message.data, message.length == WGPU_STRLEN ? std::strlen(message.data)
                                                                                        : message.length);
        },
        error, sizeof error);
    ASSERT_NE(instance, nullptr) << error;
    platform::gpu::AdapterRequest request;
    // Asking for Vulkan while its driver file does not exist is what makes Dawn report a failed
    // start.
    request.backend = WGPUBackendType_Vulkan;
    EXPECT_EQ(platform::gpu::request_adapter(instance, request, error, sizeof error), nullptr);
    wgpuInstanceRelease(instance);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_FALSE(g_instance_messages.empty());
    EXPECT_NE(g_instance_messages[0].find("vkCreateInstance"), std::string::npos) << g_instance_messages[0];
}

// The first request leaves allow_cpu_adapter at its default, so this test also pins that default
// to refusing.
TEST_F(AdapterRequestTest, LavapipeIsRefusedAsACpuAdapterUnlessAllowed) {
    platform::gpu::AdapterRequest request;
    request.backend = WGPUBackendType_Vulkan;
    EXPECT_EQ(platform::gpu::request_adapter(instance_, request, error_, sizeof error_), nullptr);
    // rfind with position 0 looks for the text at the very start, so this is a prefix check; the
    // rest of the adapter's name may differ between Mesa builds.
    EXPECT_EQ(std::string(error_).rfind("Ignoring CPU adapter: llvmpipe", 0), 0u) << error_;

    // The refused adapter is kept for this instance and backend alone: taken again
    // when no hardware adapter turns up, without a second request.
    WGPUAdapter kept = platform::gpu::take_refused_cpu_adapter(instance_, WGPUBackendType_Vulkan);
    ASSERT_NE(kept, nullptr);
    WGPUAdapterInfo info{};
    ASSERT_EQ(wgpuAdapterGetInfo(kept, &info), WGPUStatus_Success);
    EXPECT_EQ(info.adapterType, WGPUAdapterType_CPU);
    wgpuAdapterInfoFreeMembers(info);
    // The taken adapter is now held by the test, which has to release it.
    wgpuAdapterRelease(kept);
    EXPECT_EQ(platform::gpu::take_refused_cpu_adapter(instance_, WGPUBackendType_D3D12), nullptr);
    char other_error[256] = {};
    WGPUInstance other = platform::gpu::create_instance(nullptr, other_error, sizeof other_error);
    ASSERT_NE(other, nullptr) << other_error;
    EXPECT_EQ(platform::gpu::take_refused_cpu_adapter(other, WGPUBackendType_Vulkan), nullptr);
    wgpuInstanceRelease(other);

    // The same request with just the flag changed now succeeds, so the flag decides the outcome.
    request.allow_cpu_adapter = true;
    WGPUAdapter adapter = platform::gpu::request_adapter(instance_, request, error_, sizeof error_);
    ASSERT_NE(adapter, nullptr) << error_;
    wgpuAdapterRelease(adapter);
}

TEST_F(AdapterRequestTest, BackendOrderTakesTheFirstThatWorksAndNamesEveryFailure) {
    platform::gpu::AdapterRequest request;
    request.allow_cpu_adapter = true;
    // D3D12 cannot start here, Vulkan can, and Null would also be given if asked for by name.
    // Getting Vulkan back therefore shows both that a failure moves on to the next entry and that
    // the search stops at the first success.
    const WGPUBackendType windows_first[] = {WGPUBackendType_D3D12, WGPUBackendType_Vulkan, WGPUBackendType_Null};
    // The backends come from the list; request.backend is left unset and the request supplies the
    // other options.
    WGPUAdapter adapter = platform::gpu::request_adapter_in_order(instance_, windows_first, request, error_, sizeof error_);
    ASSERT_NE(adapter, nullptr) << error_;
    WGPUAdapterInfo info{};
    ASSERT_EQ(wgpuAdapterGetInfo(adapter, &info), WGPUStatus_Success);
    EXPECT_EQ(info.backendType, WGPUBackendType_Vulkan);
    wgpuAdapterInfoFreeMembers(info);
    wgpuAdapterRelease(adapter);

    // Neither backend exists on this platform, so the whole list fails and the error has to name
    // both.
    const WGPUBackendType none_here[] = {WGPUBackendType_D3D12, WGPUBackendType_Metal};
    // The log capture is set up by hand because this fixture does not do it: the global list is
    // emptied first, and the callback is removed right after the call.
    test_support::g_log_lines.clear();
    platform::set_log_callback(test_support::capture_log_line);
    EXPECT_EQ(platform::gpu::request_adapter_in_order(instance_, none_here, request, error_, sizeof error_), nullptr);
    platform::set_log_callback(nullptr);
    // Each refusal is also said as it arrives.
    EXPECT_EQ(test_support::count_logged("Adapter request failed: Unavailable: No supported adapters"), 2u);
    // The failures are joined in the order of the list, each led by its backend's name.
    EXPECT_STREQ(error_,
                 "No usable graphics adapter was found (D3D12: Failed to create adapter: request status Unavailable, "
                 "message: No supported adapters; Metal: Failed to create adapter: request status Unavailable, "
                 "message: No supported adapters).");
}

TEST(DeviceLifetime, DestroyingTheDeviceReportsItLostAsDestroyed) {
    auto gpu = std::make_unique<TestDevice>(WGPUBackendType_Vulkan);
    ASSERT_TRUE(gpu->ok()) << gpu->error();
    // Destroying ends the device but does not release the handle, which the TestDevice still holds
    // when the reasons are read below.
    wgpuDeviceDestroy(gpu->device());
    // Exactly one report is expected, and the size is asserted before the first element is read.
    ASSERT_EQ(gpu->lost_reasons().size(), 1u);
    EXPECT_EQ(gpu->lost_reasons()[0], WGPUDeviceLostReason_Destroyed);
}

}  // namespace

namespace {

TEST(DeviceErrors, AnErrorOutsideAnyScopeReachesTheUncapturedErrorCallback) {
    TestDevice gpu(WGPUBackendType_Vulkan);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    WGPUBufferDescriptor descriptor{};
    // WebGPU allows MapRead to be combined with CopyDst alone and MapWrite with CopySrc alone, so
    // asking for both map usages is a certain validation error.
    descriptor.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_MapRead;
    descriptor.size = 16;
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(gpu.device(), &descriptor);
    // Events are processed before the list is checked, so that a callback still waiting for
    // delivery has run.
    wgpuInstanceProcessEvents(gpu.instance());
    ASSERT_EQ(gpu.uncaptured_errors().size(), 1u);
    EXPECT_EQ(gpu.uncaptured_errors()[0].rfind("error type 2: ", 0), 0u) << gpu.uncaptured_errors()[0];
    // Dawn prints the flags in its own order, MapRead first, whatever order they were combined in
    // above.
    EXPECT_NE(gpu.uncaptured_errors()[0].find("BufferUsage::(MapRead|MapWrite)"), std::string::npos);
    // Dawn may return a handle even for an invalid buffer, so one that is not null still has to be
    // released.
    if (buffer) wgpuBufferRelease(buffer);
}

}  // namespace

namespace {

// The chained structs that the library's debug information does not describe, shown
// to work by their effect.
TEST_F(AdapterRequestTest, ChainedStructsReachDawn) {
    platform::gpu::AdapterRequest request;
    request.allow_cpu_adapter = true;
    WGPUAdapter adapter = platform::gpu::request_adapter(instance_, request, error_, sizeof error_);
    ASSERT_NE(adapter, nullptr) << error_;

    // The instance's "allow_unsafe_apis" toggle is what lets the adapter offer immediate data.
    WGPUInstanceDescriptor plain_descriptor{};
    // An instance must have timed waits enabled before wgpuInstanceWaitAny accepts a timeout above
    // zero. No struct is chained to this descriptor, so the toggle is not set on the plain
    // instance.
    plain_descriptor.capabilities.timedWaitAnyEnable = 1;
    plain_descriptor.capabilities.timedWaitAnyMaxCount = 1;
    WGPUInstance plain = wgpuCreateInstance(&plain_descriptor);
    ASSERT_NE(plain, nullptr);
    // The same request is used for both instances, so a difference in the limits comes from how
    // the instances were created.
    WGPUAdapter plain_adapter = platform::gpu::request_adapter(plain, request, error_, sizeof error_);
    ASSERT_NE(plain_adapter, nullptr) << error_;
    WGPULimits with_toggle{}, without_toggle{};
    ASSERT_EQ(wgpuAdapterGetLimits(adapter, &with_toggle), WGPUStatus_Success);
    ASSERT_EQ(wgpuAdapterGetLimits(plain_adapter, &without_toggle), WGPUStatus_Success);
    EXPECT_GT(with_toggle.maxImmediateSize, 0u);
    EXPECT_EQ(without_toggle.maxImmediateSize, 0u);
    wgpuAdapterRelease(plain_adapter);
    wgpuInstanceRelease(plain);

    // Compatibility-mode limits chained into the limits are filled in.
    WGPUCompatibilityModeLimits compat{};
    // The sType tells Dawn which struct the chain pointer leads to. With a wrong value the struct
    // would not be recognised and its fields would not be filled in.
    compat.chain.sType = WGPUSType_CompatibilityModeLimits;
    // The fields start at the "undefined" marker rather than 0, because 0 is a legal limit: a
    // field Dawn left alone can then be told from one it set to 0.
    compat.maxStorageBuffersInVertexStage = compat.maxStorageTexturesInVertexStage = WGPU_LIMIT_U32_UNDEFINED;
    compat.maxStorageBuffersInFragmentStage = compat.maxStorageTexturesInFragmentStage = WGPU_LIMIT_U32_UNDEFINED;
    WGPULimits limits{};
    limits.nextInChain = &compat.chain;
    ASSERT_EQ(wgpuAdapterGetLimits(adapter, &limits), WGPUStatus_Success);
    for (uint32_t value : {compat.maxStorageBuffersInVertexStage, compat.maxStorageTexturesInVertexStage,
                           compat.maxStorageBuffersInFragmentStage, compat.maxStorageTexturesInFragmentStage})
        EXPECT_NE(value, WGPU_LIMIT_U32_UNDEFINED);
    // The values are also compared with the general per-stage limits, so arbitrary numbers written
    // into the struct would not pass.
    EXPECT_EQ(compat.maxStorageBuffersInVertexStage, limits.maxStorageBuffersPerShaderStage);
    EXPECT_EQ(compat.maxStorageTexturesInFragmentStage, limits.maxStorageTexturesPerShaderStage);
    wgpuAdapterRelease(adapter);
}

// The cast is unchecked: userdata1 has to point to a vector of exactly this pair type, and that
// vector must live as long as the callback is installed. The message is copied, with the same two
// length cases as in the instance's callback above.
void on_log(WGPULoggingType type, WGPUStringView message, void* userdata1, void*) {
    auto* lines = static_cast<std::vector<std::pair<WGPULoggingType, std::string>>*>(userdata1);
    lines->emplace_back(type, message.length == WGPU_STRLEN ? std::string(message.data)
                                                            : std::string(message.data, message.length));
}

TEST(DeviceErrors, ShaderWarningsReachTheDevicesLoggingCallback) {
    TestDevice gpu(WGPUBackendType_Vulkan);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    // Declared after the device and so destroyed before it, which is why the callback must be
    // detached at the end.
    std::vector<std::pair<WGPULoggingType, std::string>> lines;
    WGPULoggingCallbackInfo logging{};
    logging.callback = on_log;
    logging.userdata1 = &lines;
    // Installed before the module is created, since a warning raised earlier would not reach this
    // callback.
    wgpuDeviceSetLoggingCallback(gpu.device(), logging);

    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    // A statement after return is valid WGSL, so the module compiles and Dawn gives a warning
    // instead of an error.
    source.code = platform::gpu::string_view("@compute @workgroup_size(1) fn main() { return; let x = 1; }");
    WGPUShaderModuleDescriptor descriptor{};
    descriptor.nextInChain = &source.chain;
    WGPUShaderModule module = wgpuDeviceCreateShaderModule(gpu.device(), &descriptor);
    ASSERT_NE(module, nullptr);
    wgpuInstanceProcessEvents(gpu.instance());
    // One unreachable statement gives one message; a second line of any kind fails the test here.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, WGPULoggingType_Warning);
    EXPECT_NE(lines[0].second.find("code is unreachable"), std::string::npos) << lines[0].second;
    wgpuShaderModuleRelease(module);
    // The callback's records go with this test; keep Dawn from calling into them later.
    wgpuDeviceSetLoggingCallback(gpu.device(), WGPULoggingCallbackInfo{});
}

}  // namespace

namespace {

// What Dawn asked of the blob cache hooks.
struct CacheCalls {
    // Keys are binary data that may contain zero bytes, so they are built from a pointer and a
    // length, and a std::string holds them whole.
    std::vector<std::string> loaded_keys, stored_keys;
    size_t stored_bytes = 0;
};

// Returning 0 reports a miss, so the value buffer is never written and Dawn has to compile the
// pipeline itself.
size_t cache_load(const void* key, size_t key_size, void*, size_t, void* userdata) {
    static_cast<CacheCalls*>(userdata)->loaded_keys.emplace_back(static_cast<const char*>(key), key_size);
    return 0;
}

// Notes the key and the size but keeps no data, so a later lookup of the same key would miss
// again.
void cache_store(const void* key, size_t key_size, const void*, size_t value_size, void* userdata) {
    auto* calls = static_cast<CacheCalls*>(userdata);
    calls->stored_keys.emplace_back(static_cast<const char*>(key), key_size);
    calls->stored_bytes += value_size;
}

TEST_F(AdapterRequestTest, ADevicesCacheHooksSeeItsCompiledPipelines) {
    platform::gpu::AdapterRequest request;
    request.allow_cpu_adapter = true;
    WGPUAdapter adapter = platform::gpu::request_adapter(instance_, request, error_, sizeof error_);
    ASSERT_NE(adapter, nullptr) << error_;
    // Dawn holds a pointer to this record through functionUserdata, so it has to outlive the
    // device, which is released at the end of the test.
    CacheCalls calls;
    WGPUDawnCacheDeviceDescriptor cache{};
    cache.chain.sType = WGPUSType_DawnCacheDeviceDescriptor;
    cache.isolationKey = platform::gpu::string_view("");
    cache.loadDataFunction = cache_load;
    cache.storeDataFunction = cache_store;
    cache.functionUserdata = &calls;
    WGPUDeviceDescriptor descriptor{};
    // The hooks are part of the device's descriptor, so they are in place before the first
    // pipeline is compiled.
    descriptor.nextInChain = &cache.chain;
    WGPUDevice device = platform::gpu::request_device(instance_, adapter, descriptor, platform::gpu::kRequestTimeoutNs,
                                                      error_, sizeof error_);
    ASSERT_NE(device, nullptr) << error_;

    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    source.code = platform::gpu::string_view("@compute @workgroup_size(1) fn main() {}");
    WGPUShaderModuleDescriptor module_descriptor{};
    module_descriptor.nextInChain = &source.chain;
    WGPUShaderModule module = wgpuDeviceCreateShaderModule(device, &module_descriptor);
    WGPUComputePipelineDescriptor pipeline_descriptor{};
    pipeline_descriptor.compute.module = module;
    pipeline_descriptor.compute.entryPoint = platform::gpu::string_view("main");
    // This is the synchronous call, so the hooks can be checked right after it without processing
    // events.
    WGPUComputePipeline pipeline = wgpuDeviceCreateComputePipeline(device, &pipeline_descriptor);
    ASSERT_NE(pipeline, nullptr);

    // Nothing was held, so what was looked up is then stored under the same key.
    ASSERT_FALSE(calls.stored_keys.empty());
    EXPECT_GT(calls.stored_bytes, 0u);
    // Vector equality covers order and count as well as the keys: a lookup with no matching store,
    // or a store without a lookup, fails it.
    EXPECT_EQ(calls.loaded_keys, calls.stored_keys);
    wgpuComputePipelineRelease(pipeline);
    wgpuShaderModuleRelease(module);
    wgpuDeviceRelease(device);
    wgpuAdapterRelease(adapter);
}

}  // namespace

// The "[gpu]" line's names of the backend and its shader compiler.
#include <gtest/gtest.h>

#include <string>

#include "platform/start/platform.h"
#include "port/src/flight/gpu_report.h"

// Looks up the two names for each backend and compares them as text. The dxc flag matters only for
// D3D12: D3D11 keeps FXC and Vulkan keeps SPIR-V even when it is true. OpenGL ES shows the
// fallback, "other" without a separate compiler.
TEST(GpuReport, TheCompilerFollowsTheBackendAndDawnsToggles) {
    const struct {
        PlatformBackend backend;
        bool dxc;
        const char* name;
        const char* compiler;
    } cases[] = {
        {kPlatformBackendD3D12, true, "D3D12", "DXC (dxcompiler.dll, dxil.dll)"},
        {kPlatformBackendD3D12, false, "D3D12", "FXC (d3dcompiler_47.dll)"},
        {kPlatformBackendD3D11, true, "D3D11", "FXC (d3dcompiler_47.dll)"},
        {kPlatformBackendVulkan, true, "Vulkan", "none (SPIR-V)"},
        {kPlatformBackendOpenGLES, false, "other", "none (SPIR-V)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(gpu_report_backend_name(static_cast<int>(c.backend))), c.name);
        EXPECT_EQ(std::string(gpu_report_compiler(static_cast<int>(c.backend), c.dxc)), c.compiler);
    }
}

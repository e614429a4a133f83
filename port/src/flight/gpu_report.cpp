/*
 * Builds one start-up log line from the backend in use, SDL's video driver and a fixed text for
 * the toggles, with two lookup functions that turn the backend number into words.
 */
#include "port/src/flight/gpu_report.h"

#include <SDL3/SDL_video.h>

#include <cstdio>

#include "platform/start/platform.h"
#include "platform/gpu/gpu_device.h"

namespace {
// This WebGPU library exports only the C interface, which does not list the toggles in use.
constexpr const char* kTogglesUnknown = "(not reported by this WebGPU library)";
}  // namespace

const char* gpu_report_backend_name(int backend) {
    switch (backend) {
    case kPlatformBackendD3D12: return "D3D12";
    case kPlatformBackendD3D11: return "D3D11";
    case kPlatformBackendVulkan: return "Vulkan";
    default: return "other";
    }
}

const char* gpu_report_compiler(int backend, bool use_dxc) {
    if (backend == kPlatformBackendD3D12)
        return use_dxc ? "DXC (dxcompiler.dll, dxil.dll)" : "FXC (d3dcompiler_47.dll)";
    if (backend == kPlatformBackendD3D11) return "FXC (d3dcompiler_47.dll)";
    return "none (SPIR-V)";
}

void port_gpu_report() {
    // Without a device there is no backend to name, so nothing is printed.
    if (platform::gpu::device_handle() == nullptr) return;
    const int backend = static_cast<int>(platform_get_backend());
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL may answer null for the driver, which %s must not receive. The compiler is asked for
    // with use_dxc false, so D3D12 is reported with FXC.
    std::printf("[gpu] backend %s; SDL video driver %s; HLSL compiler: %s; Dawn toggles: %s\n",
                gpu_report_backend_name(backend), driver != nullptr ? driver : "?", gpu_report_compiler(backend, false),
                kTogglesUnknown);
    std::fflush(stdout);
}

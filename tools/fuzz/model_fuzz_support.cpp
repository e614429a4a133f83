// What the base library needs of the console services when its model path is
// fuzzed alone: video retraces that pass at once, the panic report, which ends
// the run as a finding (a model the checks accepted reached a fatal), and no
// GPU device for the shader generator's module call, which the checks never make.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/core/vi.h"
#include "platform/gfx/webgpu.h"

extern "C" WGPUShaderModule wgpuDeviceCreateShaderModule(WGPUDevice, const WGPUShaderModuleDescriptor*) {
    return nullptr;
}

void VIStubInit() {}
void VIConfigureRenderMode(const VIRenderMode*) {}
uint32_t VIStubTvFormat() { return 0; }
void VIStubCommit() {}
void VIRetraceWait() {}
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback) { return nullptr; }
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback) { return nullptr; }

[[noreturn]] void OSPanicAbort(const char* file, int line, const char* format, ...) {
    std::fprintf(stderr, "panic at %s:%d: ", file, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::abort();
}

// What the base library needs of the console services when its model path is
// fuzzed alone: video retraces that pass at once, and the panic report, which
// ends the run as a finding (a model the checks accepted reached a fatal).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/vi/vi.h"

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

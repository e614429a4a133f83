#include "platform/os/call_stack.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::os {

namespace {

constexpr int kMaxFrames = 64;

}  // namespace

const char* code_symbol_name(uint64_t address, char* text, size_t size) {
    Dl_info info{};
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_sname != nullptr)
        return info.dli_sname;
    std::snprintf(text, size, "%#llx", static_cast<unsigned long long>(address));
    return text;
}

// Both printers take one frame more than asked, for themselves.
void print_callers(int skip, int count) {
    void* frames[kMaxFrames];
    const int depth = backtrace(frames, std::min(skip + count + 1, kMaxFrames));
    char** names = backtrace_symbols(frames, depth);
    for (int i = skip + 1; i < depth; ++i) std::printf(" <- %s", names != nullptr ? names[i] : "?");
    std::free(names);
}

void print_stack(int count) {
    void* frames[kMaxFrames];
    const int depth = backtrace(frames, std::min(count + 1, kMaxFrames));
    if (depth > 1) backtrace_symbols_fd(frames + 1, depth - 1, fileno(stdout));
}

}  // namespace platform::os

#include "platform/os/os_panic.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform::os {
namespace {

std::atomic<PanicHandler> g_handler{nullptr};
// Fixed storage: a panic may come when the heap is broken.
constexpr size_t kPanicTextBytes = 512;
char g_text[kPanicTextBytes];

}  // namespace

void set_panic_handler(PanicHandler handler) { g_handler.store(handler); }

}  // namespace platform::os

void OSPanicAbort(const char* file, int line, const char* format, ...) {
    using namespace platform::os;
    std::fflush(stdout);
    std::fprintf(stderr, "PANIC in \"%s\" on line %d.\n", file, line);
    va_list args;
    va_start(args, format);
    va_list for_handler;
    va_copy(for_handler, args);
    // The whole message on standard error; the handler's copy (a breadcrumb) may be cut.
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    const int head = std::snprintf(g_text, sizeof g_text, "PANIC in \"%s\" on line %d.\n", file, line);
    if (head >= 0 && static_cast<size_t>(head) < sizeof g_text)
        std::vsnprintf(g_text + head, sizeof g_text - static_cast<size_t>(head), format, for_handler);
    va_end(for_handler);
    if (PanicHandler handler = g_handler.load()) handler(g_text);
    std::abort();
}

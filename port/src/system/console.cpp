#include "port/src/system/console.h"

#include <cstdio>

#include "port/src/system/os_services.h"

namespace {

bool g_stderr_usable = true;

}  // namespace

void console_attach() {
    // A stream that was closed at start would be taken by the next file opened and
    // log lines would land in it: keep the three numbers taken by /dev/null instead.
    g_stderr_usable = os_stream_usable(2);
    for (int fd = 0; fd <= 2; ++fd) os_stream_fill_with_null(fd);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int console_stderr_usable() {
    return g_stderr_usable ? 1 : 0;
}

/*
 * Keeps the installed table by pointer, not by copy; fx_host panics when it is null, while
 * fx_host_installed returns the null.
 */
#include "port/core/src/game/fxkit/fx_host.h"

#include "platform/os/os_panic.h"

namespace {
const FxHost* g_host = nullptr;
}  // namespace

void fx_host_install(const FxHost* host) { g_host = host; }

const FxHost& fx_host() {
    if (g_host == nullptr) OSPanicAbort("fxkit", __LINE__, "an effect module runs before the effect runtime started");
    return *g_host;
}

const FxHost* fx_host_installed() { return g_host; }

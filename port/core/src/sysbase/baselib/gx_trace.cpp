// The "[gx3d]" trace of the library's GX calls. Main thread only.
#include "game/sbl/gx_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
void (*g_hud_flush)() = nullptr;
int g_trace = -1;  // -1: not read from the environment yet
SblGxRecorder g_recorder = nullptr;
void* g_recorder_context = nullptr;
}  // namespace

void sbl_gx_set_hud_flush(void (*flush)()) { g_hud_flush = flush; }

bool sbl_gx_trace_on() {
    if (g_trace < 0) {
        const char* value = std::getenv("PORT_TRACE_GX3D");
        g_trace = (value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0')) ? 1 : 0;
    }
    return g_trace == 1;
}

void sbl_gx_set_trace(bool on) { g_trace = on ? 1 : 0; }

void sbl_gx_set_recorder(SblGxRecorder recorder, void* context) {
    g_recorder = recorder;
    g_recorder_context = context;
}

void sbl_gx_trace(const char* format, ...) {
    if (g_hud_flush != nullptr) g_hud_flush();
    if (g_recorder == nullptr && !sbl_gx_trace_on()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (g_recorder != nullptr) g_recorder(line, g_recorder_context);
    if (sbl_gx_trace_on()) std::printf("[gx3d] %s\n", line);
}

uint32_t sbl_fnv1a32(const void* data, uint32_t size) {
    uint32_t hash = 2166136261u;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

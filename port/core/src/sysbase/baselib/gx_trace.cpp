// The "[gx3d]" trace of the library's GX calls. Main thread only.
#include "game/sbl/gx_trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/gx/gx_types.h"

namespace {
// Turns GX calls into text lines and hands them to a recorder, to standard output, or to both. The
// other trace functions funnel into sbl_gx_vtrace, which also gives the HUD its chance to flush
// before the traced call.
void (*g_hud_flush)() = nullptr;
bool g_trace = false;
SblGxRecorder g_recorder = nullptr;
void* g_recorder_context = nullptr;
}  // namespace

void sbl_gx_set_hud_flush(void (*flush)()) { g_hud_flush = flush; }

bool sbl_gx_trace_on() { return g_trace; }
bool sbl_gx_trace_wanted() { return g_trace || g_recorder != nullptr; }

void sbl_gx_set_trace(bool on) { g_trace = on; }

void sbl_gx_set_recorder(SblGxRecorder recorder, void* context) {
    g_recorder = recorder;
    g_recorder_context = context;
}

void sbl_gx_vtrace(const char* format, va_list args) {
    // Runs even when nobody wants the line, so leaving out a trace call also leaves out a flush.
    if (g_hud_flush != nullptr) g_hud_flush();
    if (g_recorder == nullptr && !g_trace) return;
    char line[512];
    // Longer lines are cut to 511 characters and stay terminated.
    std::vsnprintf(line, sizeof(line), format, args);
    if (g_recorder != nullptr) g_recorder(line, g_recorder_context);
    if (g_trace) std::printf("[gx3d] %s\n", line);
}

void sbl_gx_trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sbl_gx_vtrace(format, args);
    va_end(args);
}

void sbl_gx_trace_light(const char* name, uint32_t id, const GXLightObj* l) {
    if (l == nullptr) return;
    sbl_gx_trace("%s id %02x  color %02x %02x %02x %02x  cos_att %g %g %g  dist_att %g %g %g  pos %g %g %g  dir %g %g %g",
                 name, id, l->color[0], l->color[1], l->color[2], l->color[3], l->a0, l->a1, l->a2, l->k0, l->k1,
                 l->k2, l->px, l->py, l->pz, l->nx, l->ny, l->nz);
}

// FNV-1a: xor first, then multiply, wrapping at 32 bits. Size 0 returns the starting value.
uint32_t sbl_fnv1a32(const void* data, uint32_t size) {
    uint32_t hash = 2166136261u;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

uint32_t sbl_gx_traced_hash(const void* data, uint32_t size) {
    // Skips the hashing cost when no line will be read.
    return sbl_gx_trace_wanted() ? sbl_fnv1a32(data, size) : 0u;
}

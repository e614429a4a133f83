/*
 * Holds the per-frame state that decides whether GX calls are traced and which display lists are
 * left out. gx3d_frame_begin must run at the start of each game frame: it reads the environment
 * switches the first time, restarts the list counter and turns the library's trace on or off. The
 * trace functions forward to the base library, and gx3d_dl_skip consumes the counter as lists are
 * drawn.
 */
#include "port/core/src/game/draw/gx3d_trace.h"

#include <cstdio>
#include <cstdlib>

#include "game/sbl/gx_trace.h"
#include "game/sbl/tev.h"
#include "platform/base/env_switches.h"

namespace {

struct Gx3dState {
    bool dl_read = false;
    int32_t dl_first = -1, dl_last = -1;
    int32_t dl_frame = 0;
    int32_t dl_counter = 0;
    bool dl_active = false;
    bool switches_read = false;
    bool range_set = false;
    int32_t trace_first = -1, trace_last = -1;
};
Gx3dState g_gx3d;

}  // namespace

void gx3d_frame_begin(int32_t frame) {
    if (!g_gx3d.dl_read) {
        g_gx3d.dl_read = true;
        platform::env_switch_range(platform::EnvSwitch::DlRange, &g_gx3d.dl_first, &g_gx3d.dl_last);
        if (uint64_t f = 0; platform::env_switch_whole(platform::EnvSwitch::DlFrame, f))
            g_gx3d.dl_frame = static_cast<int32_t>(f);
    }
    g_gx3d.dl_counter = 0;
    // Without a range dl_first stays -1 and no list is skipped. dl_frame is a starting frame, so
    // the range applies from there on.
    g_gx3d.dl_active = frame >= g_gx3d.dl_frame && g_gx3d.dl_first >= 0;
    if (!g_gx3d.switches_read) {
        g_gx3d.switches_read = true;
        if (uint64_t value = 0; platform::env_switch_whole(platform::EnvSwitch::Gx3dNoLight, value))
            SBL_SetNoLightOverride(static_cast<int>(value));
        // A range set from code before the first frame wins over the environment.
        if (!g_gx3d.range_set)
            platform::env_switch_range(platform::EnvSwitch::TraceGx3d, &g_gx3d.trace_first, &g_gx3d.trace_last);
    }
    const bool on = g_gx3d.trace_first >= 0 && g_gx3d.trace_first <= frame && frame <= g_gx3d.trace_last;
    sbl_gx_set_trace(on);
    if (on) std::printf("[gx3d] ---- game frame %d ----\n", frame);
}

void gx3d_trace_set_range(int32_t first, int32_t last) {
    g_gx3d.trace_first = first;
    g_gx3d.trace_last = last;
    g_gx3d.range_set = true;
}

bool gx3d_trace_active() { return sbl_gx_trace_wanted(); }

void gx3d_trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sbl_gx_vtrace(format, args);
    va_end(args);
}

// The line is the base library's, so that its light loads and the game's read alike.
void gx3d_trace_light(const char* name, uint32_t id, const GXLightObj* l) { sbl_gx_trace_light(name, id, l); }

bool gx3d_dl_skip() {
    // Counts even while inactive. With a range of 3 to 5, calls 0 to 2 and from 6 on are skipped.
    const int32_t n = g_gx3d.dl_counter++;
    return g_gx3d.dl_active && (n < g_gx3d.dl_first || n > g_gx3d.dl_last);
}

// Maps the full 32-bit range onto depths from 0.1 to just under 16384: 0 gives 0.1, 0x80000000
// about 8192.05, and the largest value takes the fixed 16383.999.
float prim_depth_from_u32(uint32_t v) {
    double x = v / 4294967295.0;
    if (x < 0.0) x = 0.0;
    if (x < 1.0) return static_cast<float>(static_cast<double>(static_cast<float>(x * 16383.8994140625)) + 0.1);
    return 16383.999f;
}

void gx3d_trace_reset() {
    // Clears the read-once marks too, so the next gx3d_frame_begin reads the environment again.
    g_gx3d = Gx3dState{};
    sbl_gx_set_trace(false);
}

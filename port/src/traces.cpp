/*
 * Keeps the Developer flag as 0 or 1 and gives the frame loop's trace calls empty bodies, so
 * callers need no conditional code.
 */
#include "port/src/traces.h"

namespace {
int g_developer_mode = 0;
}

void trace_set_developer_mode(int on) {
    g_developer_mode = on ? 1 : 0;
}

int trace_developer_mode() {
    return g_developer_mode;
}

int trace_evt_on() { return 0; }
void trace_evt_frame(int32_t) {}
void trace_script_frame(int32_t) {}
void trace_map_frame(int32_t) {}
void trace_ui_frame(int32_t) {}
void trace_battle_frame(int32_t) {}
void port_seed_frame(int32_t) {}
void trace_sync_point(int32_t, const char*) {}
void trace_frame_times(int32_t, uint64_t) {}

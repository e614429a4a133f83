#pragma once
// Developer mode (--developer, --selftest): the menu shows its Developer tab while on.
// Main thread only.
void trace_set_developer_mode(int on);
int trace_developer_mode();

// The frame loop's diagnostics. The trace channels are not in this build: every
// channel is off, so these print nothing.
#include <cstdint>
int trace_evt_on();
void trace_evt_frame(int32_t n);
void trace_script_frame(int32_t n);
void trace_map_frame(int32_t n);
void trace_ui_frame(int32_t n);
void trace_battle_frame(int32_t n);
void port_seed_frame(int32_t n);
void trace_sync_point(int32_t n, const char* phase);
void trace_frame_times(int32_t n, uint64_t work_ns);

#include "port/src/versus/versus_session.h"

#include <cstdio>

#include "port/src/app/exit_codes.h"
#include "port/src/versus/versus_options.h"

int versus_soak_prepare(char* error, size_t error_size) {
    std::snprintf(error, error_size, "the versus soak is not available in this build");
    return 0;
}

int versus_session_open(const char*, int local, char* error, size_t error_size) {
    std::snprintf(error, error_size, "%s are not available in this build",
                  local ? "local versus series" : "online versus sessions");
    return 0;
}

int vso_lobby_start(char* error, size_t error_size) {
    if (!vso_lobby_requested()) return 1;
    std::snprintf(error, error_size, "the online versus lobby is not available in this build");
    return 0;
}

int replay_start_playback(char* error, size_t error_size) {
    if (!replay_requested()) return 1;
    std::snprintf(error, error_size, "versus replays are not available in this build");
    return 0;
}

int net_start() {
    if (!net_session_requested()) return 0;
    std::printf("[net] online sessions (--net-host, --net-join) are not available in this build\n");
    return kExitStartFailed;
}

void net_pump() {}
int net_session_ended() { return 0; }
int net_wait_for_peer() { return 0; }
void net_test_desync_hook() {}
int net_lockstep_active() { return 0; }
void net_get_stats(NetStats* out) { *out = NetStats{}; }
void net_tick_end(int32_t) {}
void net_report_end() {}
int net_exit_code() { return 0; }

void vso_pump() {}
int vso_ended() { return 0; }
int vso_stall_hook() { return 0; }
int vso_blocks_fast_forward() { return 0; }
int vso_active() { return 0; }
void vso_round_start_check() {}
uint32_t versus_pad_hook(PadStatus*, uint32_t mask, int*) { return mask; }
void vso_set_wait_background(const uint8_t*, int32_t, int32_t) {}
int vso_exit_code() { return 0; }

void replay_pump() {}
int replay_ended() { return 0; }
void replay_frame() {}
void replay_record_tick() {}

int versus_armed() { return 0; }
int versus_frame(int32_t) { return 0; }

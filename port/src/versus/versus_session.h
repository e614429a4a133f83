#pragma once
// Online sessions, online versus, replays and local versus as the frame loop drives
// them. No session, versus game or replay is ever open here, so every hook answers
// "nothing happened"; a requested online session is refused at its start with a
// sentence. Main thread only.
#include <cstddef>
#include <cstdint>

struct NetStats {
    int32_t active;   // a lockstep session runs
    int32_t waiting;  // the lockstep waits for the peer's input
    int32_t delay;    // input delay in ticks
};

// The start-up's versus set-up. Each answers 1 when its session stands (or was not
// asked for), 0 with a sentence; none of them can be played in this build.
int versus_soak_prepare(char* error, size_t error_size);
int versus_session_open(const char* path, int local, char* error, size_t error_size);
int vso_lobby_start(char* error, size_t error_size);
int replay_start_playback(char* error, size_t error_size);

int net_start();
void net_pump();
int net_session_ended();
int net_wait_for_peer();
void net_test_desync_hook();
int net_lockstep_active();
void net_get_stats(NetStats* out);
void net_tick_end(int32_t n);
void net_report_end();
int net_exit_code();

void vso_pump();
int vso_ended();
int vso_stall_hook();
int vso_blocks_fast_forward();
int vso_active();
void vso_round_start_check();
struct PadStatus;
// The last step of the pad read: while a versus session drives the pads it may
// rewrite the statuses and the scripted-clamp flags; otherwise the mask comes back.
uint32_t versus_pad_hook(PadStatus status[4], uint32_t mask, int* scripted_clamp_flags);
void vso_set_wait_background(const uint8_t* pixels, int32_t width, int32_t height);
int vso_exit_code();

void replay_pump();
int replay_ended();
void replay_frame();
void replay_record_tick();

// Whether a local versus series waits to push its first round.
int versus_armed();
// Non-zero ends the run.
int versus_frame(int32_t n);

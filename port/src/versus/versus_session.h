#pragma once
// Online versus, replays and local versus as the frame loop drives them. The local
// series is played by the versus driver; no online versus game or replay is open
// here yet, so their hooks answer "nothing happened" and a requested one is refused
// at its start with a sentence. The lockstep sessions' hooks and the pad hook are
// in port/src/online/. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/online/net_cli.h"
#include "port/src/online/pad_hook.h"
#include "port/src/replay/replay_hooks.h"
#include "port/src/versus/versus_driver.h"

// The start-up's versus set-up. Each answers 1 when its session stands (or was not
// asked for), 0 with a sentence.
int versus_soak_prepare(char* error, size_t error_size);
int versus_session_open(const char* path, int local, char* error, size_t error_size);
int vso_lobby_start(char* error, size_t error_size);

void vso_pump();
int vso_ended();
int vso_stall_hook();
int vso_blocks_fast_forward();
int vso_active();
void vso_round_start_check();
void vso_set_wait_background(const uint8_t* pixels, int32_t width, int32_t height);
int vso_exit_code();

#pragma once
// Online versus, replays and local versus as the frame loop drives them. The local
// series is played by the versus driver, the online one by port/src/online/
// (vso_session.h), where the lockstep sessions' hooks and the pad hook also are.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/online/net_cli.h"
#include "port/src/online/pad_hook.h"
#include "port/src/online/vso_auto.h"
#include "port/src/online/vso_session.h"
#include "port/src/replay/replay_hooks.h"
#include "port/src/versus/versus_driver.h"

// The start-up's versus set-up. Each answers 1 when its session stands (or was not
// asked for), 0 with a sentence.
int versus_soak_prepare(char* error, size_t error_size);
int versus_session_open(const char* path, int local, char* error, size_t error_size);

// The frame loop's calls into the online versus session.
void vso_pump();
int vso_ended();
int vso_blocks_fast_forward();
void vso_round_start_check();
// The still picture of the game shown while the lockstep waits (copied).
void vso_set_wait_background(const uint8_t* pixels, int32_t width, int32_t height);
// The online versus notes and the stall box, from the menu frame.
void vso_overlay();

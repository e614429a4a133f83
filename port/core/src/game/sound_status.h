#pragma once
// The sound interface and the movie player as the frame loop sees them: the disc
// error's pause, the movie override and the counters of the status line. The
// counters stay 0 and no movie plays. Main thread only.
#include <cstdint>

#include "platform/audio/ax.h"  // the AX counters of the status line

constexpr int32_t kMovieFileBytes = 128;

void movie_install_hook();
// "none" clears the override; any other path must be a file on the disc. Answers 0 when refused.
int port_set_movie_file(const char* path);
int32_t movie_frame_position();  // -1 while no movie plays
int32_t movie_frame_count();     // -1 before a movie's header is read
int32_t movie_player_stage();    // 0 when idle

void snd_error_pause();
void snd_error_resume();
uint8_t snd_interface_state();   // bits 0..2: a, l, r

uint32_t snd_driver_voice_entries();
uint32_t snd_driver_read_count();
float snd_driver_slowest_read_ms();

#pragma once
// The sound interface and the movie player as the frame loop sees them: the disc
// error's pause, the movie override and the counters of the status line.
// Main thread only.
#include <cstdint>

#include "platform/audio/ax.h"                // the AX counters of the status line
#include "port/core/src/game/sound_if.h"      // the interface's state byte
#include "port/core/src/sound/snd_driver.h"   // the driver's voice entries

constexpr int32_t kMovieFileBytes = 128;

void movie_install_hook();
// "none" clears the override; any other path must be a file on the disc. Answers 0 when refused.
int port_set_movie_file(const char* path);
int32_t movie_frame_position();  // -1 while no movie plays
int32_t movie_frame_count();     // -1 before a movie's header is read
int32_t movie_player_stage();    // 0 when idle

// Sound pauses while the disc error shows; both do nothing unless the sound
// interface is started, and twice in a row is once.
void snd_error_pause();
void snd_error_resume();

uint32_t snd_driver_read_count();
float snd_driver_slowest_read_ms();

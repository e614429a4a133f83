#pragma once
// The sound interface and the movie player as the frame loop sees them: the disc
// error's pause, the movie override and the counters of the status line.
// Main thread only.
#include <cstdint>

#include "platform/audio/ax.h"                // the AX counters of the status line
#include "port/core/src/game/movie/thp_player.h"  // the player's counters
#include "port/core/src/game/state/sound_if.h"      // the interface's state byte
#include "port/core/src/sound/snd_driver.h"   // the driver's voice entries

// Registers the movie player's loader with the game's OS layer (once).
void movie_install_hook();

// Sound pauses while the disc error shows; both do nothing unless the sound
// interface is started, and twice in a row is once.
void snd_error_pause();
void snd_error_resume();

uint32_t snd_driver_read_count();
float snd_driver_slowest_read_ms();

#include "port/core/src/game/sound_status.h"

#include <cstring>

// The player's callback is kept here: nothing in the game's OS layer takes it.
void movie_install_hook() {}

int port_set_movie_file(const char* path) {
    if (path && std::strcmp(path, "none") == 0) return 1;
    // No disc file tree is readable here, so no path can be confirmed to exist.
    return 0;
}

int32_t movie_frame_position() { return -1; }
int32_t movie_frame_count() { return -1; }
int32_t movie_player_stage() { return 0; }

void snd_error_pause() { snd_suspend(); }
void snd_error_resume() { snd_resume(); }

uint32_t snd_driver_read_count() { return snd_dvd_read_count(); }
float snd_driver_slowest_read_ms() { return snd_dvd_read_max_ms(); }

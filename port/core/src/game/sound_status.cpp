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

// Both do nothing unless the sound interface was started, which it never is here.
void snd_error_pause() {}
void snd_error_resume() {}
uint8_t snd_interface_state() { return 0; }

uint32_t snd_driver_voice_entries() { return 0; }
uint32_t snd_driver_read_count() { return 0; }
float snd_driver_slowest_read_ms() { return 0.0f; }

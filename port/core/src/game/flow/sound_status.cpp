/*
 * Thin forwarding layer: each function makes one call into the movie or sound code and keeps no
 * state.
 */
#include "port/core/src/game/flow/sound_status.h"

void movie_install_hook() { movie_register_loader(); }

void snd_error_pause() { snd_suspend(); }
void snd_error_resume() { snd_resume(); }

uint32_t snd_driver_read_count() { return snd_dvd_read_count(); }
float snd_driver_slowest_read_ms() { return snd_dvd_read_max_ms(); }

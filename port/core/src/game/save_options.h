#pragma once
// The two sound options of the game's save (effects and music volume) as the sound
// interface sets them. Main thread only.
#include <cstdint>

struct SaveSoundOptions {
    uint32_t se_volume;
    uint32_t music_volume;
};

const SaveSoundOptions& save_sound_options();
int32_t save_set_se_volume(uint32_t value);
int32_t save_set_music_volume(uint32_t value);

/*
 * Holds the two sound volumes, both 127 until set; the setters store any value unclamped and
 * answer 1.
 */
#include "port/core/src/game/save_options.h"

namespace {
SaveSoundOptions g_options{127, 127};
}

const SaveSoundOptions& save_sound_options() { return g_options; }

int32_t save_set_se_volume(uint32_t value) {
    g_options.se_volume = value;
    return 1;
}

int32_t save_set_music_volume(uint32_t value) {
    g_options.music_volume = value;
    return 1;
}

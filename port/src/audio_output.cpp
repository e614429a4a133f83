/*
 * Registers the audio settings and remembers how the output was asked to start, without producing
 * any sound. audio_open stores the mute flag and the WAV path, which the getters hand back. The
 * silent flag is separate: audio_set_silent changes it and audio_close clears it, leaving the
 * other two as they were.
 */
#include "port/src/audio_output.h"

#include <cstdio>
#include <cstring>

#include "port/src/settings.h"

namespace {

constexpr size_t kWavPathBytes = 512;

const SettingDesc kAudioSettings[] = {
    {.key = "audio.master", .type = SettingType::Int, .section = "Audio", .label = "Master volume",
     .int_default = 100, .int_min = 0, .int_max = 100,
     .help = "percent of the game's own output level, applied to everything the port plays (100 = unchanged)"},
    {.key = "audio.music", .type = SettingType::Int, .section = "Audio", .label = "Music volume",
     .int_default = 100, .int_min = 0, .int_max = 100,
     .help = "the sound driver's streamed sounds (str.pac: the title jingle, map and battle music, fanfares); 100 "
             "= unchanged"},
    {.key = "audio.sfx", .type = SettingType::Int, .section = "Audio", .label = "Sound effects volume",
     .int_default = 100, .int_min = 0, .int_max = 100,
     .help = "the sound driver's one-shot sounds (grp.pac: menu sounds, attacks, hits, monster cries); 100 = "
             "unchanged"},
    {.key = "audio.mute", .type = SettingType::Bool, .section = "Audio", .label = "Mute",
     .help = "silences the output (the game's sound keeps running)"},
};

int g_muted = 0;
int g_silent = 0;
char g_wav_path[kWavPathBytes] = {};

}  // namespace

void audio_register_settings() {
    for (const auto& desc : kAudioSettings) settings_register(&desc);
}

// A null path means no WAV file and still answers 1. A path of 512 bytes or more answers 0, but
// the mute flag has been stored by then.
int audio_open(int muted, const char* wav_path) {
    g_muted = muted ? 1 : 0;
    // Cleared first, so a refused path does not leave the one from an earlier call in force.
    g_wav_path[0] = '\0';
    if (wav_path && std::strlen(wav_path) >= kWavPathBytes) {
        std::fprintf(stderr, "[audio] the WAV path is longer than %zu bytes: no WAV file is written\n",
                     kWavPathBytes - 1);
        return 0;
    }
    if (wav_path) std::snprintf(g_wav_path, sizeof g_wav_path, "%s", wav_path);
    return 1;
}

int audio_muted() {
    return g_muted;
}

const char* audio_wav_path() {
    return g_wav_path;
}

void audio_close() {
    g_silent = 0;
}

void audio_set_silent(int on) {
    g_silent = on ? 1 : 0;
}

int audio_silent() {
    return g_silent;
}

void audio_pace_step() {
    // The pacer feeds a running output; with none open there is nothing due.
}

// With a size of 0 the buffer is not touched; a longer text would be cut to fit.
void audio_status_text(char* buffer, size_t size) {
    if (size > 0) std::snprintf(buffer, size, "%s", "audio off");
}

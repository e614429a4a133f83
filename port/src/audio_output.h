#pragma once
// The audio output's settings and its start request. Main thread only.
#include <cstddef>

void audio_register_settings();
// Records how the output starts: muted, and whether the mix also goes to a WAV file
// (a path of at most 511 bytes). Answers 0 when the WAV path is too long.
int audio_open(int muted, const char* wav_path);
int audio_muted();
const char* audio_wav_path();

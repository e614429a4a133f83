#pragma once
// The audio output's settings, its start request and the calls of the frame loop.
// No sound device is opened in this build: the output stays off. Main thread only.
#include <cstddef>

void audio_register_settings();
// Records how the output starts: muted, and whether the mix also goes to a WAV file
// (a path of at most 511 bytes). Answers 0 when the WAV path is too long.
int audio_open(int muted, const char* wav_path);
int audio_muted();
const char* audio_wav_path();
void audio_close();
// Fast forward's silent mode; nothing happens when the mode does not change.
void audio_set_silent(int on);
int audio_silent();
// Runs the audio ticks that one retrace makes due, while the output runs.
void audio_pace_step();
// The output's state for the status line and the end-of-run report.
void audio_status_text(char* buffer, size_t size);

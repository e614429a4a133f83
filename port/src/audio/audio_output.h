#pragma once
// The audio output: carries the AI's 16-bit stereo frames to the sound device
// through an SDL audio stream (and optionally into a WAV file), owns the volume
// settings, keeps the device queue near 40 ms by nudging the stream's frequency
// ratio, and reports underruns, overruns and a status line.
//
// Threads: every call comes from the main thread; SDL's device thread drains the
// stream, whose own locking is the only synchronisation.
#include <cstddef>
#include <cstdint>

struct SDL_AudioStream;

inline constexpr int kAudioSourceNameBytes = 16;
inline constexpr int32_t kAudioStageFrames = 4096;
inline constexpr int32_t kAudioFadeInFrames = 640;

struct AudioSource {
    char name[kAudioSourceNameBytes];
    int32_t rate;
    SDL_AudioStream* stream;
    void* file;  // FILE* of the WAV dump
    int64_t frames_written;
    int64_t frames_at_header;
    int64_t frames_pushed;
    uint32_t underruns;
    uint32_t overruns;
    uint32_t pushes;
    double queue_avg_ms;
    double queue_ms;
    float ratio;
    uint8_t primed;
};

struct AudioStats {
    uint64_t converted_frames;
    int64_t frames_pushed;
    uint64_t clips;
    uint32_t underruns;
    uint32_t overruns;
    int32_t peak;  // the loudest sample written to the output (after the master volume)
    float ratio;
    double queue_ms;
    bool device_open;
    bool dump_open;
};

void audio_register_settings();
// Start-up, before the SDK layer starts: reads the environment, fixes muting and
// the WAV dump path for the run, and connects the AI and the AX mixer to this output.
void audio_configure(int mute, const char* wav_path);
AudioSource* audio_source_open(const char* name, int32_t rate);
void audio_open_ax_source();
// Frames in the console's layout: right sample first in each frame.
void audio_push_ai(const int16_t* frames, uint32_t count);
void audio_flush();
// Frames left sample first.
void audio_stream_push(AudioSource* source, const int16_t* frames, int32_t count);
bool audio_wants_samples();
void audio_set_silent_run(int on);
bool audio_silent_run();
void audio_set_render_without_output(int on);
float audio_master_gain();
float audio_music_gain();
float audio_sfx_gain();
void audio_refresh_gains();
void audio_convert_frame(const float* left, const float* right, int16_t* out);
bool audio_started_without_sound();
void audio_status_line(char* buffer, size_t size);
void audio_stats(AudioStats* stats);
void audio_shutdown();

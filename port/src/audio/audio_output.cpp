// Threads: main thread only; SDL drains the streams on its device thread.
#include "port/src/audio/audio_output.h"

#include "platform/base/file_names.h"

#include <SDL3/SDL.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "platform/base/env_switches.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/src/settings/settings.h"
#include "platform/base/trace_channels.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// audio_source_open answers null once this many sources are open; slots are freed together in
// audio_shutdown.
constexpr int kMaxSources = 4;
constexpr int32_t kAxRateHz = 32000;
constexpr size_t kWavPathBytes = 512;
// Holds the longest derived name: 511 bytes of path, a dot, 15 bytes of source name and ".wav"
// make 531.
constexpr size_t kDumpPathBytes = 640;
constexpr size_t kDeviceNameBytes = 96;
// The queue is primed to the target and emptied above the overrun limit. In between, each
// millisecond of average error changes the playback ratio by 0.0003, up to 0.01 either way, a
// bound reached about 33 ms from the target.
constexpr double kQueueTargetMs = 40.0;
constexpr double kQueueOverrunMs = 250.0;
constexpr double kQueueSmoothing = 0.0625;
constexpr double kRatePerMs = 0.0003;
constexpr double kRateStep = 0.01;
constexpr int32_t kPrimePieceFrames = 1024;
constexpr uint32_t kReportedProblems = 10;
constexpr uint32_t kWavHeaderBytes = 44;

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

// Unread lasts until the first push to a device stream asks for the switch; the answer then holds
// for the rest of the run.
enum class RateControl { Unread, On, Off };

// Sources live inside the slot array, so a pointer from audio_source_open stays valid until
// audio_shutdown resets the slot.
struct Slot {
    bool used = false;
    AudioSource source{};
};

// The state shared by the functions here. It has no lock, which is why the calls must stay on the
// main thread.
struct AudioState {
    bool env_read = false;
    bool muted = false;
    bool turbo = false;
    char wav_path[kWavPathBytes] = {};
    Slot slots[kMaxSources];
    // Points into slots, so audio_shutdown must clear it together with them.
    AudioSource* ax = nullptr;
    // True when the "ax" source has a device stream or a dump; without either, audio_push_ai drops
    // its frames before staging them.
    bool ax_active = false;
    // Frames already swapped to left first, scaled and faded, waiting for audio_flush; staged
    // counts frames, not samples.
    int16_t stage[kAudioStageFrames * 2] = {};
    int32_t staged = 0;
    SDL_AudioDeviceID device = 0;
    // Also remembers a failed attempt, so that later sources do not try the device again and
    // repeat the message.
    bool device_tried = false;
    // Set when the SDL audio subsystem was started here; audio_shutdown leaves a subsystem that
    // was already running alone.
    bool started_sdl_audio = false;
    bool exit_handler = false;
    bool silent_run = false;
    bool render_without_output = false;
    // Frames of the fade still to come, counted down to 0 by audio_push_ai.
    int32_t fade_in = 0;
    int32_t peak = 0;  // the loudest sample written to the output since the "ax" source opened
    uint64_t clips = 0;
    uint64_t converted = 0;
    float master = 1.0f;
    float music = 1.0f;
    float sfx = 1.0f;
    bool gains_read = false;
    uint32_t gains_generation = 0;
    RateControl rate_control = RateControl::Unread;
};

AudioState g_audio;
// Priming silence: static so that a prime allocates nothing.
const int16_t kSilence[kPrimePieceFrames * 2] = {};

// Looks at the first character alone: "0" and "0abc" both count, null and an empty text do not.
bool text_starts_with_zero(const char* text) { return text != nullptr && text[0] == '0'; }

// Runs once. The switches can turn muting on but not off, and the WAV path from the environment
// fills in when audio_configure has stored none.
void read_environment() {
    if (g_audio.env_read) return;
    g_audio.env_read = true;
    if (text_starts_with_zero(platform::env_switch(platform::EnvSwitch::Audio))) g_audio.muted = true;
    const char* wav = platform::env_switch(platform::EnvSwitch::AudioWav);
    if (g_audio.wav_path[0] == '\0' && wav != nullptr && wav[0] != '\0') {
        if (std::strlen(wav) < kWavPathBytes)
            std::snprintf(g_audio.wav_path, sizeof g_audio.wav_path, "%s", wav);
        else
            std::fprintf(stderr, "[audio] the WAV path is longer than %zu bytes: no WAV file is written\n",
                         kWavPathBytes - 1);
    }
    g_audio.turbo = platform::env_switch_on(platform::EnvSwitch::Turbo);
}

// Writes the 44-byte header for 16-bit stereo PCM, 4 bytes a frame. One second at 32000 Hz gives
// 128000 data bytes and a RIFF size of 128036.
bool write_wav_header(std::FILE* file, int32_t rate, int64_t frames) {
    uint8_t h[kWavHeaderBytes];
    // The RIFF size is 36 more than the data size, so the data size is capped where that sum still
    // fits in 32 bits.
    uint32_t data = static_cast<uint32_t>(std::min<int64_t>(frames * 4, 0xFFFFFFFFll - 36));
    std::memcpy(h, "RIFF", 4);
    platform::store_le32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    platform::store_le32(h + 16, 16);
    platform::store_le16(h + 20, 1);
    platform::store_le16(h + 22, 2);
    platform::store_le32(h + 24, static_cast<uint32_t>(rate));
    platform::store_le32(h + 28, static_cast<uint32_t>(rate) * 4);
    platform::store_le16(h + 32, 4);
    platform::store_le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    platform::store_le32(h + 40, data);
    return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}

// Puts the current length into the header and returns to the end, where the next append must go.
// The last flush hands both to the system, so a run that is cut off leaves a dump that is readable
// up to this point.
void rewrite_header(AudioSource* s) {
    auto* file = static_cast<std::FILE*>(s->file);
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    write_wav_header(file, s->rate, s->frames_written);
    std::fseek(file, 0, SEEK_END);
    std::fflush(file);
    s->frames_at_header = s->frames_written;
}

// Clears the file pointer, so a second call, from the exit handler after a shutdown for example,
// does nothing.
void close_dump(AudioSource* s) {
    if (s->file == nullptr) return;
    rewrite_header(s);
    std::fclose(static_cast<std::FILE*>(s->file));
    s->file = nullptr;
}

// The caller must have checked that the dump is open. The header is renewed after every two
// seconds of sound, 64000 frames at 32000 Hz.
void append_dump(AudioSource* s, const int16_t* frames, int32_t count) {
    std::fwrite(frames, 4, static_cast<size_t>(count), static_cast<std::FILE*>(s->file));
    s->frames_written += count;
    if (s->frames_written - s->frames_at_header >= 2 * static_cast<int64_t>(s->rate)) rewrite_header(s);
}

// At exit SDL may already have destroyed the streams: only the dumps are finished.
void finalise_dumps_at_exit() {
    // Staged frames go straight to the dump here, because audio_flush would also push them into
    // the SDL stream.
    if (g_audio.ax != nullptr && g_audio.ax->file != nullptr && g_audio.staged > 0)
        append_dump(g_audio.ax, g_audio.stage, g_audio.staged);
    g_audio.staged = 0;
    for (Slot& slot : g_audio.slots)
        if (slot.used) close_dump(&slot.source);
}

// Opens the one playback device that the sources share and answers 0 when there is none. The game
// then runs on without sound.
SDL_AudioDeviceID open_device() {
    if (g_audio.device_tried) return g_audio.device;
    g_audio.device_tried = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        os_quiet_sound_library_errors();
        if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
            std::fprintf(stderr, "[audio] SDL audio unavailable: %s (running silent)\n", SDL_GetError());
            return 0;
        }
        g_audio.started_sdl_audio = true;
    }
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (device == 0) {
        std::fprintf(stderr, "[audio] cannot open the playback device: %s (running silent)\n", SDL_GetError());
        return 0;
    }
    char name[kDeviceNameBytes];
    const char* device_name = SDL_GetAudioDeviceName(device);
    std::snprintf(name, sizeof name, "%s", device_name != nullptr ? device_name : "?");
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_AudioSpec spec{};
    int sample_frames = 0;
    if (SDL_GetAudioDeviceFormat(device, &spec, &sample_frames))
        std::printf("[audio] playback device '%s': %d Hz, %d channels (SDL driver %s)\n", name, spec.freq,
                    spec.channels, driver != nullptr ? driver : "?");
    else
        std::printf("[audio] playback device '%s' (SDL driver %s)\n", name, driver != nullptr ? driver : "?");
    SDL_ResumeAudioDevice(device);
    g_audio.device = device;
    return device;
}

// Creates a stream that takes 16-bit stereo at the source's rate and converts to the device's own
// format. Null means no device output; a muted or turbo run returns before a device is opened.
SDL_AudioStream* open_stream(int32_t rate) {
    if (g_audio.muted || g_audio.turbo) return nullptr;
    SDL_AudioDeviceID device = open_device();
    if (device == 0) return nullptr;
    SDL_AudioSpec source{SDL_AUDIO_S16LE, 2, rate};
    SDL_AudioSpec destination{};
    int sample_frames = 0;
    SDL_AudioStream* stream = nullptr;
    if (SDL_GetAudioDeviceFormat(device, &destination, &sample_frames))
        stream = SDL_CreateAudioStream(&source, &destination);
    if (stream == nullptr) {
        std::fprintf(stderr, "[audio] cannot create an audio stream: %s\n", SDL_GetError());
        return nullptr;
    }
    if (!SDL_BindAudioStream(device, stream)) {
        std::fprintf(stderr, "[audio] cannot bind the audio stream: %s\n", SDL_GetError());
        // An unbound stream would not be drained by the device, so it is destroyed and the source
        // goes without.
        SDL_DestroyAudioStream(stream);
        return nullptr;
    }
    return stream;
}

// Opens the source's dump when a WAV path is set; on failure the file stays null and the source
// works on without it. The first slot takes the path as given, later ones insert their name:
// "mix.wav" becomes "mix.tone.wav" for a source called "tone".
void open_dump(AudioSource* s, bool first_slot) {
    if (g_audio.wav_path[0] == '\0') return;
    char path[kDumpPathBytes];
    if (first_slot) {
        std::snprintf(path, sizeof path, "%s", g_audio.wav_path);
    } else {
        int length = static_cast<int>(std::strlen(g_audio.wav_path));
        if (platform::io::path_has_extension(g_audio.wav_path, ".wav")) length -= 4;
        std::snprintf(path, sizeof path, "%.*s.%s.wav", length, g_audio.wav_path, s->name);
    }
    // A pipe nobody reads would hold the game's thread at the first full buffer, for
    // good (SIGTERM waits on it too), and a device or socket takes no header rewrite.
    const OsPathKind kind = os_path_kind(path);
    if (kind == OsPathKind::other) {
        std::fprintf(stderr, "[audio] the WAV file %s is a pipe, a device or a socket, not a file: no WAV file is "
                     "written\n", path);
        return;
    }
    if (kind == OsPathKind::folder) {
        std::fprintf(stderr, "[audio] the WAV file %s is a folder, not a file: no WAV file is written\n", path);
        return;
    }
    std::FILE* file = std::fopen(path, "w+b");
    // A header for 0 frames reserves the first 44 bytes, which rewrite_header later fills with the
    // real length.
    if (file == nullptr || !write_wav_header(file, s->rate, 0)) {
        if (file != nullptr) std::fclose(file);
        std::fprintf(stderr, "[audio] cannot write %s\n", path);
        return;
    }
    s->file = file;
    std::printf("[audio] dumping source '%s' (%d Hz stereo) to %s\n", s->name, s->rate, path);
}

// Queues 40 ms of silence as a cushion before the next frames. At 32000 Hz that is 1280 frames,
// put as pieces of 1024 and 256.
void prime(AudioSource* s) {
    int32_t frames = static_cast<int32_t>(s->rate * (kQueueTargetMs / 1000.0));
    while (frames > 0) {
        int32_t piece = std::min(frames, kPrimePieceFrames);
        SDL_PutAudioStreamData(s->stream, kSilence, piece * 4);
        frames -= piece;
    }
}

// Rate control is on unless its switch begins with 0. The switch is read once and the answer kept.
bool rate_control_on() {
    if (g_audio.rate_control == RateControl::Unread)
        g_audio.rate_control = text_starts_with_zero(platform::env_switch(platform::EnvSwitch::AudioRateControl))
                                   ? RateControl::Off
                                   : RateControl::On;
    return g_audio.rate_control == RateControl::On;
}

// Clamps before rounding so that the cast to 16 bits cannot wrap; halves round away from zero. A
// sample of 101 at gain 0.5 gives 50.5 and so 51.
int16_t scale_sample(int16_t sample, float gain) {
    float v = std::clamp(static_cast<float>(sample) * gain, -32768.0f, 32767.0f);
    return static_cast<int16_t>(std::lround(v));
}

int trace_snd_level() { return trace_level(kTraceSnd); }

}  // namespace

void audio_register_settings() {
    for (const auto& desc : kAudioSettings) settings_register(&desc);
}

// The given path is stored before the environment is read, which makes it win over the
// environment's. A mute of 0 does not lift muting set by the environment.
void audio_configure(int mute, const char* wav_path) {
    if (wav_path != nullptr && wav_path[0] != '\0') {
        if (std::strlen(wav_path) < kWavPathBytes)
            std::snprintf(g_audio.wav_path, sizeof g_audio.wav_path, "%s", wav_path);
        else
            std::fprintf(stderr, "[audio] the WAV path is longer than %zu bytes: no WAV file is written\n",
                         kWavPathBytes - 1);
    }
    read_environment();
    if (mute) g_audio.muted = true;
    platform::audio::set_ai_output({audio_push_ai, audio_flush});
    // The mixer reaches this output through these hooks: it can ask whether samples are wanted,
    // fetch the gains, convert a frame and open or flush the output.
    AxHooks hooks{};
    hooks.wants_samples = audio_wants_samples;
    hooks.music_gain = audio_music_gain;
    hooks.sfx_gain = audio_sfx_gain;
    hooks.convert_frame = audio_convert_frame;
    hooks.open_output = audio_open_ax_source;
    hooks.flush_output = audio_flush;
    hooks.trace_level = trace_snd_level;
    hooks.voice_gain_classes = snd_voice_gain_classes;
    hooks.completion_drain = snd_completion_drain;
    hooks.trace_state = snd_trace_state;
    hooks.driver_start = snd_ax_start_hook;
    platform::audio::set_ax_hooks(hooks);
}

// Takes the lowest free slot, or answers null when there is none. A source with neither stream nor
// dump is still returned and keeps its slot; pushes to it are merely counted.
AudioSource* audio_source_open(const char* name, int32_t rate) {
    read_environment();
    int index = -1;
    for (int i = 0; i < kMaxSources && index < 0; ++i)
        if (!g_audio.slots[i].used) index = i;
    if (index < 0) return nullptr;
    if (!g_audio.exit_handler) {
        // Registered once for the whole process; the flag outlives audio_shutdown, so reopening
        // does not add a second handler.
        g_audio.exit_handler = true;
        std::atexit(finalise_dumps_at_exit);
    }
    Slot& slot = g_audio.slots[index];
    slot.used = true;
    AudioSource* s = &slot.source;
    *s = AudioSource{};
    std::snprintf(s->name, sizeof s->name, "%s", name != nullptr ? name : "audio");
    s->rate = rate;
    s->ratio = 1.0f;
    s->stream = open_stream(rate);
    open_dump(s, index == 0);
    if (s->stream != nullptr)
        std::printf("[audio] source '%s': %d Hz stereo to the device%s\n", s->name, s->rate,
                    s->file != nullptr ? " and a dump" : "");
    else if (s->file == nullptr)
        std::printf("[audio] source '%s': %s\n", s->name,
                    g_audio.muted   ? "muted (no device, no dump)"
                    : g_audio.turbo ? "unpaced run (no device, no dump)"
                                    : "no output");
    return s;
}

// Keeps an "ax" source that is already open, but drops whatever is staged on each call.
void audio_open_ax_source() {
    if (g_audio.ax == nullptr) {
        g_audio.peak = 0;
        g_audio.ax = audio_source_open("ax", kAxRateHz);
        g_audio.ax_active = g_audio.ax != nullptr && (g_audio.ax->stream != nullptr || g_audio.ax->file != nullptr);
    }
    g_audio.staged = 0;
}

// Turns the console's right-first frames into scaled, left-first ones on the stage. Nothing
// reaches the stream until audio_flush runs or the stage fills. In a silent run, or when rendering
// without output, the frames are discarded.
void audio_push_ai(const int16_t* frames, uint32_t count) {
    audio_refresh_gains();
    const float g = g_audio.master;
    if (g_audio.silent_run || g_audio.render_without_output) return;
    if (g_audio.ax == nullptr) audio_open_ax_source();
    if (!g_audio.ax_active) return;
    // One call stages at most 4096 frames; frames beyond that are not taken.
    int32_t n = static_cast<int32_t>(std::min<uint32_t>(count, kAudioStageFrames));
    // Must come before the write position is computed, since flushing resets staged to 0. With
    // 4000 frames staged, 160 more would pass 4096, so the 4000 go out first.
    if (g_audio.staged + n > kAudioStageFrames) audio_flush();
    int16_t* out = g_audio.stage + g_audio.staged * 2;
    int32_t peak = g_audio.peak;
    for (int32_t i = 0; i < n; ++i) {
        int16_t left = frames[2 * i + 1];
        int16_t right = frames[2 * i];
        if (g != 1.0f) {
            left = scale_sample(left, g);
            right = scale_sample(right, g);
        }
        // The fade follows the master gain and rises from 0 at the first frame to 639/640 at the
        // last, 20 ms at 32000 Hz.
        if (g_audio.fade_in > 0) {
            float k = static_cast<float>(kAudioFadeInFrames - g_audio.fade_in) / kAudioFadeInFrames;
            left = static_cast<int16_t>(std::lround(left * k));
            right = static_cast<int16_t>(std::lround(right * k));
            --g_audio.fade_in;
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
        // Widened to 32 bits first, because the magnitude of -32768 does not fit in 16; the peak
        // can therefore read 32768.
        peak = std::max({peak, std::abs(int32_t{left}), std::abs(int32_t{right})});
    }
    g_audio.peak = peak;
    g_audio.staged += n;
}

// Empties the stage even when there is no source, so old frames cannot turn up in a source opened
// later.
void audio_flush() {
    if (g_audio.staged > 0 && g_audio.ax != nullptr) audio_stream_push(g_audio.ax, g_audio.stage, g_audio.staged);
    g_audio.staged = 0;
}

// Writes the frames to the dump, then measures the device queue, repairs it if it is dry or too
// long, adjusts the playback ratio and queues the frames. The dump thus gets the frames exactly as
// pushed, without the priming silence or any dropping.
void audio_stream_push(AudioSource* s, const int16_t* frames, int32_t count) {
    if (s == nullptr || count <= 0) return;
    s->frames_pushed += count;
    s->pushes += 1;
    if (s->file != nullptr) append_dump(s, frames, count);
    if (s->stream == nullptr) return;
    // Queued bytes to milliseconds at 4 bytes a frame: 5120 bytes are 1280 frames, or 40 ms at
    // 32000 Hz.
    double q = SDL_GetAudioStreamQueued(s->stream) * 0.25 * 1000.0 / s->rate;
    double seconds = static_cast<double>(s->frames_pushed) / s->rate;
    // A stream's first push finds an empty queue by nature, so it is primed without counting an
    // underrun.
    if (!s->primed) {
        s->primed = 1;
        s->queue_avg_ms = kQueueTargetMs;
        prime(s);
    } else if (q <= 0.0) {
        // Every underrun is counted, but only the first ten are printed, to keep a struggling
        // device from flooding the log. Overruns below are treated alike.
        if (++s->underruns <= kReportedProblems)
            std::fprintf(stderr, "[audio] underrun of '%s' (the queue ran dry) at %.2f s of audio\n", s->name,
                         seconds);
        prime(s);
        s->queue_avg_ms = kQueueTargetMs;
    } else if (q > kQueueOverrunMs) {
        if (++s->overruns <= kReportedProblems)
            std::fprintf(stderr, "[audio] overrun of '%s' (queue %.0f ms, dropped) at %.2f s of audio\n", s->name, q,
                         seconds);
        // Drops the whole queue to bring the delay back to the target rather than letting it grow.
        SDL_ClearAudioStream(s->stream);
        prime(s);
        s->queue_avg_ms = kQueueTargetMs;
    } else {
        // Moves the average a sixteenth of the way to the new reading, so one odd measurement
        // hardly changes the pitch: from 40 ms, a reading of 56 ms gives 41.
        s->queue_avg_ms += (q - s->queue_avg_ms) * kQueueSmoothing;
    }
    // Keeps the reading taken before any priming or clearing, for the status line and the
    // statistics.
    s->queue_ms = q;
    float ratio = 1.0f;
    if (rate_control_on()) {
        // A long queue is played faster and a short one slower. An average of 50 ms gives 1.003
        // and one of 20 ms gives 0.994; the result stays within 0.99 and 1.01.
        double f = (s->queue_avg_ms - kQueueTargetMs) * kRatePerMs;
        ratio = f < -kRateStep ? 0.99f : static_cast<float>(1.0 + std::min(f, kRateStep));
    }
    if (ratio != s->ratio) {
        SDL_SetAudioStreamFrequencyRatio(s->stream, ratio);
        s->ratio = ratio;
    }
    // Comes after the priming, so that the silence plays ahead of these frames.
    SDL_PutAudioStreamData(s->stream, frames, count * 4);
}

// Rendering without output asks for samples even in a silent run; otherwise they are wanted when
// the run is not silent and the "ax" source has somewhere to send them.
bool audio_wants_samples() {
    if (g_audio.silent_run && !g_audio.render_without_output) return false;
    return g_audio.ax_active || g_audio.render_without_output;
}

// Frames staged before the change are flushed first, while they still belong to the old mode.
// Setting the same mode again returns early and so does not restart the fade.
void audio_set_silent_run(int on) {
    bool value = on != 0;
    if (value == g_audio.silent_run) return;
    audio_flush();
    g_audio.silent_run = value;
    if (!value) {
        g_audio.fade_in = kAudioFadeInFrames;
        if (g_audio.ax != nullptr && g_audio.ax->stream != nullptr) {
            SDL_ClearAudioStream(g_audio.ax->stream);
            // The queue ran down during the silent run; marking the stream unprimed makes the next
            // push refill it without reporting an underrun.
            g_audio.ax->primed = 0;
        }
    }
}

bool audio_silent_run() { return g_audio.silent_run; }
// While this is on, audio_wants_samples answers true but audio_push_ai discards what it is given.
void audio_set_render_without_output(int on) { g_audio.render_without_output = on != 0; }

// Reads the settings again only when their generation has changed, which makes it cheap enough to
// call for every push. gains_read forces the first read whatever the generation is.
void audio_refresh_gains() {
    uint32_t generation = settings_generation();
    if (g_audio.gains_read && generation == g_audio.gains_generation) return;
    g_audio.gains_read = true;
    g_audio.gains_generation = generation;
    // Mute acts as a master gain of 0 and leaves the music and effects gains as they are; a volume
    // of 75 becomes 0.75.
    g_audio.master = settings_get_int("audio.mute") != 0 ? 0.0f : settings_get_int("audio.master") * 0.01f;
    g_audio.music = settings_get_int("audio.music") * 0.01f;
    g_audio.sfx = settings_get_int("audio.sfx") * 0.01f;
}

float audio_master_gain() {
    audio_refresh_gains();
    return g_audio.master;
}

float audio_music_gain() {
    audio_refresh_gains();
    return g_audio.music;
}

float audio_sfx_gain() {
    audio_refresh_gains();
    return g_audio.sfx;
}

namespace {

// Four samples: clamped to 16 bits and rounded half away from zero, as std::lround
// does (the truncation, moved one away from zero when the dropped part is at least a
// half; v - trunc(v) is exact here). SSE2 is in every x86-64.
__m128i round_samples(__m128 v) {
    // Clamping comes first so that the conversion to integers stays in range. A NaN lane takes the
    // second operand of the maximum and ends at -32768.
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 part = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(part, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(part, _mm_set1_ps(-0.5f)));
    // A true comparison is -1 in its lane, so subtracting up adds one and adding down takes one
    // away: 2.5 becomes 3, -2.5 becomes -3 and 2.4 stays 2.
    return _mm_add_epi32(_mm_sub_epi32(whole, up), down);
}

// All ones in the lanes outside the 16-bit range.
__m128i clipped(__m128 v) {
    // The limits themselves do not count as clipped: 32767.0 passes, while 32767.25 is reported
    // although it would round to 32767.
    return _mm_castps_si128(_mm_or_ps(_mm_cmpgt_ps(v, _mm_set1_ps(32767.0f)), _mm_cmplt_ps(v, _mm_set1_ps(-32768.0f))));
}

}  // namespace

// Converts one mixer frame of kAxFrameSamples floats per side into interleaved 16-bit samples,
// right first as audio_push_ai reads them. out needs room for twice kAxFrameSamples values. The
// master volume is not applied here.
void audio_convert_frame(const float* left, const float* right, int16_t* out) {
    // The loop handles four samples at a time; any other length would read and write past the
    // buffers.
    static_assert(kAxFrameSamples % 4 == 0);
    __m128i clips = _mm_setzero_si128();  // per lane, counted down
    for (uint32_t i = 0; i < kAxFrameSamples; i += 4) {
        const __m128 r = _mm_loadu_ps(right + i);
        const __m128 l = _mm_loadu_ps(left + i);
        // Each clipped sample adds -1 to its lane, with left and right counted separately; the sum
        // is negated after the loop.
        clips = _mm_add_epi32(clips, _mm_add_epi32(clipped(r), clipped(l)));
        const __m128i r32 = round_samples(r);
        const __m128i l32 = round_samples(l);
        // Right then left, pair by pair.
        const __m128i pairs = _mm_packs_epi32(_mm_unpacklo_epi32(r32, l32), _mm_unpackhi_epi32(r32, l32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), pairs);
    }
    alignas(16) int32_t counts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), clips);
    g_audio.clips += static_cast<uint64_t>(-(counts[0] + counts[1] + counts[2] + counts[3]));
    ++g_audio.converted;
}

bool audio_started_without_sound() {
    read_environment();
    return g_audio.muted || g_audio.turbo;
}

// Writes nothing when size is 0. A source with both a stream and a dump is shown as "device".
void audio_status_line(char* buffer, size_t size) {
    if (size == 0) return;
    const AudioSource* s = g_audio.ax;
    if (s == nullptr) {
        std::snprintf(buffer, size, "%s", "audio off");
        return;
    }
    const char* output = s->stream != nullptr ? "device" : s->file != nullptr ? "dump" : "none";
    std::snprintf(buffer, size, "audio %s q %ums ratio %.4f under %u over %u peak %d clip %llu", output,
                  static_cast<unsigned>(std::lround(s->queue_ms)), static_cast<double>(s->ratio), s->underruns,
                  s->overruns, g_audio.peak, static_cast<unsigned long long>(g_audio.clips));
}

// The conversion count, clips and peak are filled in even without an "ax" source; the other fields
// then stay zero.
void audio_stats(AudioStats* stats) {
    if (stats == nullptr) return;
    const AudioSource* s = g_audio.ax;
    *stats = AudioStats{};
    stats->converted_frames = g_audio.converted;
    stats->clips = g_audio.clips;
    stats->peak = g_audio.peak;
    if (s == nullptr) return;
    stats->frames_pushed = s->frames_pushed;
    stats->underruns = s->underruns;
    stats->overruns = s->overruns;
    stats->ratio = s->ratio;
    stats->queue_ms = s->queue_ms;
    stats->device_open = s->stream != nullptr;
    stats->dump_open = s->file != nullptr;
}

// Flushes while the "ax" source still exists, then closes dumps and streams before the device they
// are bound to. Afterwards sources can be opened again, and the device is tried afresh.
void audio_shutdown() {
    audio_flush();
    for (Slot& slot : g_audio.slots) {
        if (!slot.used) continue;
        close_dump(&slot.source);
        if (slot.source.stream != nullptr) SDL_DestroyAudioStream(slot.source.stream);
        slot = Slot{};
    }
    g_audio.ax = nullptr;
    g_audio.ax_active = false;
    if (g_audio.device != 0) SDL_CloseAudioDevice(g_audio.device);
    g_audio.device = 0;
    g_audio.device_tried = false;
    if (g_audio.started_sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio.started_sdl_audio = false;
}

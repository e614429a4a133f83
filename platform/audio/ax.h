#pragma once
// The AX voice mixer: 64 voices rendered from ARAM into 160 stereo samples per
// AX frame (5 ms at 32,000 Hz). The game writes a voice's parameter block (`pb`);
// the mixer folds the changed parts into its own state (`mixer`) at the end of
// every frame, after the game's AX callback.
//
// Threads: main thread only; the AX frame runs inside the pacer's AI ticks.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kAxVoiceCount = 64;
inline constexpr uint32_t kAxFrameSamples = 160;
inline constexpr uint32_t kAxSampleRateHz = 32000;
inline constexpr uint32_t kAxMaxRatio = 0x800000;
// The sound traces' second level dumps the state every this many AX frames.
inline constexpr uint32_t kAxTraceStateEveryFrames = 100;

inline constexpr uint16_t kAxFormatAdpcm = 0;
inline constexpr uint16_t kAxFormatPcm16 = 0x0A;
inline constexpr uint16_t kAxFormatPcm8 = 0x19;

inline constexpr uint32_t kAxSyncMixerCtrl = 0x2;
inline constexpr uint32_t kAxSyncState = 0x4;
inline constexpr uint32_t kAxSyncType = 0x8;
inline constexpr uint32_t kAxSyncMix = 0x10;
inline constexpr uint32_t kAxSyncVe = 0x200;
inline constexpr uint32_t kAxSyncVeDelta = 0x400;
inline constexpr uint32_t kAxSyncAddr = 0x1000;
inline constexpr uint32_t kAxSyncLoopFlag = 0x2000;
inline constexpr uint32_t kAxSyncLoopAddr = 0x4000;
inline constexpr uint32_t kAxSyncEndAddr = 0x8000;
inline constexpr uint32_t kAxSyncCurAddr = 0x10000;
inline constexpr uint32_t kAxSyncAdpcm = 0x20000;
inline constexpr uint32_t kAxSyncSrc = 0x40000;
inline constexpr uint32_t kAxSyncRatio = 0x80000;
inline constexpr uint32_t kAxSyncAdpcmLoop = 0x100000;
inline constexpr uint32_t kAxSyncAll = 0x80000000u;

struct AxPbMix {
    uint16_t left;
    int16_t left_delta;
    uint16_t right;
    int16_t right_delta;
    uint16_t aux_a_left;
    int16_t aux_a_left_delta;
    uint16_t aux_a_right;
    int16_t aux_a_right_delta;
    uint16_t aux_b_left;
    int16_t aux_b_left_delta;
    uint16_t aux_b_right;
    int16_t aux_b_right_delta;
    uint16_t aux_b_surround;
    int16_t aux_b_surround_delta;
    uint16_t surround;
    int16_t surround_delta;
    uint16_t aux_a_surround;
    int16_t aux_a_surround_delta;
};
static_assert(sizeof(AxPbMix) == 36);

struct AxPbVe {
    uint16_t volume;
    int16_t delta;
};

struct AxPbAddr {
    uint16_t loop_flag;
    uint16_t format;
    uint16_t loop_hi;
    uint16_t loop_lo;
    uint16_t end_hi;
    uint16_t end_lo;
    uint16_t cur_hi;
    uint16_t cur_lo;
};
static_assert(sizeof(AxPbAddr) == 16);

struct AxPbAdpcm {
    int16_t coefs[16];
    uint16_t gain;
    uint16_t pred_scale;
    int16_t yn1;
    int16_t yn2;
};
static_assert(sizeof(AxPbAdpcm) == 40);

struct AxPbSrc {
    uint16_t ratio_hi;
    uint16_t ratio_lo;
    uint16_t cur_frac;
    int16_t last[4];
};

struct AxPbAdpcmLoop {
    uint16_t pred_scale;
    int16_t yn1;
    int16_t yn2;
};

struct AxPb {
    uint16_t mixer_ctrl;  // the driver writes mixer_ctrl and state as one 32-bit value
    uint16_t state;
    uint16_t type;
    AxPbMix mix;
    AxPbVe ve;
    AxPbAddr addr;
    AxPbAdpcm adpcm;
    AxPbSrc src;
    AxPbAdpcmLoop adpcm_loop;
};
static_assert(offsetof(AxPb, state) == 2);

struct AxMixerState {
    uint16_t state;
    uint16_t loop_flag;
    uint16_t format;
    uint32_t loop_addr;
    uint32_t end_addr;
    uint32_t cur_addr;
    uint32_t ratio;
    uint32_t frac;
    uint16_t volume;
    int16_t volume_delta;
    uint16_t ctrl;
    uint16_t mix[18];
    int16_t coefs[16];
    uint16_t pred_scale;
    int16_t yn1;
    int16_t yn2;
    uint16_t loop_pred_scale;
    int16_t loop_yn1;
    int16_t loop_yn2;
    uint8_t header_pending;
    int16_t hist[4];
    float last_left;
    float last_right;
    float ramp_left;
    float ramp_right;
};

struct AxVoice;
using AxVoiceCallback = void (*)(AxVoice* voice);
using AxCallback = void (*)();
using AxAuxCallback = void (*)(void* data, void* context);

struct AxVoice {
    uint32_t priority;
    AxVoiceCallback callback;
    uint32_t context;
    uint32_t index;
    uint32_t sync;
    uint32_t depop;
    AxPb pb;
    AxMixerState mixer;
    uint32_t age;
    uint8_t gain_class;
    // Kept for the parameter block's shape; cleared at acquisition and after a sync.
    uint8_t delay_flag;
    uint32_t update_count;
    uint32_t update_write;
};

// What the mixer needs of the audio output and the sound driver; the port installs it.
struct AxHooks {
    bool (*wants_samples)();
    float (*music_gain)();
    float (*sfx_gain)();
    void (*convert_frame)(const float* left, const float* right, int16_t* out);  // 160 pairs
    void (*open_output)();
    void (*flush_output)();
    void (*voice_gain_classes)(uint8_t classes[kAxVoiceCount]);
    void (*completion_drain)();
    void (*trace_state)();
    void (*driver_start)();
    int (*trace_level)();
};
namespace platform::audio {
void set_ax_hooks(const AxHooks& hooks);
// On by default where the CPU has AVX2; off, every voice takes the array path,
// which must give the same bits.
void allow_ax_vector_kernel(bool allowed);
// On by default; off, the mixer runs as on a processor without AVX2 (no vector
// kernel, the arrays' build for any x86-64), which must give the same bits.
void allow_ax_avx2(bool allowed);
// Voice frames mixed since start by the AVX2 kernel, the arrays' AVX2 build and
// their build for any x86-64, each counted inside the code that mixed them.
struct AxMixerBuildCounts {
    uint64_t kernel = 0;
    uint64_t avx2_arrays = 0;
    uint64_t plain_arrays = 0;
};
AxMixerBuildCounts ax_mixer_build_counts();
}

void AXInit();
void AXQuit();
bool ax_is_up();
void AXRegisterCallback(AxCallback callback);
AxCallback ax_get_callback();
AxVoice* AXAcquireVoice(uint32_t priority, AxVoiceCallback callback, uint32_t context);
uint32_t ax_voice_would_acquire(uint32_t priority);
void AXFreeVoice(AxVoice* voice);
void AXSetVoicePriority(AxVoice* voice, uint32_t priority);
void AXSetVoiceState(AxVoice* voice, uint16_t state);
void AXSetVoiceType(AxVoice* voice, uint16_t type);
void AXSetVoiceMix(AxVoice* voice, const AxPbMix* mix);
void AXSetVoiceVe(AxVoice* voice, const AxPbVe* ve);
void AXSetVoiceVeDelta(AxVoice* voice, int16_t delta);
void AXSetVoiceLoop(AxVoice* voice, uint16_t flag);
void AXSetVoiceLoopAddr(AxVoice* voice, uint32_t address);
void AXSetVoiceEndAddr(AxVoice* voice, uint32_t address);
void AXSetVoiceAdpcmLoop(AxVoice* voice, const AxPbAdpcmLoop* loop);
void AXSetMode(uint32_t mode);
void AXRegisterAuxACallback(AxAuxCallback callback, void* context);
void ax_run_frame();
// One AX frame of a voice the caller owns, outside the voice table: its changed
// parameter block fields are taken first, then it runs on the audio path (adding
// its 160 samples into left and right) or on the timing-only path. Both paths
// must move a voice identically.
void ax_render_voice(AxVoice& voice, float* left, float* right);
void ax_advance_voice(AxVoice& voice);
// A voice that stops does not step to silence: its last output is kept and ramped
// to zero over the next frame, once.
void ax_voice_keep_last(AxVoice& voice);
void ax_voice_ramp_out(AxVoice& voice, float* left, float* right);
uint32_t ax_frame_count();
uint32_t ax_voices_running();
uint32_t ax_voices_parked();
uint32_t ax_voices_acquired();
AxVoice* ax_voice(uint32_t index);

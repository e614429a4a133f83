#pragma once
// What the driver's parts share among themselves: the state record, voice handling
// and the per-tick steps of the loaders and streams. Main thread only.
#include <cstdint>

#include "platform/audio/ax.h"
#include "port/core/src/sound/snd_types.h"

inline constexpr uint32_t kSndSilentBase = 0x4000;
inline constexpr uint32_t kSndSilentBytes = 1600;
inline constexpr uint32_t kSndScratchBytes = 0x80040;
inline constexpr uint32_t kSndScratchStreamArea = 32;
inline constexpr uint32_t kSndScratchBankArea = 0x40040;
inline constexpr uint32_t kSndBlockBytes = 0x40000;
inline constexpr uint32_t kSndReleaseVolume = 0x780;
inline constexpr int16_t kSndReleaseDelta = -24;
inline constexpr uint32_t kSndMixerRunning = 0x00010033;
inline constexpr uint32_t kSndMixerWaiting = 0x00000003;
inline constexpr uint32_t kSndVoiceSync = 0x0016121E;
inline constexpr int32_t kSndPriorityNeverStolen = 31;

SndDriverState& snd_state();
uint8_t* snd_scratch();
bool snd_is_on();

// The AX voice of a handle 1..64, or null; reads of a voice that is gone go to a
// zeroed stand-by record.
AxVoice* snd_ax_voice(uint32_t handle);
const AxVoice& snd_ax_voice_or_standby(uint32_t handle);

// Interrupt-disabled sections of the game's OS layer.
struct SndCritical {
    SndCritical();
    ~SndCritical();
    int32_t previous;
};

int32_t snd_voice_alloc(uint32_t priority);  // entry index or -1
int32_t snd_voice_stop(int32_t entry);
void snd_voice_release(int32_t entry);
// Mixer volume of a voice from its class, its owner's fades and its own fade level.
int32_t snd_voice_volume(const SndVoiceEntry& v);
void snd_voice_send_volume(int32_t entry);
void snd_voice_send_mix(int32_t entry);
int32_t snd_class_volume(uint32_t flags);
int32_t snd_fade_product(const SndFade fades[3]);
// 16.16 ratio of a rate against the mixer's 32 kHz.
uint32_t snd_rate_ratio(uint32_t rate);
void snd_ax_set_ratio(AxVoice* voice, uint32_t ratio);
void snd_ax_run(AxVoice* voice, bool running);
// Releases one group voice (flags 0x600000 in `class_mask` classes when given) with
// the lowest AX priority up to 30, oldest first; false when none qualifies.
bool snd_release_victim(uint32_t class_mask);
void snd_fade_reset(SndFade& fade, int32_t level);
// Advances one fade by a tick; answers whether it moved, and whether it ended.
bool snd_fade_step(SndFade& fade, bool* ended);

// Tick steps of the stream playback.
void snd_stream_timers();
void snd_stream_positions();
void snd_stream_pitch_tick();
bool snd_stream_fades_tick(bool moved[kSndStreamSlots]);
void snd_stream_pending_starts();
void snd_stream_loader_step();
void snd_stream_init_slots();
int32_t snd_stream_post_event(int32_t slot, int32_t file, int32_t step, uint32_t flags);

// Byte offset of stream `key` in the stream pack (from its header), 0 when unknown.
uint32_t snd_stream_pack_offset(int32_t key);

// The group loader's step from the tick.
void snd_group_loader_step();

// Opens a disc file into one of the driver's handles, closing what the handle held:
// banks and stream chunks reopen the same handles all session long.
void snd_dvd_open(int32_t entry, DvdFileHandle* handle);
// Closes the pack handles at shutdown.
void snd_close_packs();

// A mixer level from a pan weight (0..128 in range, any 16-bit value from a pack)
// and a volume, clamped to the mixer's 16 bits.
uint16_t snd_mix_level(int32_t pan_weight, int32_t volume);

// Byte-order conversion of the driver's reads; answers the trace label or null.
const char* snd_convert_read(const DvdFileHandle* handle, void* destination, int32_t size, int32_t offset);
void snd_convert_entry(uint8_t* entry);

// The 69 stream programs: words ending with -1.
const int32_t* snd_stream_program(int32_t number);

int snd_trace_level();

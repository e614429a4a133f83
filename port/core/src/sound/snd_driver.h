#pragma once
// The game's sound driver: 16-bit sound ids turned into AX voices, from sound banks
// in ARAM (eight group slots) and from ADPCM streams read through rings in ARAM
// (six stream slots). The AX frame runs its tick 200 times a second.
//
// Sound ids by their top four bits: 0x1 and 0x2 run a stream program (music and
// effects class), 0x8 and 0x9 start a group sound (slot (id >> 8) & 0xF, index id &
// 0xFF), 0xF000 starts the random set. Main thread only.
#include <cstdint>

#include "platform/audio/ai.h"
#include "port/core/src/sound/snd_types.h"

// ---- the driver ---------------------------------------------------------------------
int32_t snd_driver_init();
bool snd_driver_headers_read();
uint32_t snd_driver_play(uint16_t id);
int32_t snd_driver_play_music_sound(int32_t group, uint16_t id);
int32_t snd_driver_play_se(int32_t group, uint16_t id);
int32_t snd_group_play_sound(int32_t group, int32_t index, uint32_t flags, uint32_t set_id, uint16_t sound_id,
                             int32_t volume, int32_t volume_override, int32_t pan_override);
int32_t snd_driver_fade_sound(uint16_t id, int32_t time_ms, int32_t target, uint32_t end_action);
void snd_group_stop_voices(int32_t group);
int32_t snd_group_pause(int32_t mask);
int32_t snd_group_suspend(int32_t mask);
int32_t snd_group_resume(int32_t mask);
bool snd_group_unload(int32_t group);
int32_t snd_driver_set_music_volume(int32_t level);
int32_t snd_driver_set_se_volume(int32_t level);
int32_t snd_driver_set_volume_c(int32_t level);
int32_t snd_driver_get_music_volume();
int32_t snd_driver_get_se_volume();
int32_t snd_driver_set_stereo(int32_t stereo);
int32_t snd_driver_is_stereo();
bool snd_driver_suspend();
bool snd_driver_resume();
void snd_driver_quit();
// The game's shutdown through the port: AX frames run while voices fade out.
void snd_driver_quit_wrap();
void snd_driver_tick();
// Run by AXInit: every stream slot starts with one block.
void snd_ax_start_hook();
int32_t snd_rand();
int32_t snd_rand_range(int32_t lo, int32_t hi);
// 0..1024 for a level 0..127 (clamped).
int32_t snd_volume_curve(int32_t level);

// Queries of the port's status line, menu sounds and self-tests.
uint32_t snd_driver_voice_entries();
void snd_voice_gain_classes(uint8_t classes[64]);
int32_t snd_check_start(int32_t group, int32_t index, const uint32_t* handles, int32_t count);
uint32_t snd_find_new_voice(int32_t group, int32_t index);
int32_t snd_sound_info(int32_t group, int32_t index, int32_t* priority, int32_t* class_id);
int32_t snd_handle_active(uint32_t handle);
void snd_trace_state();
bool snd_driver_started();
const SndDriverState& snd_driver_state();

// ---- packs, reads and transfers -------------------------------------------------------
void snd_open_packs();
int32_t snd_pack_entry(const char* directory, const char* name);
int32_t snd_group_request(int32_t slot, int32_t bank_id);
int32_t snd_dvd_read(DvdFileHandle* handle, void* destination, int32_t size, int32_t offset, DvdCallback callback,
                     int32_t priority);
bool snd_read_settled(const DvdFileHandle* handle);
void ARStartDMA(uint32_t type, uintptr_t main_address, uint32_t aram_address, uint32_t length);
void ARQPostRequest(ARQRequest* request, uint32_t owner, uint32_t type, uint32_t priority, uintptr_t source,
                    uintptr_t destination, uint32_t length, ARQCallback callback);
// A bank header or a stream header in the disc's byte order turned into host order
// in place, with its sound entries.
void snd_bank_swap(SndBankHeader* header);
void snd_stream_swap(SndStreamHeader* header);
void snd_completion_drain();
uint32_t snd_completion_pending();
uint32_t snd_dvd_read_count();
float snd_dvd_read_max_ms();
float snd_dvd_read_total_ms();

// ---- streams ----------------------------------------------------------------------------
bool snd_stream_run_program(uint16_t sound_id, uint32_t program_with_class);
void snd_stream_queue(uint16_t sound_id, int32_t file, int32_t key, uint32_t offset, int32_t slot, uint32_t mask,
                      uint32_t flags, int32_t fade_out_time, int32_t delay, int32_t fade_in_time,
                      int32_t fade_in_level, int32_t fade1, int32_t fade2, uint32_t kind);
int32_t snd_stream_fade(int32_t mask, int32_t fade, int32_t time_ms, int32_t target, uint32_t end_action,
                        int32_t mode);
int32_t snd_stream_set_fade(int32_t mask, int32_t fade, int32_t level);
void snd_stream_pitch(int32_t mask, int32_t time_ms, int32_t rate, uint32_t end_action);
int32_t snd_stream_key_on(int32_t mask);
bool snd_stream_pause(int32_t mask);
bool snd_stream_suspend(int32_t mask);
bool snd_stream_resume(int32_t mask);
bool snd_stream_ready(uint16_t sound_id);
void snd_stream_reset(int32_t slot);

#pragma once
// The game's sound interface: starts and stops the sound driver, brings up the two
// banks every scene needs, keeps the group slots' bank ids, loads the sound cues of
// monsters, items and other objects, and forwards plays, fades and volumes once
// the driver is ready. Most calls answer 0 while the interface is not up, so the
// game may call them at any time. Main thread only.
#include <cstdint>

inline constexpr int32_t kSndCueSlots = 256;
inline constexpr int32_t kSndCuesPerSlot = 64;
inline constexpr uint16_t kSndNoGroup = 0xFFFF;
inline constexpr int32_t kSndCommonBank = 188;

// The menus' own sounds.
inline constexpr uint16_t kSoundPlain = 0x9000;
inline constexpr uint16_t kSoundBack = 0x9001;
inline constexpr uint16_t kSoundChoose = 0x9002;
inline constexpr uint16_t kSoundPage = 0x9003;
inline constexpr uint16_t kSoundPageStep = 0x9004;
inline constexpr uint16_t kSoundSuccess = 0x9005;
inline constexpr uint16_t kSoundCursor = 0x9006;
inline constexpr uint16_t kSoundError = 0x900A;

// word 0: type in bits 0..3 (15 ends the list), condition in bits 4..5, action in
// bits 6..15; word 1: an effects-class group sound id.
struct SndCue {
    uint16_t word0;
    uint16_t sound;
};
static_assert(sizeof(SndCue) == 4);

struct SndIfState {
    SndCue cues[kSndCueSlots][kSndCuesPerSlot];
    uint16_t group_ids[8];
    uint8_t flags;  // bit 0 started, 1 headers read and banks requested, 2 common bank loaded, 3 suspended
};

enum SndCueKind : int32_t { kSndCueMonster = 0, kSndCueItem = 1, kSndCueOther = 2, kSndCueArchive = 3 };

void snd_reset_cues();
void snd_init();
void snd_quit();
int32_t snd_update();
int32_t snd_is_started();
int32_t snd_suspend();
int32_t snd_resume();
int32_t snd_get_se_volume();
int32_t snd_get_music_volume();
int32_t snd_set_se_volume(int32_t level);
int32_t snd_set_music_volume(int32_t level);
int32_t snd_is_stereo();
int32_t snd_set_stereo(int32_t flag);
int32_t snd_fade_sound(uint16_t id, int32_t time_ms, int32_t target, uint32_t end_action);
int32_t snd_play(uint16_t id);
bool snd_stream_loaded(uint16_t id);
int32_t snd_play_group_sound(int32_t slot, uint16_t sound);
bool snd_group_ready(int32_t slot);
const SndCue* snd_get_cues(int32_t kind, int32_t n);
int32_t snd_load_cues(int32_t kind, int32_t n);
int32_t snd_set_group(int32_t slot, uint32_t bank_id, int32_t force);
int32_t snd_request_group(int32_t slot, int32_t bank_id);
uint8_t snd_interface_state();
const SndIfState& snd_interface();

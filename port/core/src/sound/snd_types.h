#pragma once
// The sound driver's records: the pack formats as they lie in memory once their
// byte order is converted, and the driver's state. Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/dvd/dvd_file.h"

inline constexpr int32_t kSndVoiceEntries = 64;
inline constexpr int32_t kSndStreamSlots = 6;
inline constexpr int32_t kSndGroupSlots = 8;
inline constexpr int32_t kSndBankSounds = 256;
inline constexpr int32_t kSndLoadEvents = 32;
inline constexpr int32_t kSndGroupRequests = 16;
inline constexpr int32_t kSndRandomSlots = 4;
inline constexpr int32_t kSndGroupBanks = 192;
inline constexpr int32_t kSndPackStreams = 88;
inline constexpr int32_t kSndPrograms = 69;
inline constexpr int32_t kSndLevelMax = 127;
inline constexpr int32_t kSndLoadStepIdle = 9999;

// A sample's playback description; addresses are nibbles from the bank's data start.
struct SndSoundEntry {
    uint32_t sample_count;  // not used, left as read
    uint32_t nibble_count;  // not used, left as read
    uint32_t rate;
    uint16_t loop_flag;
    uint16_t format;
    uint32_t loop_start;
    uint32_t end;
    uint32_t start;
    int16_t coefs[16];
    uint16_t gain;
    uint16_t pred_scale;
    int16_t yn1;
    int16_t yn2;
    uint16_t loop_pred_scale;
    int16_t loop_yn1;
    int16_t loop_yn2;
    uint16_t class_id;
    uint16_t priority;
    uint16_t volume;
    uint16_t pan;
    uint16_t surround;
    uint8_t unused[12];
};
static_assert(sizeof(SndSoundEntry) == 96);
static_assert(offsetof(SndSoundEntry, coefs) == 28);
static_assert(offsetof(SndSoundEntry, class_id) == 74);
static_assert(offsetof(SndSoundEntry, surround) == 82);

struct SndBankHeader {
    uint32_t size;   // bytes of sample data after the header
    uint32_t count;  // sounds, 0 while the slot is not loaded
    uint8_t unused[24];
    SndSoundEntry entries[kSndBankSounds];
};
static_assert(sizeof(SndBankHeader) == 24608);

struct SndStreamHeader {
    uint8_t unused0[8];
    uint32_t flags;
    uint8_t unused1[20];
    SndSoundEntry channels[2];
};
static_assert(sizeof(SndStreamHeader) == 224);
static_assert(offsetof(SndStreamHeader, channels) == 32);

// Fade end actions (bits 12..15 of a fade's flags, and of a voice's flags).
inline constexpr uint32_t kSndFadeEndNone = 0x1000;
inline constexpr uint32_t kSndFadeEndStop = 0x2000;  // stop (stream) or unload (group)
inline constexpr uint32_t kSndFadeEndPause = 0x4000;
inline constexpr uint32_t kSndFadeEndStopVoices = 0x8000;

struct SndFade {
    uint32_t flags;
    int32_t cur;
    int32_t target;
    int32_t acc;  // 16.16
    int32_t step;
    int32_t count;
    int32_t mode;  // 1 ends on the target, 2 when count runs out
};

// Voice entry flags.
inline constexpr uint32_t kSndVoiceMusic = 0x10000;
inline constexpr uint32_t kSndVoiceEffects = 0x20000;
inline constexpr uint32_t kSndVoiceThird = 0x40000;
inline constexpr uint32_t kSndVoiceClasses = 0x70000;
inline constexpr uint32_t kSndVoiceStream = 0x180000;
inline constexpr uint32_t kSndVoiceStreamBit = 0x80000;
inline constexpr uint32_t kSndVoiceGroup = 0x600000;
inline constexpr uint32_t kSndVoiceGroupBit = 0x200000;
inline constexpr uint32_t kSndVoiceById = 0x10000000;
inline constexpr uint32_t kSndStreamTwoChannels = 0x20000000;

// Voice entry state.
inline constexpr uint32_t kSndStateReleasing = 0x1;
inline constexpr uint32_t kSndStatePaused = 0x10;
inline constexpr uint32_t kSndStateWaiting = 0x20;
inline constexpr uint32_t kSndStateNotKeyed = 0x80;
inline constexpr uint32_t kSndStateSuspended = 0x200;
inline constexpr uint32_t kSndStateHeld = 0x7B0;
inline constexpr uint32_t kSndStateHeldOrReleasing = 0x7B1;

struct SndVoiceEntry {
    uint32_t vpb;  // AX voice index + 1, 0 none
    uint32_t flags;
    uint32_t state;
    int32_t age;  // -1 not counted
    int32_t owner;
    int32_t slot;
    int32_t class_id;
    int32_t volume;
    int32_t pan;
    int32_t surround;
    int32_t vol;
    int32_t fade_target;
    int32_t fade_acc;
    int32_t fade_step;
    uint16_t sound_id;
    int32_t set_id;
};

struct SndGroup {
    uint32_t state;
    int32_t file;
    int32_t bank_id;
    uint32_t aram_base;
    uint32_t aram_size;
    SndFade fades[3];
};

// Stream slot state bits.
inline constexpr uint32_t kSndStreamLastLap = 0x2;
inline constexpr uint32_t kSndStreamLoading = 0x40;
inline constexpr uint32_t kSndStreamFrozen = 0x7F0;
inline constexpr uint32_t kSndStartWhenLoaded = 0x40000000;
inline constexpr uint32_t kSndStartLater = 0x80000000u;

struct SndPitchGlide {
    uint32_t flags;  // end action bits 16..18
    int32_t rate;
    int32_t target;
    int32_t acc;  // Hz x 256
    int32_t step;
    int32_t spare;
};

struct SndStream {
    uint32_t flags;
    uint32_t state;
    uint32_t mask;
    int32_t timer;
    int32_t load_step;
    uint16_t sound_id;
    int32_t id;
    int32_t key;
    int32_t voices[2];
    uint32_t aram_base;
    uint32_t aram_size;
    uint32_t block_count;
    uint32_t block_size;
    uint32_t cur_block;
    uint32_t next_block;
    SndFade fades[3];
    SndPitchGlide pitch;
    int32_t read_offset;
    uint32_t offset;
    int32_t ring;
    int32_t loading;
    int32_t loop;
    int32_t loop_start;
    int32_t end_addr;
    uint32_t loop_addr;
    uint32_t end;
    uint32_t pos;
    uint32_t prev_pos;
    uint32_t last_end;
    uint16_t loop_ctx[3];
};

struct SndStreamRequest {
    uint16_t sound_id;
    int32_t file;
    int32_t key;
    uint32_t offset;
    uint32_t flags;
    int32_t delay;
    int32_t fade_in_time;
    int32_t fade_in_level;
    int32_t fade1;
    int32_t fade2;
    uint32_t mask;
    uint32_t kind;  // 0 none, kSndStartWhenLoaded or kSndStartLater
};

struct SndLoadEvent {
    int32_t stream;
    int32_t file;
    int32_t step;  // 10 first load, 100 refill, 9999 cancelled
    uint32_t flags;
    uint32_t block;
};

struct SndGroupRequest {
    int32_t slot;
    int32_t file;
    uint32_t offset;
};

struct SndRandomSlot {
    uint16_t sound_id;
    uint32_t set_id;  // 0 free
};

// A queued ARAM transfer as the game posts it; the copy is made at once and its
// callback comes with the next AX frame.
struct ARQRequest {
    uint32_t owner;
    uint32_t type;  // 0 main memory to ARAM, 1 ARAM to main memory
    uint32_t priority;
    uint32_t length;
    uintptr_t source;
    uintptr_t destination;
};

inline constexpr uint32_t kSndBusyStream = 0x2;
inline constexpr uint32_t kSndBusyBank = 0x4;

struct SndDriverState {
    SndStreamHeader stream_headers[kSndStreamSlots];
    SndBankHeader banks[kSndGroupSlots];
    SndVoiceEntry voices[kSndVoiceEntries];
    SndStream streams[kSndStreamSlots];
    SndGroup groups[kSndGroupSlots];
    DvdFileHandle group_pack;
    DvdFileHandle stream_pack;
    uint32_t group_header_read;
    uint32_t stream_header_read;
    uint32_t ev_read;
    uint32_t ev_write;
    int32_t ev_stream;
    int32_t chunk;
    SndStreamRequest requests[kSndStreamSlots];
    SndLoadEvent events[kSndLoadEvents];
    DvdFileHandle stream_data;
    uint32_t greq_read;
    uint32_t greq_write;
    uint32_t group_step;
    SndGroupRequest group_requests[kSndGroupRequests];
    DvdFileHandle group_data;
    ARQRequest stream_arq;
    ARQRequest bank_arq;
    uint32_t silent_base;
    int32_t unused_limit;
    int32_t group_voice_limit;
    int32_t volume_b;  // music
    int32_t volume_a;  // effects
    int32_t volume_c;
    uint32_t busy;
    int32_t stereo;
    uint8_t aux_type;
    float aux_params[5];
    // Kept across start-ups:
    uint32_t seed;
    uint32_t ticks;
    SndRandomSlot random_slots[kSndRandomSlots];
};

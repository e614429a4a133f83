#pragma once
// The game's movie player: a loader thread of the game's OS layer reads a THP
// file's header and frames into a ring of 20 frame buffers through the game's DVD
// layer; the scenes decode one frame a tick (picture into three planes, sound into
// six audio buffers), and the player's AI callback mixes the movie's sound into
// the output, alone or over the sound driver's. The record and every buffer lie
// in the game's fixed work block. Main thread only.
#include <cstdint>

#include "platform/audio/ai.h"
#include "port/core/src/game/host/os_layer.h"

inline constexpr int32_t kThpFrameSlots = 20;
inline constexpr int32_t kThpAudioBuffers = 6;
inline constexpr uint32_t kThpPlayerOffset = 0xC8000;      // into the game's work block
inline constexpr uint32_t kThpPlayerAreaBytes = 0xC70000;  // record and buffers
inline constexpr uint32_t kThpLoaderStackBytes = 0x2000;

enum ThpStage : uint8_t {
    kThpStageIdle = 0,
    kThpStageStopped = 1,
    kThpStageOpening = 2,
    kThpStageReadHeader = 3,
    kThpStageWaitHeader = 4,
    kThpStageCheckHeader = 5,
    kThpStageWaitTable = 6,
    kThpStageReadInfos = 7,
    kThpStageWaitInfos = 8,
    kThpStageWaitPending = 9,
    kThpStageLayout = 10,
    kThpStageWaitFirstFrames = 11,
    kThpStagePlaying = 12,
};

enum ThpFlags : uint8_t {
    kThpHasAudio = 0x1,
    kThpSoundOn = 0x2,
    kThpPaused = 0x4,
    kThpLoop = 0x8,
    kThpError = 0x10,
};

struct ThpHeader {
    char magic[4];
    uint32_t version;
    uint32_t max_buffer_size;
    uint32_t max_audio_samples;
    float fps;
    uint32_t num_frames;
    uint32_t first_frame_size;
    uint32_t movie_data_size;
    uint32_t comp_table_offset;
    uint32_t offset_table_offset;
    uint32_t first_frame_offset;
    uint32_t last_frame_offset;
};
static_assert(sizeof(ThpHeader) == 48);

struct ThpComponents {
    uint32_t count;
    uint8_t kinds[16];
};
static_assert(sizeof(ThpComponents) == 20);

struct ThpVideoInfo {
    uint32_t width;
    uint32_t height;
};

struct ThpAudioInfo {
    uint32_t channels;
    uint32_t frequency;
    uint32_t num_samples;
};

struct ThpFrameSlot {
    uint8_t* data;
    uint32_t frame;
    uint32_t valid;
};

struct ThpAudioBuffer {
    int16_t* data;
    int16_t* cur;
    uint32_t frames;
};

struct ThpPlayer {
    uint8_t scratch[64];
    int16_t ai_buffers[2][320];
    ThpHeader header;
    ThpComponents components;
    ThpVideoInfo video;
    ThpAudioInfo audio_info;
    ThpFrameSlot slots[kThpFrameSlots];
    ThpAudioBuffer audio[kThpAudioBuffers];
    uint8_t* planes[3];
    int32_t cur_frame;
    char file_name[128];
    uint8_t* buf_base;
    uint8_t* buf_end;
    float volume;
    float volume_target;
    float volume_step;
    uint32_t next_offset;
    uint32_t next_size;
    int32_t volume_ramp;
    uint32_t read_count;
    uint8_t read_index;
    uint8_t decode_index;
    uint8_t audio_decode_index;
    uint8_t audio_play_index;
    uint8_t stage;
    uint8_t pending;
    uint8_t flags;
    OsThread loader;
    uint8_t loader_stack[kThpLoaderStackBytes];
    AIDCallback prev_callback;
    int16_t* driver_latest;
    int16_t* driver_used;
    uint8_t ai_index;
    uint8_t mode;
};

int32_t movie_init(int32_t mode);
int32_t movie_shutdown();
int32_t movie_open(int32_t skip, int32_t loop);
int32_t movie_open_file(const char* path, int32_t loop);
int32_t movie_kick();
int32_t movie_stop();
int32_t movie_restart();
int32_t movie_set_paused(int32_t on);
int32_t movie_set_audio(int32_t on);
int32_t movie_set_volume(int32_t time_ms, int32_t volume);
int32_t movie_decode_next();
int32_t movie_frame_position();
int32_t movie_frame_count();
int32_t movie_player_stage();
// How the player holds the AI callback: its init mode while it is up (1: chained
// in front of the sound driver's), 0 while it is down.
int32_t movie_callback_mode();
void movie_register_loader();
int port_set_movie_file(const char* path);
// The player's record (null while the game's work block is not laid out).
const ThpPlayer* movie_player();
// Mixes 160 frames of the movie's sound over the driver's (may be null) into out.
void movie_mix_audio(int16_t* out, const int16_t* driver, int32_t frames);

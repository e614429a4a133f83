#pragma once
// The disc the SDK's DVD module reads from: opening and closing a disc image through
// the disc-image library, its identity and its main.dol.
//
// Threads: open and close on the main thread; the identity and main.dol readers on
// the main thread while the disc stays open.
#include <cstdint>

#include "platform/dvd/disc_image/nod.h"

// The disc's identity as the console reports it: game code, maker code, disc number,
// version, audio streaming flag and stream buffer size, then zeros.
struct DiscIdRecord {
    char game_code[4];
    char maker_code[2];
    uint8_t disc_number;
    uint8_t version;
    uint8_t streaming;
    uint8_t stream_buffer_size;
    uint8_t padding[22];
};
static_assert(sizeof(DiscIdRecord) == 32);

// A NodDiscStream over an SDL file stream opened "rb"; false when the file cannot be
// opened. The library owns the stream once an open with it succeeds; before that the
// caller closes it with stream.close(stream.user).
bool dvd_stream_open(const char* path, NodDiscStream* stream);

// Opens the image as the disc in use, replacing any disc open before (its queued
// reads end as cancelled); false with a sentence in `error` when the file cannot be
// opened, is no disc image, has no data partition or a file table whose names no
// path could tell apart. Builds the file tree and starts the DVD worker.
bool dvd_open_disc(const char* path, char* error = nullptr, size_t error_size = 0);
// Stops the DVD worker (queued reads end as cancelled), then releases the disc.
void dvd_close_disc();
bool dvd_disc_is_open();
// How many discs were opened in this run: a reader that keeps what it read of a disc
// reads again when the count has changed.
uint32_t dvd_discs_opened();
// The open disc's data partition, or null.
NodHandle* dvd_data_partition();

// All zero while no disc is open or when its header did not read.
const DiscIdRecord* DVDGetCurrentDiskID();
// The last opened disc's 4-character game code; kept after the disc closes.
const char* dvd_game_code_text();

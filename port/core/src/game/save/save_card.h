#pragma once
// The game's save file on the memory card in slot A: the card mount at start-up,
// the card work record with the file image, the checksum, and the state machines
// of the card screen that check the card, save and load, each advanced once per
// frame. Main thread only; the card service completes every call inside it.
#include <cstdint>

#include "platform/card/card_types.h"

constexpr const char* kSaveFileName = "Talvor_QZ";
constexpr uint32_t kSaveHeaderSize = 0x4200;
constexpr uint32_t kSaveSectorSize = 8192;
constexpr uint32_t kSaveImageDataAt = 0x4400;
constexpr uint32_t kSaveChecksumAt = 0x4200;
constexpr uint32_t kSaveVersionAt = 0x4202;
constexpr uint32_t kSaveLayoutAt = 0x43F0;
constexpr uint32_t kSaveIconAt = 0x40;
constexpr uint32_t kSaveIconBytes = 0x41C0;
constexpr uint32_t kSaveDataAligned = 279552;                                   // 279,488 up to 512
constexpr uint32_t kSaveFileSize = kSaveDataAligned + kSaveHeaderSize + 512;    // 296,960
constexpr uint32_t kSaveFileSizeOnCard = 303104;                                // up to the sector size

constexpr int32_t kCardStepRunning = 0;
constexpr int32_t kCardStepFinished = 256;
constexpr int32_t kCardStepCancelled = 512;
constexpr int32_t kCardStepSkipLoad = 768;

struct CardWork {
    int32_t channel;
    int32_t memory_size;
    int32_t sector_size;
    uint32_t header_size;
    uint8_t* data;
    uint32_t data_size;
    uint32_t data_size_aligned;
    uint32_t file_size;
    int32_t free_bytes;
    int32_t free_files;
    platform::card::CardFileInfo file;
    bool file_open;
    char file_name[32];
    char comment[2][32];
    platform::card::CardStatus status;
    int32_t state;
    int32_t step;
    int32_t pending;
    int32_t done;
    int32_t result;
    int32_t prompt_phase;
    int32_t choice;
    int32_t message;
    int32_t card_was_missing;
    int32_t operation;  // 1 save, 2 load
    uint8_t busy;
    int32_t kind;       // the save's kind 0..2
    int32_t icon_state; // 0 not asked, 1 queued, 2 read, 3 none on the disc
    alignas(32) uint8_t image[kSaveFileSizeOnCard];
};

CardWork& save_get_card_work();
void card_mount();
int32_t card_close_file(platform::card::CardFileInfo* file);
void card_prepare();
int32_t card_check_step();
int32_t card_load_step();
int32_t card_save_step(int32_t kind);
// Stores the data part's checksum at 0x4200; answers whether the stored word was equal.
int save_checksum(CardWork* work);
void card_screen_draw();
// The frame loop refuses a reset while a file is being created or written.
int save_reset_blocked();

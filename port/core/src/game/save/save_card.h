#pragma once
// The game's save file on the memory card in slot A: the card mount at start-up,
// the card work record with the file image, the checksum, and the state machines
// of the card screen that check the card, save and load, each advanced once per
// frame. Main thread only; the card service completes every call inside it.
#include <cstddef>
#include <cstdint>

#include "platform/card/card_types.h"
#include "port/core/src/gamedata/save_convert.h"

constexpr const char* kSaveFileName = "Talvor_QZ";
constexpr uint32_t kSaveHeaderSize = 0x4200;
constexpr uint32_t kSaveSectorSize = 8192;
constexpr uint32_t kSaveIconAt = 0x40;
constexpr uint32_t kSaveIconBytes = 0x41C0;
constexpr uint32_t kSaveDataAligned = 279552;                                   // 279,488 up to 512
constexpr uint32_t kSaveFileSize = kSaveDataAligned + kSaveHeaderSize + 512;    // 296,960
// The block before the save data: the mods' mission marker, then the layout record in its last 16 bytes.
constexpr uint32_t kSavePrefixBytes = 512;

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
    int32_t operation;  // 1 save, 2 load, 0 the check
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
// The save-write hook on the data part (`size` bytes of the saved SaveCtx, after the
// 512-byte block it fills): the new monsters' keys, the mods' mission marker, the
// layout record, and the slot's bytes from 279,472 cleared.
void save_prepare_write(uint8_t* data, size_t size);
// 1 when the data part a card read brought into the work record may be used: older
// versions are upgraded in place, new monsters follow their keys and the mission
// position is checked against the installed mods; 0 for a failed checksum or a
// version 3 save of another monster cap.
int save_convert_loaded(CardWork* work);
// The card screen: the current message in its window, a yes/no prompt's answers
// with a cursor box under the chosen one, the error state's answer, and a
// turning mark beside the messages that wait for A.
void card_screen_draw();
// The frame loop refuses a reset while a file is being created or written.
int save_reset_blocked();

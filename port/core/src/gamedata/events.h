#pragma once
// Cut-scene scripts: the block of event commands in main.dol (plain, or the
// extended QZEV block of the toolkit's code patch), its checks, the installed
// tables the event player reads, and events.bin with its listing. Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int32_t kEventsPlainCount = 51;
constexpr int32_t kEventsMaxCount = 255;
constexpr size_t kEventsMaxCommands = 65520;
constexpr size_t kEventsPlainTableBytes = 104;
constexpr size_t kEventsRetailCommands = 24784;
constexpr size_t kEventsRawMax = 67072;
constexpr size_t kEventsInstalledCommands = 65552;

struct EventsView {
    int32_t count;
    const uint8_t* offsets;   // count + 1 big-endian u16
    const uint8_t* ids;       // big-endian u32 per script, or null for a plain block
    const uint8_t* commands;
    size_t length;
    bool extended;
};

struct EventsStats {
    int32_t commands;
    size_t command_bytes;
    int32_t calls;
    int32_t scripts;
    bool extended;
};

void events_load_once();
void events_reload();
// Puts the disc's block back as the installed one (after mods changed it).
void events_install_disc();
// Reads and installs the block from a main.dol image (the disc's, or a test's).
void events_read_image(const uint8_t* image, size_t size);
// Reads a main.dol's block into block without installing it: the number of scripts
// (51 in the game's layout, the area's count with the code patch), or 0 with a reason.
// ids, when given, receives the game's 51 script ids.
int32_t events_read_dol(const uint8_t* image, size_t size, uint8_t* block, size_t capacity, size_t* length,
                        uint32_t* ids, char* message, size_t message_size);
int32_t events_state();
int32_t events_count();
const char* events_failure_text();
size_t events_copy_block(uint8_t* buffer, size_t size);
int events_parse_block(const uint8_t* bytes, size_t size, EventsView* view, char* message, size_t message_size);
int events_check_block(const uint8_t* bytes, size_t size, EventsStats* stats, char* message, size_t message_size);
int events_install_block(const uint8_t* bytes, size_t size);
size_t events_build_block(int32_t count, const uint16_t* offsets, const uint32_t* ids, const uint8_t* commands,
                          size_t length, bool force_extended, uint8_t* out, size_t capacity);
size_t events_dump(uint8_t* out, size_t capacity);
int32_t events_write_listing(FILE* file, const uint8_t* bytes, size_t size);

// The installed tables the event player reads.
const uint16_t* events_installed_offsets();   // 256 entries
const uint8_t* events_installed_commands();   // kEventsInstalledCommands bytes
const uint32_t* events_installed_ids();       // 258 entries
int32_t events_installed_count();
const uint32_t* events_retail_ids();          // 51 entries

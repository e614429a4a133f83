#pragma once
// Memory-card records shared by the CARD API and its two card backends: result
// codes, the 64-byte directory entry, the game's status and file records, the
// card interface, and the GCI naming rules.
//
// Threads: everything here runs on the thread that runs the game.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/byte_order.h"

namespace platform::card {

inline constexpr int32_t CARD_RESULT_OK = 0;
inline constexpr int32_t CARD_RESULT_NO_CARD = -3;
inline constexpr int32_t CARD_RESULT_NO_FILE = -4;
inline constexpr int32_t CARD_RESULT_IO_ERROR = -5;
inline constexpr int32_t CARD_RESULT_BROKEN = -6;
inline constexpr int32_t CARD_RESULT_EXISTS = -7;
inline constexpr int32_t CARD_RESULT_NO_ENTRY = -8;
// Also a host disk that is full or over its quota: the game says the card is full.
inline constexpr int32_t CARD_RESULT_NO_SPACE = -9;
// The card's folder refuses new files (read-only, or not this user's): the game
// says the game could not be saved, where an I/O error would call the card damaged.
inline constexpr int32_t CARD_RESULT_NO_PERMISSION = -10;
inline constexpr int32_t CARD_RESULT_LIMIT = -11;
inline constexpr int32_t CARD_RESULT_NAME_TOO_LONG = -12;
inline constexpr int32_t CARD_RESULT_FATAL = -128;

inline constexpr uint32_t kCardBlockSize = 8192;
inline constexpr uint32_t kCardMaxFiles = 127;
inline constexpr uint32_t kCardUserBlocks = 2043;
inline constexpr int64_t kCardCapacity = int64_t{kCardUserBlocks} * kCardBlockSize;  // 16,736,256
inline constexpr size_t kCardNameMax = 32;
inline constexpr size_t kGciHeaderSize = 64;
inline constexpr size_t kCardDirEntrySize = 64;
inline constexpr uint32_t kCardNoAddress = 0xFFFFFFFFu;

// One directory entry, host order in memory; big-endian in files.
struct CardDirEntry {
    char game_code[4];
    char maker_code[2];
    uint8_t reserved;
    uint8_t banner_format;
    char file_name[32];
    uint32_t modified_time;
    uint32_t icon_address;
    uint16_t icon_formats;
    uint16_t icon_speeds;
    uint8_t permissions;
    uint8_t copy_count;
    uint16_t first_block;
    uint16_t block_count;
    uint16_t reserved2;
    uint32_t comment_address;
};
static_assert(sizeof(CardDirEntry) == 64);

// The game's status record of one file.
struct CardStatus {
    char file_name[32];
    uint32_t length;
    uint32_t time;
    char game_code[4];
    char maker_code[2];
    uint8_t banner_format;
    uint8_t padding;
    uint32_t icon_address;
    uint16_t icon_formats;
    uint16_t icon_speeds;
    uint32_t comment_address;
    uint32_t banner_offset;
    uint32_t banner_palette_offset;
    uint32_t icon_offsets[8];
    uint32_t icon_palette_offset;
    uint32_t data_offset;
};
static_assert(sizeof(CardStatus) == 108);

// The game's file record; the API uses only the first three fields.
struct CardFileInfo {
    int32_t chan;
    int32_t file_no;
    int32_t offset;
    int32_t length;
    uint16_t block;
    uint16_t padding;
};
static_assert(sizeof(CardFileInfo) == 20);

struct CardFileHandle {
    int32_t file_no = -1;
    int32_t offset = 0;
};

struct CardProbeResult {
    int32_t result;
    int32_t memory_size_mbit;
    int32_t sector_size;
};

// The directory entry as it lies on a card and in a GCI file's header.
struct CardDirRecord {
    char game_code[4];
    char maker_code[2];
    uint8_t reserved;
    uint8_t banner_format;
    char file_name[32];
    Be32 modified_time;
    Be32 icon_address;
    Be16 icon_formats;
    Be16 icon_speeds;
    uint8_t permissions;
    uint8_t copy_count;
    Be16 first_block;
    Be16 block_count;
    Be16 reserved2;
    Be32 comment_address;
};
static_assert(sizeof(CardDirRecord) == kCardDirEntrySize);
static_assert(offsetof(CardDirRecord, file_name) == 8);
static_assert(offsetof(CardDirRecord, modified_time) == 40);
static_assert(offsetof(CardDirRecord, permissions) == 52);
static_assert(offsetof(CardDirRecord, first_block) == 54);
static_assert(offsetof(CardDirRecord, comment_address) == 60);

// Big-endian file bytes <-> host-order entry.
CardDirEntry dir_entry_from_bytes(const uint8_t* bytes);
void dir_entry_to_bytes(const CardDirEntry& entry, uint8_t* bytes);
// The entry's file name up to its first NUL within the 32 bytes.
std::string dir_entry_name(const CardDirEntry& entry);
void dir_entry_set_name(CardDirEntry& entry, std::string_view name);
bool dir_entry_in_use(const uint8_t* bytes);

// The status record the game sees, with the banner, icon and data offsets.
void status_from_entry(const CardDirEntry& entry, CardStatus& status);
// The five fields a status change may alter.
void entry_apply_status(CardDirEntry& entry, const CardStatus& status);

// Seconds since 2000-01-01 in local time.
uint32_t card_time_now();

// "MK-GAME-name.gci" with unsafe characters replaced; empty when the codes have
// the wrong length, the name is longer than 32 characters or any holds a NUL.
std::string gci_file_name(std::string_view game_code, std::string_view maker_code, std::string_view name);
bool gci_name_is_canonical(std::string_view file_name);

// The card interface that both backends implement, in the console SDK's order.
class ICard {
public:
    virtual ~ICard() = default;
    virtual void init(const char* game, const char* maker) = 0;
    virtual int32_t open_index(int32_t file_no, CardFileHandle& handle) = 0;
    virtual int32_t open_name(const char* name, CardFileHandle& handle) = 0;
    virtual int32_t create(const char* name, uint32_t size, CardFileHandle& handle) = 0;
    virtual int32_t close(CardFileHandle& handle) = 0;
    virtual int32_t delete_index(int32_t file_no) = 0;
    virtual int32_t delete_name(const char* name) = 0;
    virtual int32_t delete_info(CardFileHandle& handle) = 0;
    virtual int32_t rename(const char* old_name, const char* new_name) = 0;
    virtual int32_t write(CardFileHandle& handle, const void* data, uint64_t length) = 0;
    virtual int32_t read(CardFileHandle& handle, void* buffer, uint64_t length) = 0;
    virtual int32_t seek(CardFileHandle& handle, int32_t value, int32_t whence) = 0;
    virtual int32_t status_index(int32_t file_no, CardStatus& status) = 0;
    virtual int32_t status_info(CardFileHandle& handle, CardStatus& status) = 0;
    virtual int32_t set_status_index(int32_t file_no, const CardStatus& status) = 0;
    virtual int32_t set_status_info(CardFileHandle& handle, const CardStatus& status) = 0;
    virtual void set_game(const char* game) = 0;
    virtual const char* game() const = 0;
    virtual void set_maker(const char* maker) = 0;
    virtual const char* maker() const = 0;
    virtual void serial(uint64_t& serial) = 0;
    virtual void checksums(uint16_t& checksum, uint16_t& inverse) = 0;
    virtual int32_t free_space(int32_t& bytes, int32_t& files) = 0;
    virtual uint16_t encoding(uint16_t& encoding) = 0;
    virtual int32_t format(uint16_t slot, uint16_t size_mbit, uint16_t encoding) = 0;
    virtual int32_t commit() = 0;
    virtual bool open(const std::filesystem::path& path) = 0;
    virtual void close_card() = 0;
    virtual std::filesystem::path path() const = 0;
    virtual int32_t check() = 0;
    virtual void probe(CardProbeResult& result, const std::filesystem::path& path) = 0;
};

}  // namespace platform::card

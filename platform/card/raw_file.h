#pragma once
// A memory card kept as one raw card image: header, two directory copies and
// two block maps in blocks 0-4, file data from block 5. Directory and map
// changes are published to the copy not in force; the image on disk changes
// only through the atomic writer.
//
// Threads: the thread that runs the game only.
#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/card/card_types.h"

struct SDL_IOStream;

namespace platform::card {

using CardBlock = std::array<uint8_t, kCardBlockSize>;

class CardRawFile final : public ICard {
public:
    CardRawFile();
    ~CardRawFile() override;

    void init(const char* game, const char* maker) override;
    int32_t open_index(int32_t file_no, CardFileHandle& handle) override;
    int32_t open_name(const char* name, CardFileHandle& handle) override;
    int32_t create(const char* name, uint32_t size, CardFileHandle& handle) override;
    int32_t close(CardFileHandle& handle) override;
    int32_t delete_index(int32_t file_no) override;
    int32_t delete_name(const char* name) override;
    int32_t delete_info(CardFileHandle& handle) override;
    int32_t rename(const char* old_name, const char* new_name) override;
    int32_t write(CardFileHandle& handle, const void* data, uint64_t length) override;
    int32_t read(CardFileHandle& handle, void* buffer, uint64_t length) override;
    int32_t seek(CardFileHandle& handle, int32_t value, int32_t whence) override;
    int32_t status_index(int32_t file_no, CardStatus& status) override;
    int32_t status_info(CardFileHandle& handle, CardStatus& status) override;
    int32_t set_status_index(int32_t file_no, const CardStatus& status) override;
    int32_t set_status_info(CardFileHandle& handle, const CardStatus& status) override;
    void set_game(const char* game) override;
    const char* game() const override;
    void set_maker(const char* maker) override;
    const char* maker() const override;
    void serial(uint64_t& serial) override;
    void checksums(uint16_t& checksum, uint16_t& inverse) override;
    int32_t free_space(int32_t& bytes, int32_t& files) override;
    uint16_t encoding(uint16_t& encoding) override;
    int32_t format(uint16_t slot, uint16_t size_mbit, uint16_t encoding) override;
    int32_t commit() override;
    bool open(const std::filesystem::path& path) override;
    void close_card() override;
    std::filesystem::path path() const override;
    int32_t check() override;
    void probe(CardProbeResult& result, const std::filesystem::path& path) override;

    // The directory copy and map in force (file byte order); tests read them.
    const CardBlock& current_directory() const { return dirs_[current_dir_]; }
    const CardBlock& current_map() const { return maps_[current_map_]; }
    uint16_t blocks() const { return block_count_; }
    // An imported file's entry takes the GCI header but keeps its own blocks.
    int32_t adopt_header(int32_t file_no, const CardDirEntry& header);
    // Runs the load check: 0, or -3 without an image.
    int32_t load_check();

    // The permission bits of a handle's entry in the directory copy in force
    // (public is bit 2; copy and move are allowed while bits 3 and 4 are clear).
    // Only the copy in memory changes; nothing is published or written. A handle
    // of no entry is refused: false, and the readers answer false.
    bool set_public(const CardFileHandle& handle, bool on);
    bool is_public(const CardFileHandle& handle) const;
    bool set_copyable(const CardFileHandle& handle, bool on);
    bool is_copyable(const CardFileHandle& handle) const;
    bool set_movable(const CardFileHandle& handle, bool on);
    bool is_movable(const CardFileHandle& handle) const;
    int32_t offset(const CardFileHandle& handle) const { return handle.offset; }

private:
    CardDirEntry entry(int32_t n) const;
    bool set_permission(const CardFileHandle& handle, uint8_t bit, bool set);
    // 1 or 0 for the bit, -1 for a handle of no entry.
    int permission(const CardFileHandle& handle, uint8_t bit) const;
    int32_t find(const char* name) const;
    void publish(const CardBlock& dir, const CardBlock& map);
    bool write_system_blocks(SDL_IOStream* stream);
    bool allocate(CardBlock& map, uint16_t count, uint16_t& first) const;
    void free_chain(CardBlock& map, const CardDirEntry& entry) const;
    void repair_legacy();
    bool set_file_ref(bool may_create);

    std::filesystem::path image_path_;
    bool ref_valid_ = false;
    CardBlock header_{};
    CardBlock dirs_[2]{};
    CardBlock maps_[2]{};
    int current_dir_ = 1;
    int current_map_ = 1;
    uint16_t block_count_ = 2048;
    char game_code_[5] = {};
    char maker_code_[3] = {};
    bool dirty_ = false;
    bool metadata_ready_ = false;
};

// Plain functions over an image file for the port's tools. Each failure returns 0
// and writes one sentence naming its cause into error (error_size bytes).
using CardRawListCallback = void (*)(const char* name, void* user);
}  // namespace platform::card

int platform_card_raw_list(const char* image_path, const char* game_code, const char* maker_code,
                           platform::card::CardRawListCallback callback, void* user, char* error, size_t error_size);
// The GCI size of the file; a buffer smaller than that is left alone.
size_t platform_card_raw_export(const char* image_path, const char* game_code, const char* maker_code,
                                const char* file_name, uint8_t* buffer, size_t size, char* error, size_t error_size);
// Makes the image (a 128 Mbit card, 2,048 blocks) when it does not exist.
int platform_card_raw_import(const char* image_path, const uint8_t* gci, size_t size, int replace, char* error,
                             size_t error_size);
int platform_card_raw_delete(const char* image_path, const char* game_code, const char* maker_code,
                             const char* file_name, char* error, size_t error_size);

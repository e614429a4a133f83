#pragma once
// A memory card kept as a folder of GCI files: one file per saved file, each
// its 64-byte directory entry followed by its 8 KiB blocks. Every write goes
// through the atomic writer, so a crash mid-save leaves the old file whole.
//
// Threads: the thread that runs the game only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/card/card_types.h"
#include "platform/card/card_write_failure.h"

namespace platform::card {

// Appended to a created file's name until its first data write lands.
inline constexpr const char* kGciUnwrittenSuffix = ".unwritten";

struct GciEntry {
    CardDirEntry dir{};
    uint64_t file_size = 0;
    std::string file_name;  // UTF-8, inside the folder
    uint8_t open = 0;
    uint8_t deleted = 0;  // kept as a hole so that the other file numbers stay
    uint8_t dirty = 0;    // status changed, not yet written
    // Created and no data written yet: the file lies under its unwritten name (which no
    // card reads), so a stop before the first write leaves no save of zeros; a failed
    // write takes it back.
    uint8_t made = 0;
    uint8_t written = 0;  // data written since it was opened: a status that then fails leaves a save made
};

class CardGciFolder final : public ICard {
public:
    CardGciFolder() = default;
    ~CardGciFolder() override = default;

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

    const std::vector<GciEntry>& entries() const { return entries_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    bool live(int32_t file_no) const;
    int32_t find(const char* name) const;  // -1 when not found
    // The answer to a file that could not be written, from the write's own error
    // number: no permission for a refused folder, no space for a full disk, else an
    // I/O error. The reason is
    // reported for the player, whose game hears only the answer.
    int32_t write_failure(int error_number, bool save_kept, CardChange change = CardChange::save) const;
    // A failed write to entry n: a file made and not yet written is taken back, so a
    // save that could not be made leaves no file of zeros to be found damaged.
    int32_t write_failed(int32_t file_no, int error_number);
    // Where entry n's bytes lie now: its own name, or its unwritten name while made.
    std::filesystem::path disk_path(const GciEntry& entry) const;
    // A change of the card landed: what was told of an earlier failure is past.
    void write_done() const;
    bool read_entries(std::vector<GciEntry>& out);

    std::vector<GciEntry> entries_;
    std::filesystem::path folder_;
    int32_t status_ = CARD_RESULT_NO_CARD;
    uint16_t encoding_ = 0;
    char game_code_[5] = {};
    char maker_code_[3] = {};
};

}  // namespace platform::card

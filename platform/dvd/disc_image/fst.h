#pragma once
// The file system table (FST) of a GameCube image: 12-byte entries, then the
// names. Checked whole before use so that walks and opens need no more checks.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/nod.h"

namespace platform::dvd::disc_image {

inline constexpr uint32_t kFstEntryBytes = 12;

struct FstEntry {
    bool is_dir;
    uint32_t name_offset;
    uint32_t offset_or_parent;   // file: disc offset of its data; directory: parent index
    uint32_t size_or_next;       // file: size; directory: index one past its subtree
};

class FileTable {
public:
    // Takes the raw table and checks it against the image: every entry in range,
    // names inside the name table, directories properly nested, file data inside
    // `image_bound`.
    bool parse(std::vector<uint8_t> bytes, uint64_t image_bound, std::string& error);

    uint32_t count() const { return uint32_t(entries_.size()); }
    const FstEntry& entry(uint32_t index) const { return entries_[index]; }
    const char* name(uint32_t index) const;
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Calls back for every entry after the root; indices only move forward.
    void walk(NodFstCallback callback, void* user) const;

private:
    std::vector<uint8_t> bytes_;
    std::vector<FstEntry> entries_;
    uint64_t names_offset_ = 0;
};

}  // namespace platform::dvd::disc_image

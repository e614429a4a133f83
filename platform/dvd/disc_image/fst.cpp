// File-table checks and the walk. Called under the owning partition's use; no
// shared state.
#include "platform/dvd/disc_image/fst.h"

#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

// Every entry is checked before it is stored, and later entries rely on the earlier ones. After a
// false return the entries may be partly filled, so the table must not be used.
bool FileTable::parse(std::vector<uint8_t> bytes, uint64_t image_bound, std::string& error) {
    bytes_ = std::move(bytes);
    entries_.clear();
    const uint64_t table_bytes = bytes_.size();
    if (table_bytes < kFstEntryBytes) {
        error = text_printf("The disc's file table is too small (%s).", byte_count(table_bytes).c_str());
        return false;
    }
    const uint32_t root_word = load_be32(bytes_.data());
    // Held in 64 bits so that the product below cannot wrap: 0x15555556 entries times 12 would
    // come out as 8 in 32 bits and pass.
    const uint64_t count = load_be32(bytes_.data() + 8);
    if ((root_word >> 24) != 1) {
        error = "The disc's file table is damaged: its first entry is not the root directory.";
        return false;
    }
    if (count < 1 || count * kFstEntryBytes > table_bytes) {
        error = text_printf("The disc's file table is damaged: it claims %llu entries, but holds room for %llu.",
                            (unsigned long long)count, (unsigned long long)(table_bytes / kFstEntryBytes));
        return false;
    }
    // The names start right after the last entry: 3 entries put them at byte 36.
    names_offset_ = count * kFstEntryBytes;
    const uint64_t names_bytes = table_bytes - names_offset_;
    const uint8_t* names = bytes_.data() + names_offset_;

    // The count was just bounded by the table's real size, so a damaged count cannot cause a huge
    // allocation.
    entries_.resize(count);
    entries_[0] = {true, 0, 0, uint32_t(count)};
    // Ends of the directories enclosing the current entry, innermost last.
    std::vector<uint32_t> open_ends{uint32_t(count)};
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* raw = bytes_.data() + uint64_t(i) * kFstEntryBytes;
        const uint32_t word = load_be32(raw);
        const uint32_t type = word >> 24;
        FstEntry e{type == 1, word & 0x00FFFFFF, load_be32(raw + 4), load_be32(raw + 8)};
        if (type > 1) {
            error = text_printf("The disc's file table is damaged: entry %u has the unknown type %u.", i, type);
            return false;
        }
        // The name needs its terminating zero inside the table as well, because name() hands it
        // out as a C string. Testing the offset first keeps the search length from wrapping. This
        // precedes the checks below, whose messages print the name.
        if (e.name_offset >= names_bytes ||
            !std::memchr(names + e.name_offset, 0, size_t(names_bytes - e.name_offset))) {
            error = text_printf("The disc's file table is damaged: the name of entry %u lies outside its name table.",
                                i);
            return false;
        }
        while (open_ends.back() <= i) open_ends.pop_back();
        if (e.is_dir) {
            const uint32_t parent = e.offset_or_parent;
            // A parent must be an earlier directory; testing parent >= i first means the entry
            // looked up is already filled. The end must lie after this entry and within the
            // innermost open directory: inside one that ends at 6, a directory ending at 8 is
            // refused.
            if (parent >= i || !entries_[parent].is_dir || e.size_or_next <= i || e.size_or_next > open_ends.back()) {
                error = text_printf("The disc's file table is damaged: directory entry %u (\"%s\") points outside "
                                    "its parent.",
                                    i, reinterpret_cast<const char*>(names + e.name_offset));
                return false;
            }
            // An empty directory ends at i + 1 and is dropped again on the next pass. The root's
            // end is the entry count, above every i, so the stack never runs empty.
            open_ends.push_back(e.size_or_next);
        } else if (e.size_or_next != 0 && uint64_t(e.offset_or_parent) + e.size_or_next > image_bound) {
            // An empty file's offset means nothing (writers leave any value there), so
            // a trimmed image does not lose it.
            error = text_printf("The disc's file table is damaged: file entry %u (\"%s\") lies past the end of the "
                                "image (%s at byte %u).",
                                i, reinterpret_cast<const char*>(names + e.name_offset),
                                byte_count(e.size_or_next).c_str(), e.offset_or_parent);
            return false;
        }
        entries_[i] = e;
    }
    return true;
}

const char* FileTable::name(uint32_t index) const {
    // parse does not check the root's name offset, so it is not followed.
    if (index == 0) return "";
    return reinterpret_cast<const char*>(bytes_.data() + names_offset_ + entries_[index].name_offset);
}

// The callback picks the next index: its own index plus one goes on to the following entry, while
// returning a directory's size_or_next skips its whole subtree. Any value from count() up ends the
// walk.
void FileTable::walk(NodFstCallback callback, void* user) const {
    uint32_t i = 1;
    while (i < count()) {
        const FstEntry& e = entries_[i];
        const uint32_t next = callback(i, e.is_dir ? 1 : 0, name(i), e.size_or_next, user);
        if (next <= i) break;   // only forward, so no callback can make the walk loop
        i = next;
    }
}

}  // namespace platform::dvd::disc_image

/*
 * Opens a big-endian archive in place and answers lookups from the caller's bytes, which must
 * outlive the view because only the relocation list is copied. archive_view_open has to succeed
 * before the lookups: the symbol search relies on the counts it checked, and the pointer test
 * needs the list it sorted.
 */
#include "port/core/src/gamedata/archive_view.h"

#include <algorithm>
#include <cstring>

bool ArchiveView::relocated(uint32_t offset) const { return std::binary_search(relocs.begin(), relocs.end(), offset); }

ArchiveViewStatus archive_view_open(ArchiveView& view, const uint8_t* bytes, size_t size) {
    view = ArchiveView{};
    if (bytes == nullptr || size < 32) return ArchiveViewStatus::kTooSmall;
    const uint32_t file_size = platform::load_be32(bytes);
    const uint32_t data_size = platform::load_be32(bytes + 4);
    const uint32_t relocs = platform::load_be32(bytes + 8);
    const uint32_t publics = platform::load_be32(bytes + 12);
    const uint32_t externs = platform::load_be32(bytes + 16);
    view.file_size = file_size;
    view.data_size = data_size;
    view.reloc_count = relocs;
    view.public_count = publics;
    view.extern_count = externs;
    // Summed in 64 bits, so large 32-bit counts cannot wrap to a small total. With 256 data bytes,
    // 10 relocations and 3 symbols the tables end at 32 + 256 + 40 + 24 = 352.
    const uint64_t tables = 32 + uint64_t{data_size} + 4 * uint64_t{relocs} + 8 * (uint64_t{publics} + externs);
    if (file_size < 32 || file_size > size || data_size > file_size || relocs > file_size / 4 || publics > 4096 ||
        externs > 4096 || tables > file_size)
        return ArchiveViewStatus::kBadHeader;
    view.file = bytes;
    view.data = bytes + 32;
    view.header_word_14 = platform::load_be32(bytes + 0x14);
    view.relocs.resize(relocs);
    const uint8_t* table = view.data + data_size;
    for (uint32_t i = 0; i < relocs; ++i) view.relocs[i] = platform::load_be32(table + 4 * i);
    std::sort(view.relocs.begin(), view.relocs.end());
    return ArchiveViewStatus::kOk;
}

int64_t archive_view_public(const ArchiveView& view, const char* name) {
    const size_t room = std::strlen(name) + 1;
    const uint64_t symbols = 32 + uint64_t{view.data_size} + 4 * uint64_t{view.reloc_count};
    const uint64_t strings = symbols + 8 * (uint64_t{view.public_count} + view.extern_count);
    int64_t found = -1;
    for (uint32_t i = 0; i < view.public_count; ++i) {
        const uint8_t* symbol = view.file + symbols + 8 * i;
        const uint32_t offset = platform::load_be32(symbol);
        const uint64_t at = strings + platform::load_be32(symbol + 4);
        // The bound and the compare include the terminating zero, so only whole names match: "ab"
        // does not find "abc".
        if (offset >= view.data_size || at + room > view.file_size) continue;
        if (std::memcmp(view.file + at, name, room) == 0) found = offset;
    }
    return found;
}

/*
 * Reads disc files for the mods through the DVD layer and tells the disc's own entries from those
 * an overlay adds. Each reader opens a handle, checks the size, reads synchronously and closes the
 * handle on the way out; failures show as 0, empty or false.
 */
#include "port/src/mods/disc_read_at.h"

#include <algorithm>
#include <climits>

#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"

size_t disc_file_read_at(const char* path, uint64_t offset, void* buffer, size_t length) {
    DvdFileHandle handle{};
    if (path == nullptr || !DVDOpenPath(path, &handle)) return 0;
    size_t got = 0;
    const uint64_t file_length = handle.file_length > 0 ? static_cast<uint64_t>(handle.file_length) : 0;
    // The DVD call takes signed 32-bit offsets, so a larger one reads nothing.
    if (offset < file_length && offset <= INT32_MAX) {
        // Cuts the request at the end of the file: offset 90 in a file of 100 bytes with length 64
        // reads 10.
        const uint64_t n = std::min<uint64_t>({length, file_length - offset, INT32_MAX});
        const int32_t read = DVDReadSync(&handle, buffer, static_cast<int32_t>(n), static_cast<int32_t>(offset));
        got = read > 0 ? static_cast<size_t>(read) : 0;
    }
    DVDCloseFile(&handle);
    return got;
}

std::vector<uint8_t> disc_file_read_whole(const char* path, size_t most) {
    DvdFileHandle handle{};
    if (path == nullptr || !DVDOpenPath(path, &handle)) return {};
    std::vector<uint8_t> bytes;
    // The size is checked before the buffer is made, so an oversized file costs no memory.
    if (handle.file_length >= 1 && static_cast<uint64_t>(handle.file_length) <= most) {
        bytes.resize(static_cast<size_t>(handle.file_length));
        // A short read empties the result, so callers never get part of a file.
        if (DVDReadSync(&handle, bytes.data(), static_cast<int32_t>(bytes.size()), 0) !=
            static_cast<int32_t>(bytes.size()))
            bytes.clear();
    }
    DVDCloseFile(&handle);
    return bytes;
}

bool disc_has_file(const char* path) {
    // Overlay files that the disc does not have are numbered after the disc's own entries.
    const int32_t entry = path != nullptr ? DVDPathToEntry(path) : -1;
    if (entry < 0 || entry >= dvd_disc_entry_count()) return false;
    DvdFileHandle handle{};
    if (!DVDOpenEntry(entry, &handle)) return false;
    DVDCloseFile(&handle);
    return true;
}

bool disc_has_entry(const char* path) {
    const int32_t entry = path != nullptr ? DVDPathToEntry(path) : -1;
    // Entries from the disc's count upwards belong to the overlay.
    return entry >= 0 && entry < dvd_disc_entry_count();
}

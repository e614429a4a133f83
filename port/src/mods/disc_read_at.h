#pragma once
// Byte ranges of disc files for the mods (terrain, props assets), read through
// the DVD layer so that they are the bytes the game would read. Any thread that
// may use the DVD layer's synchronous reads.
#include <cstddef>
#include <cstdint>
#include <vector>

// At most `length` bytes from `offset`; 0 past the end or when the read fails.
size_t disc_file_read_at(const char* path, uint64_t offset, void* buffer, size_t length);
// The whole file when its size is 1 to `most` bytes, else empty.
std::vector<uint8_t> disc_file_read_whole(const char* path, size_t most);
// Whether the disc itself has a file at `path`: a file that only a mod's overlay adds is not the disc's.
bool disc_has_file(const char* path);
// The same without opening the file: a mod's file that stands in for the disc's own is
// not opened (and its open errors are not met) to say whether the disc has one.
bool disc_has_entry(const char* path);

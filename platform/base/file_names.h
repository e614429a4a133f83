#pragma once
// Tests on file names, kept apart from the file I/O so that small libraries
// (the data readers, the fuzzers) can use them without SDL.

namespace platform::io {

// 1 when the name ends in extension (".wav"), whatever the case of its letters.
int path_has_extension(const char* path, const char* extension);

}  // namespace platform::io

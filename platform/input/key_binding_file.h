#pragma once
// keyboard_bindings.dat: the key mappings of the four ports in the user folder.
// The file comes from outside: it is checked before use, and a bad file leaves
// the mappings as they were (whole) or resets only the corrupt part. Main thread only.
#include <filesystem>

#include "platform/input/pad_mapping.h"

namespace platform::pad {

inline constexpr const char* kKeyBindingFileName = "keyboard_bindings.dat";
inline constexpr uint32_t kKeyBindingMagic = 0x444E424B;  // "KBND" as little-endian bytes
inline constexpr int32_t kKeyBindingVersion = 3;
inline constexpr uint64_t kKeyBindingDataOffset = 32;
inline constexpr size_t kKeyBindingPortRecordBytes = 177;
inline constexpr size_t kKeyBindingFileBytes = kKeyBindingDataOffset + 4 * kKeyBindingPortRecordBytes;

// Reads the file of `user_folder` into `mappings`. A missing file changes nothing
// silently; a bad header or a truncated record changes nothing and logs why.
// True when the file's records were applied.
bool read_keyboard_bindings(const std::filesystem::path& user_folder, PadKeyMapping mappings[kPadPortCount]);

// Writes the four mappings whole through the atomic writer; on failure the old
// file stays as it was and a warning says why.
bool save_keyboard_bindings(const std::filesystem::path& user_folder,
                            const PadKeyMapping mappings[kPadPortCount]);

}  // namespace platform::pad

#pragma once
// The game's save converted once, before the card is mounted, from an earlier save
// format to the current one: the old file is copied byte for byte into "_backup"
// and the save is replaced only by a completely written new file, so it is either
// the old file or the whole new one. Main thread only.
#include <cstdint>

inline constexpr const char* kCardBackupFolder = "_backup";

// 1 converted, 0 nothing to do, -1 the save needed converting and was left as it
// was. The result text (when given) receives the backup file's path.
int32_t card_convert_save(const char* folder, int32_t notice, char* result, int32_t result_size);

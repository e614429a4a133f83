#pragma once
// Member offsets of a scene archive read off the archive itself. A scene archive
// is a run of SBL archives, each starting on a 32-byte boundary, whose first
// big-endian word is the member's own size; member i is [t[i], t[i + 1]). An
// empty member (a placement without scenery) is one 32-byte unit whose size word
// is 0; its range is empty, the unit trailing the member before it (units before
// the first member belong to none).
// Main thread only.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kSceneMemberAlign = 32;
constexpr uint32_t kEmptyMemberWord = 0;

// Reads the big-endian word at offset into word; false when it cannot be read.
using SceneSizeWordReader = bool (*)(void* context, uint32_t offset, uint32_t* word);

// Walks count members of a file of file_size bytes and writes count + 1 offsets
// (all 0 for an empty file). 1 on success; 0 with a sentence when the file holds fewer members, a member is
// not an archive or runs past the file.
int32_t scene_archive_walk(uint64_t file_size, SceneSizeWordReader read, void* context, int32_t count,
                           uint32_t* offsets, char* message, size_t message_size);
// The same over bytes in memory.
int32_t scene_archive_offsets(const uint8_t* data, size_t size, int32_t count, uint32_t* offsets, char* message,
                              size_t message_size);
// The same over a file of the open disc: 1 laid out, 0 with a sentence, -1 when
// the disc has no such file.
int32_t scene_archive_read_offsets(const char* path, int32_t count, uint32_t* offsets, char* message,
                                   size_t message_size);
// Lays out the game's scenery and event-scene tables from the open disc's
// archives; a file missing from the disc leaves its table empty, a damaged one
// too, with a "[model]" line.
void scene_tables_read_disc();

/*
 * Turns the size words inside each scene archive into the offset tables the game indexes its
 * members by. One walk does the layout and gets its words through a reader callback, so bytes in
 * memory and a file on disc follow the same rules. The disc loader runs it once per archive and
 * copies a layout into the game's table only when the walk succeeds, so one bad file does not stop
 * the others.
 */
#include "port/core/src/gamedata/scene_archive.h"
#include "port/core/src/gamedata/scenery_refs.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/scene_offsets.h"

namespace {

constexpr uint32_t kArchiveHeaderBytes = 32;

struct MemoryFile {
    const uint8_t* data;
    size_t size;
};

bool read_memory_word(void* context, uint32_t offset, uint32_t* word) {
    const auto* file = static_cast<const MemoryFile*>(context);
    // Widened to 64 bits so that an offset near the 32-bit limit cannot wrap and pass the test.
    if (uint64_t{offset} + 4 > file->size) return false;
    *word = platform::load_be32(file->data + offset);
    return true;
}

bool read_disc_word(void* context, uint32_t offset, uint32_t* word) {
    // Reads go in whole 32-byte units; every member starts on one.
    alignas(32) uint8_t unit[kSceneMemberAlign];
    auto* file = static_cast<DvdFileHandle*>(context);
    // A negative error result and a short read both fail here.
    if (DVDReadSync(file, unit, sizeof unit, static_cast<int32_t>(offset)) < 4) return false;
    *word = platform::load_be32(unit);
    return true;
}

// The walk writes offsets as it goes, even when it later fails, so it fills a local buffer first
// and the table keeps its old contents on failure. count must not exceed kEventSceneModels, the
// buffer's limit. A missing file (-1) is passed over silently.
void read_table(const char* path, int32_t count, uint32_t* table) {
    char message[160];
    uint32_t offsets[kEventSceneModels + 1];
    const int32_t result = scene_archive_read_offsets(path, count, offsets, message, sizeof message);
    if (result == 1) {
        std::copy_n(offsets, count + 1, table);
    } else if (result == 0) {
        std::printf("[model] %s: %s\n", path, message);
    }
}

}  // namespace

int32_t scene_archive_walk(uint64_t file_size, SceneSizeWordReader read, void* context, int32_t count,
                           uint32_t* offsets, char* message, size_t message_size) {
    // Offsets are 32-bit words: nothing past 4 GiB can be addressed.
    file_size = std::min<uint64_t>(file_size, UINT32_MAX);
    // An empty file stands for a place without scenery (the disc's unused stages): every member is empty.
    if (file_size == 0) {
        std::fill_n(offsets, count + 1, 0u);
        return 1;
    }
    uint64_t at = 0;
    int32_t empty_from = count;  // the first of the empty members just walked over
    for (int32_t i = 0; i < count; ++i) {
        offsets[i] = static_cast<uint32_t>(at);
        uint32_t size = 0;
        if (at + kArchiveHeaderBytes > file_size || !read(context, static_cast<uint32_t>(at), &size)) {
            std::snprintf(message, message_size, "the archive holds %d members of the %d the game addresses", i,
                          count);
            return 0;
        }
        if (size == kEmptyMemberWord) {
            // Its zero unit trails the member before it, so the empty member's range is empty.
            empty_from = std::min(empty_from, i);
            at += kSceneMemberAlign;
            continue;
        }
        // Empty members take the start of the next real one. With size words 0x50, 0, 0x40 the
        // offsets come out as 0, 0x80, 0x80, 0xC0: member 1 is empty and its unit at 0x60 falls in
        // member 0's range.
        for (; empty_from < i; ++empty_from) offsets[empty_from] = static_cast<uint32_t>(at);
        empty_from = count;
        if (size < kArchiveHeaderBytes) {
            std::snprintf(message, message_size,
                          "member %d at 0x%llX is not an SBL archive (its size word is 0x%X, below the 0x20-byte header)",
                          i, static_cast<unsigned long long>(at), size);
            return 0;
        }
        if (at + size > file_size) {
            std::snprintf(message, message_size, "member %d: archive says %u bytes but only %zu were read", i, size,
                          static_cast<size_t>(file_size - at));
            return 0;
        }
        // Rounds up to the next unit: a 0x50-byte member at 0 ends at 0x60. The last member may
        // lack its padding, so the result is capped at the file's end.
        const uint64_t end = (at + size + kSceneMemberAlign - 1) / kSceneMemberAlign * kSceneMemberAlign;
        at = std::min(end, file_size);
    }
    // Closes trailing empty members and the end offset together; without any, empty_from equals
    // count and only the end is written.
    for (; empty_from <= count; ++empty_from) offsets[empty_from] = static_cast<uint32_t>(at);
    return 1;
}

int32_t scene_archive_offsets(const uint8_t* data, size_t size, int32_t count, uint32_t* offsets, char* message,
                              size_t message_size) {
    // Null data counts as an empty file, so it succeeds with all offsets 0.
    MemoryFile file{data, data != nullptr ? size : 0};
    return scene_archive_walk(file.size, read_memory_word, &file, count, offsets, message, message_size);
}

int32_t scene_archive_read_offsets(const char* path, int32_t count, uint32_t* offsets, char* message,
                                   size_t message_size) {
    DvdFileHandle file{};
    // message is left unwritten on this path.
    if (DVDOpenPath(path, &file) == 0) return -1;
    const int32_t result = scene_archive_walk(file.file_length, read_disc_word, &file, count, offsets, message,
                                              message_size);
    DVDCloseFile(&file);
    return result;
}

void scene_tables_read_disc() {
    char path[32];
    for (int32_t stage = 0; stage < kStageTables; ++stage) {
        std::snprintf(path, sizeof path, "Model/LOCAL%02d.MRG", stage);
        read_table(path, kSceneryPieces, g_stage_scene_offsets[stage]);
    }
    for (int32_t arena = 0; arena < kRetailArenaTables; ++arena) {
        std::snprintf(path, sizeof path, "Model/BATTLE%02d.MRG", arena);
        read_table(path, kSceneryPieces, g_arena_scene_offsets[arena]);
    }
    read_table("Model/SCENE.MRG", kEventSceneModels, evt_scene_mrg_offsets);
    scene_retail_offsets_keep();
}

// A model archive from outside with texture references: its images are
// numbered and checked, its table read, and its references resolved and
// filled against a disc whose Model/LOCAL00.MRG piece 0 is the same archive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "port/core/src/gamedata/texture_refs.h"

namespace {
std::vector<uint8_t> g_disc_file;
}  // namespace

// The disc holds one file, the input, and the size rule is the archive's own.
int32_t DVDOpenPath(const char* path, DvdFileHandle* handle) {
    if (std::strcmp(path, "Model/LOCAL00.MRG") != 0) return 0;
    std::memset(handle, 0, sizeof *handle);
    handle->file_length = static_cast<uint32_t>(g_disc_file.size());
    return 1;
}
int32_t DVDReadSync(DvdFileHandle*, void* buffer, int32_t length, int32_t offset) {
    if (offset < 0 || length < 0 || size_t(offset) + size_t(length) > g_disc_file.size()) return -1;
    std::memcpy(buffer, g_disc_file.data() + offset, size_t(length));
    return length;
}
int32_t DVDCloseFile(DvdFileHandle*) { return 1; }
uint32_t GXComputeTexDataSize(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap, uint8_t levels) {
    return gx_tex_buffer_size(width, height, format, mipmap, levels);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fill's log lines go nowhere.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    g_disc_file.assign(data, data + size);
    g_stage_scene_offsets[0][0] = 0;
    for (int i = 1; i < kSceneOffsetCount; ++i) g_stage_scene_offsets[0][i] = static_cast<uint32_t>(size);
    scenery_cache_clear();
    std::vector<uint8_t> file(data, data + size);
    char message[400];
    const int32_t images = texarc_image_count(file.data(), file.size());
    TexImageInfo info{};
    for (uint32_t i = 0; i < 3 && int32_t(i) <= images; ++i)
        texarc_image_info(file.data(), file.size(), i, &info, message, sizeof message);
    uint32_t count = 0;
    texref_check(file.data(), file.size(), &count, message, sizeof message);
    texref_fill(file.data(), file.size(), "fuzz", message, sizeof message);
    scenery_cache_clear();
    return 0;
}

// Texture dumps: the pixels of a GX texture that no replacement answers,
// written as an RGBA8 DDS named by the texture's key into the dump folder, so
// that the file can serve as the texture's replacement.
//
// Threads: the FIFO processor thread, under the registry mutex (the missing-key
// report); the write blocks that thread for the file's duration.
#include "platform/os/file_io.h"
#include "platform/base/start_config.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/palette.h"
#include "platform/texture/replacement_key.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {


// A name made from a key is digits, hex and underscores; anything that could
// name another folder is refused rather than written.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::filesystem::path texture_dump_folder() {
    const char* cache = platform::config().cachePath;
    if (cache == nullptr || cache[0] == '\0') return {};
    return platform::io::utf8_to_path(cache) / "texture_dumps";
}

void texture_dump_write(const TextureKey& key, const platform::gx::TextureMapRecord& record) {
    const uint32_t width = record_width(record);
    const uint32_t height = record_height(record);
    const uint32_t format = record_format(record);
    if (record.address < kLowestDataAddress || width == 0 || height == 0) return;
    const ByteSpan texels{reinterpret_cast<const uint8_t*>(record.address), texture_level_size(width, height, format)};
    if (texels.length == 0) return;

    ConvertedTexture converted;
    if (format == kTfC4 || format == kTfC8 || format == kTfC14X2) {
        uint32_t tlut_format = 0;
        const std::optional<PaletteView> palette = loaded_palette(record.tlut_name, &tlut_format);
        if (!palette) return;
        converted = convert_palette_texture(format, width, height, 1, texels, tlut_format, palette->entry_count,
                                            ByteSpan{palette->data, uint64_t{palette->entry_count} * 2});
    } else {
        converted = convert_texture(format, width, height, 1, texels);
    }
    const uint64_t expected = uint64_t{width} * height * 4;
    if (converted.format != WGPUTextureFormat_RGBA8Unorm || converted.data.length != expected || expected == 0) {
        return;
    }
    const std::filesystem::path folder = texture_dump_folder();
    const std::string name = replacement_file_name(key);
    if (folder.empty() || !plain_file_name(name)) return;
    write_dds_rgba8(folder / name, width, height, ByteSpan{converted.data.data, converted.data.length});
}

}  // namespace platform::texture

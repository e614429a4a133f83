// Decoding replacement images: a request's file or virtual read through the DDS
// or PNG reader, refused when the device cannot sample it or its size does not
// fit the format's blocks, with a mip chain assembled from separate level
// images when the base has none; and the small previews of DDS replacements.
//
// Threads: no state of its own; runs on the loading workers and, for the
// synchronous path, on the thread that resolves draws. A virtual registration's
// callback is serialised by its VirtualReadState.
#include <cstring>

#include "platform/os/file_io.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

bool device_has(bool (*feature)()) { return feature != nullptr && feature(); }

// The base image and its separate levels as one chain, or none when the sizes
// do not add up.
std::optional<ConvertedTexture> assemble_chain(ConvertedTexture base, std::vector<ConvertedTexture>& levels) {
    if (levels.empty()) return base;
    const uint32_t mip_count = 1 + uint32_t(levels.size());
    const uint64_t total = image_data_size(base.format, base.width, base.height, mip_count);
    if (total == 0) return std::nullopt;
    ByteBuffer chain = zeroed_buffer(total);
    uint64_t offset = 0;
    auto append = [&](const ByteBuffer& data) {
        if (data.length > total - offset) return false;
        if (data.length != 0) std::memcpy(chain.data + offset, data.data, data.length);
        offset += data.length;
        return true;
    };
    if (!append(base.data)) return std::nullopt;
    for (const ConvertedTexture& level : levels) {
        if (!append(level.data)) return std::nullopt;
    }
    if (offset != total) return std::nullopt;
    ConvertedTexture result;
    result.format = base.format;
    result.width = base.width;
    result.height = base.height;
    result.mip_count = mip_count;
    result.data = std::move(chain);
    result.has_arbitrary_mips = false;
    return result;
}

// One separate level: checked against the base and cut to its first level.
// False ends the search (after the level's message).
bool accept_level(const ConvertedTexture& base, std::optional<ConvertedTexture> image, uint32_t level,
                  const std::string& level_name, std::vector<ConvertedTexture>& levels) {
    const uint32_t expected_width = std::max(1u, level < 32 ? base.width >> level : 0);
    const uint32_t expected_height = std::max(1u, level < 32 ? base.height >> level : 0);
    if (!image) {
        kReplacementLog.warn("texture_replacement: could not load mip {}", level_name);
        return false;
    }
    if (image->format != base.format || image->width != expected_width || image->height != expected_height) {
        kReplacementLog.warn("texture_replacement: expected {}x{} for mip {}, got {}x{}", expected_width,
                             expected_height, level_name, image->width, image->height);
        return false;
    }
    if (!slice_first_mip(*image)) {
        kReplacementLog.warn("texture_replacement: could not slice first mip {}", level_name);
        return false;
    }
    levels.push_back(std::move(*image));
    return true;
}

// The base read, checked; logs under `name` and gives none when unusable.
std::optional<ConvertedTexture> check_base(std::optional<ConvertedTexture> base, const std::string& name) {
    if (!base) {
        kReplacementLog.warn("texture_replacement: failed to load texture {}", name);
        return std::nullopt;
    }
    if (!format_usable(base->format)) {
        kReplacementLog.warn("texture_replacement: failed to load texture {} due to unsupported format: {}", name,
                             base->format);
        return std::nullopt;
    }
    if (!check_block_alignment(base->format, base->width, base->height, name)) return std::nullopt;
    return base;
}

}  // namespace

bool format_usable(uint32_t format) {
    const ReplacementTextureServices& services = replacement_texture_services();
    if (is_bc_format(format)) return device_has(services.has_bc);
    if (is_astc_format(format)) return device_has(services.has_astc);
    return true;
}

bool check_block_alignment(uint32_t format, uint32_t width, uint32_t height, std::string_view name) {
    if (image_size_valid(format, width, height)) return true;
    const BlockInfo block = image_block_info(format);
    kReplacementLog.warn(
        "texture_replacement: failed to load texture {} because {}x{} is not aligned to {}x{} texel blocks for "
        "format {}",
        name, width, height, block.bytes == 0 ? 1 : block.width, block.bytes == 0 ? 1 : block.height, format);
    return false;
}

bool slice_first_mip(ConvertedTexture& image) {
    if (image.mip_count <= 1) return true;
    const uint64_t size = image_data_size(image.format, image.width, image.height, 1);
    if (size == 0 || image.data.length < size) return false;
    ByteBuffer first = zeroed_buffer(size);
    std::memcpy(first.data, image.data.data, size);
    image.data = std::move(first);
    image.mip_count = 1;
    return true;
}

std::string virtual_mip_name(std::string_view name, uint32_t level) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    const bool has_extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    const std::string_view extension = has_extension ? name.substr(dot) : std::string_view{};
    return fmt::format("{}_mip{}{}", stem, level, extension);
}

bool virtual_read(const std::shared_ptr<VirtualReadState>& state, const VirtualReadCallback& callback,
                  const std::string& name, std::vector<uint8_t>& out) {
    if (!state || callback.function == nullptr) return false;
    {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->busy == 0 || state->closed; });
        if (state->closed) return false;
        state->busy = 1;
    }
    bool ok = false;
    try {
        ok = callback.function(callback.user, name.c_str(), &out);
    } catch (...) {
        kReplacementLog.warn("texture_replacement: virtual read callback threw for {}", name);
        ok = false;
    }
    bool closed = false;
    {
        std::lock_guard lock(state->mutex);
        state->busy = 0;
        closed = state->closed;
    }
    state->wake.notify_all();
    return ok && !closed;
}

std::optional<ConvertedTexture> read_image_file(const std::filesystem::path& path) {
    if (equals_ignore_case(path.extension().string(), ".png")) return read_png_file(path);
    return read_dds_file(path);
}

std::optional<ConvertedTexture> read_image_bytes(std::string_view name, ByteSpan bytes) {
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && equals_ignore_case(name.substr(dot), ".png")) return read_png_memory(bytes);
    return read_dds_memory(bytes);
}

std::optional<LimitedImage> decode_preview(const ReplacementRequest& request) {
    if (!is_dds_request(request)) return std::nullopt;
    std::optional<LimitedImage> preview;
    if (request.source == ReplacementSource::File) {
        preview = read_dds_file_limited(request.path, kPreviewLimit);
    } else if (request.source == ReplacementSource::Virtual) {
        std::vector<uint8_t> bytes;
        if (!virtual_read(request.read_state, request.read_callback, request.virtual_name, bytes)) return std::nullopt;
        preview = read_dds_memory_limited(ByteSpan{bytes.data(), bytes.size()}, kPreviewLimit);
    }
    // A single level may have its chain in separate mip files, which only the
    // full load reads: such a preview stands in but is not the whole image.
    if (preview && preview->image.mip_count == 1 && full_mip_chain_length(preview->image.width, preview->image.height) > 1) {
        preview->complete = false;
    }
    return preview;
}

std::optional<ConvertedTexture> decode_file(const ReplacementRequest& request) {
    const std::string name = platform::io::path_to_utf8(request.path);
    std::optional<ConvertedTexture> base = check_base(read_image_file(request.path), name);
    if (!base || base->mip_count >= 2) return base;

    // Levels beyond the full chain could not be uploaded; the search stops there.
    const uint32_t max_levels = full_mip_chain_length(base->width, base->height);
    std::vector<ConvertedTexture> levels;
    const std::filesystem::path folder = request.path.parent_path();
    const std::string stem = request.path.stem().string();
    const std::string extension = request.path.extension().string();
    for (uint32_t n = 1; n < max_levels; ++n) {
        const std::filesystem::path level_path = folder / fmt::format("{}_mip{}{}", stem, n, extension);
        std::error_code error;
        if (!std::filesystem::is_regular_file(level_path, error)) break;
        if (!accept_level(*base, read_image_file(level_path), n, platform::io::path_to_utf8(level_path), levels)) {
            break;
        }
    }
    return assemble_chain(std::move(*base), levels);
}

std::optional<ConvertedTexture> decode_virtual(const ReplacementRequest& request) {
    const std::string& name = request.virtual_name;
    std::vector<uint8_t> bytes;
    std::optional<ConvertedTexture> base;
    if (virtual_read(request.read_state, request.read_callback, name, bytes)) {
        base = read_image_bytes(name, ByteSpan{bytes.data(), bytes.size()});
    }
    base = check_base(std::move(base), name);
    if (!base || base->mip_count >= 2) return base;

    const uint32_t max_levels = full_mip_chain_length(base->width, base->height);
    std::vector<ConvertedTexture> levels;
    for (uint32_t n = 1; n < max_levels; ++n) {
        const std::string level_name = virtual_mip_name(name, n);
        bytes.clear();
        if (!virtual_read(request.read_state, request.read_callback, level_name, bytes)) break;
        if (!accept_level(*base, read_image_bytes(level_name, ByteSpan{bytes.data(), bytes.size()}), n, level_name,
                          levels)) {
            break;
        }
    }
    return assemble_chain(std::move(*base), levels);
}

}  // namespace platform::texture

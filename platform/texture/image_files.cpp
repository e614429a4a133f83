// DDS and PNG reading and the DDS dump writer. See image_files.h.
#include "platform/texture/image_files.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/gpu/webgpu.h"

namespace platform::texture {

namespace {

// Reads DDS and PNG images into ConvertedTexture and writes RGBA8 pixels as a single-level DDS.
// For DDS, dds_parse checks the header and yields format, size and level count, image_data_size
// works out the bytes, and range_within checks them against the input before anything is copied.
// The limited readers add dds_select_levels, which drops the levels larger than a given side. PNG
// goes through libpng, whose errors jump back into png_decode_rows, and comes out as 8-bit RGBA
// with one level. Rejected input gives an empty optional, and the PNG path also logs why.
const platform::LogModule kPngLog{"platform::gfx::png"};

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDdsHeaderBytes = 128;   // magic and the 124-byte header
// The 128 bytes above plus the 20-byte extension that follows them when the four-character code is
// DX10.
constexpr uint32_t kDdsDx10HeaderBytes = 148;
constexpr uint32_t kDdsFlagMipCount = 0x20000;
constexpr uint32_t kDdsPixelFourCC = 0x4;
constexpr uint32_t kDdsPixelRgb = 0x40;
constexpr uint32_t kDdsPixelAlphaPixels = 0x1;
constexpr uint32_t kDdsCapsComplex = 0x8;
constexpr uint32_t kDdsCapsTexture = 0x1000;
constexpr uint32_t kDdsCapsMipMap = 0x400000;
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;
constexpr uint32_t kDxgiDimensionTexture2D = 3;

// Puts the first character in the lowest byte, matching load_le32 on the file's bytes: "DXT1"
// becomes 0x31545844. The array of 5 admits just four characters and the terminator.
constexpr uint32_t fourcc(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// The ASTC block sizes in the order of both the DXGI and the WebGPU numbering.
constexpr uint8_t kAstcBlocks[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5},  {6, 6},   {8, 5},   {8, 6},
                                        {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

uint32_t dxgi_to_texture_format(uint32_t dxgi) {
    switch (dxgi) {
    case 28: return WGPUTextureFormat_RGBA8Unorm;
    case 87: return WGPUTextureFormat_BGRA8Unorm;
    case 71: return WGPUTextureFormat_BC1RGBAUnorm;
    case 77: return WGPUTextureFormat_BC3RGBAUnorm;
    case 83: return WGPUTextureFormat_BC5RGUnorm;
    case 98: return WGPUTextureFormat_BC7RGBAUnorm;
    case 134: return WGPUTextureFormat_ASTC4x4Unorm;
    case 135: return WGPUTextureFormat_ASTC4x4UnormSrgb;
    default: break;
    }
    // 5x4 and on come in steps of four DXGI numbers: UNORM, UNORM_SRGB, two unused.
    if (dxgi >= 138 && dxgi <= 187 && (dxgi - 138) % 4 < 2) {
        // Turns the DXGI step into a WebGPU pair, with 4x4 as pair 0. For 142 the pair is 1 + 4 /
        // 4 = 2 and the remainder 0, which gives 5x5 Unorm; 143 gives its sRGB twin.
        const uint32_t pair = 1 + (dxgi - 138) / 4;
        return WGPUTextureFormat_ASTC4x4Unorm + pair * 2 + (dxgi - 138) % 4;
    }
    return WGPUTextureFormat_Undefined;
}

// Needs 128 readable bytes, which dds_parse checks first. Offsets 12 and 16 are height and width,
// 4 and 76 hold the fixed sizes of the header and its pixel format part. Cube maps and volumes are
// refused because the size arithmetic here covers one 2D image.
bool dds_header_valid(const uint8_t* h) {
    return load_le32(h) == kDdsMagic && load_le32(h + 4) == 124 && load_le32(h + 12) != 0 &&
           load_le32(h + 16) != 0 && load_le32(h + 76) == 32 &&
           (load_le32(h + 112) & (kDdsCaps2CubeMap | kDdsCaps2Volume)) == 0;
}

// The GPU format and where the data starts; Undefined when not accepted.
uint32_t dds_format(const uint8_t* h, uint64_t length, uint32_t* data_offset) {
    *data_offset = kDdsHeaderBytes;
    const uint32_t pixel_flags = load_le32(h + 80);
    // A four-character code takes priority, and the channel masks are then not looked at.
    if ((pixel_flags & kDdsPixelFourCC) != 0) {
        const uint32_t code = load_le32(h + 84);
        if (code == fourcc("DXT1")) return WGPUTextureFormat_BC1RGBAUnorm;
        if (code == fourcc("DXT5")) return WGPUTextureFormat_BC3RGBAUnorm;
        if (code == fourcc("ATI2")) return WGPUTextureFormat_BC5RGUnorm;
        // The length test must come before the reads at 128 to 143, which lie beyond the plain
        // header.
        if (code != fourcc("DX10") || length < kDdsDx10HeaderBytes) return WGPUTextureFormat_Undefined;
        // Accepts a 2D texture with an array size of exactly 1.
        if (load_le32(h + 132) != kDxgiDimensionTexture2D || load_le32(h + 140) != 1) {
            return WGPUTextureFormat_Undefined;
        }
        *data_offset = kDdsDx10HeaderBytes;
        return dxgi_to_texture_format(load_le32(h + 128));
    }
    // Uncompressed data must be 32 bits per pixel with one of the two mask sets below. The masks
    // apply to a little-endian word, so a red mask of 0x000000FF means red is the first byte in
    // memory. A file without an alpha mask is refused.
    if ((pixel_flags & kDdsPixelRgb) == 0 || load_le32(h + 88) != 32) return WGPUTextureFormat_Undefined;
    const uint32_t r = load_le32(h + 92), g = load_le32(h + 96), b = load_le32(h + 100), a = load_le32(h + 104);
    if (r == 0x000000FF && g == 0x0000FF00 && b == 0x00FF0000 && a == 0xFF000000) {
        return WGPUTextureFormat_RGBA8Unorm;
    }
    if (r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF && a == 0xFF000000) {
        return WGPUTextureFormat_BGRA8Unorm;
    }
    return WGPUTextureFormat_Undefined;
}

// 0 when the count is not allowed for the header and size.
uint32_t dds_mip_count(const uint8_t* h, uint32_t width, uint32_t height) {
    const uint32_t count = load_le32(h + 28);
    // Counts of 0 and 1 both mean the base level alone, whatever the flags say.
    if (count < 2) return 1;
    const uint32_t caps = load_le32(h + 108);
    if ((load_le32(h + 8) & kDdsFlagMipCount) == 0) return 0;
    // Both caps bits are required, together with the header flag above; a count of 2 or more
    // without them rejects the file.
    if ((caps & (kDdsCapsMipMap | kDdsCapsComplex)) != (kDdsCapsMipMap | kDdsCapsComplex)) return 0;
    // Besides refusing impossible chains, this limits the count to 32, which keeps the level
    // shifts in dds_select_levels defined.
    if (count > full_mip_chain_length(width, height)) return 0;
    return count;
}

// The part of a DDS file to load. The offset counts from the start of the file, the sizes describe
// the first level kept, and complete is true when no level was dropped.
struct LevelRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mip_count = 0;
    bool complete = false;
};

// The levels from the first one whose sides are both within `limit`.
std::optional<LevelRange> dds_select_levels(const DdsInfo& info, uint32_t limit) {
    if (limit == 0) return std::nullopt;
    // Starts one past the last level, so an unchanged value after the loop means no level fits the
    // limit.
    uint32_t first = info.mip_count;
    for (uint32_t i = 0; i < info.mip_count; ++i) {
        if (std::max(1u, info.width >> i) <= limit && std::max(1u, info.height >> i) <= limit) {
            first = i;
            break;
        }
    }
    if (first == info.mip_count) return std::nullopt;
    LevelRange range;
    // For a 1024x512 BC1 file with 11 levels and a limit of 256, levels 0 and 1 are skipped:
    // 262144 + 65536 = 327680 bytes. Loading starts at 256x128 with 9 levels, at offset 327808
    // after a 128-byte header.
    const uint64_t skipped = first == 0 ? 0 : image_data_size(info.format, info.width, info.height, first);
    // image_data_size answers 0 when a size does not fit, which must not pass for nothing skipped.
    if (first != 0 && skipped == 0) return std::nullopt;
    range.width = std::max(1u, info.width >> first);
    range.height = std::max(1u, info.height >> first);
    range.mip_count = info.mip_count - first;
    range.size = image_data_size(info.format, range.width, range.height, range.mip_count);
    if (range.size == 0) return std::nullopt;
    range.offset = uint64_t{info.data_offset} + skipped;
    // The sum is smaller than one of its parts only if it wrapped around.
    if (range.offset < skipped) return std::nullopt;
    range.complete = first == 0;
    return range;
}

// Subtracts instead of adding, since offset + size could wrap and seem to fit. With length 100,
// offset 60 and size 50, the test is 50 <= 40 and fails.
bool range_within(uint64_t offset, uint64_t size, uint64_t length) {
    return offset <= length && size <= length - offset;
}

// Copies the bytes, so the image does not depend on the input buffer. The caller must have checked
// that size bytes are readable.
ConvertedTexture image_from(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                            const uint8_t* bytes, uint64_t size) {
    ConvertedTexture image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.mip_count = mip_count;
    image.data = zeroed_buffer(size);
    std::memcpy(image.data.data, bytes, size);
    return image;
}

}  // namespace

// The switch has to come before the range tests: BC1 and BC4 use 8-byte blocks, while the BC test
// below gives 16 to whatever is left. Callers recognise an unknown format by a block of 0 bytes.
BlockInfo image_block_info(uint32_t format) {
    switch (format) {
    case WGPUTextureFormat_R8Unorm: return {1, 1, 1};
    case WGPUTextureFormat_RG8Unorm:
    case WGPUTextureFormat_R16Sint: return {1, 1, 2};
    case WGPUTextureFormat_RGBA8Unorm:
    case WGPUTextureFormat_RGBA8UnormSrgb:
    case WGPUTextureFormat_BGRA8Unorm:
    case WGPUTextureFormat_BGRA8UnormSrgb: return {1, 1, 4};
    case WGPUTextureFormat_BC1RGBAUnorm:
    case WGPUTextureFormat_BC1RGBAUnormSrgb:
    case WGPUTextureFormat_BC4RUnorm:
    case WGPUTextureFormat_BC4RSnorm: return {4, 4, 8};
    default: break;
    }
    if (is_bc_format(format)) return {4, 4, 16};
    if (is_astc_format(format)) {
        const uint32_t pair = (format - WGPUTextureFormat_ASTC4x4Unorm) / 2;
        return {kAstcBlocks[pair][0], kAstcBlocks[pair][1], 16};
    }
    return {};
}

bool is_bc_format(uint32_t format) {
    return format >= WGPUTextureFormat_BC1RGBAUnorm && format <= WGPUTextureFormat_BC7RGBAUnormSrgb;
}

bool is_astc_format(uint32_t format) {
    return format >= WGPUTextureFormat_ASTC4x4Unorm && format <= WGPUTextureFormat_ASTC12x12UnormSrgb;
}

// Returns 0 for an unknown format, a zero argument or a total beyond 64 bits, so callers treat 0
// as failure. Partial blocks count as whole ones.
uint64_t image_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count) {
    const BlockInfo block = image_block_info(format);
    if (block.bytes == 0 || width == 0 || height == 0 || mip_count == 0) return 0;
    unsigned __int128 total = 0;
    for (uint32_t i = 0; i < mip_count; ++i) {
        // A shift by 32 or more is undefined, and by then the side has long been 1.
        const uint64_t w = i < 32 ? std::max(1u, width >> i) : 1;
        const uint64_t h = i < 32 ? std::max(1u, height >> i) : 1;
        const uint64_t across = (w + block.width - 1) / block.width;
        const uint64_t down = (h + block.height - 1) / block.height;
        // The block count fits 64 bits because both factors come from 32-bit sides, but
        // multiplying by the block's bytes may not, hence the 128-bit sum.
        total += static_cast<unsigned __int128>(across * down) * block.bytes;
        if (total > UINT64_MAX) return 0;
    }
    return static_cast<uint64_t>(total);
}

bool image_size_valid(uint32_t format, uint32_t width, uint32_t height) {
    const BlockInfo block = image_block_info(format);
    if (width == 0 || height == 0) return false;
    // With no known block size there is nothing to align to, so a nonzero size passes.
    if (block.bytes == 0) return true;
    return width % block.width == 0 && height % block.height == 0;
}

uint32_t full_mip_chain_length(uint32_t width, uint32_t height) {
    const uint32_t side = std::max(width, height);
    // The longer side decides: 256x64 gives 9 levels, from 256 down to 1. Two zero sides give 1.
    return side == 0 ? 1 : uint32_t(std::bit_width(side));
}

// Reads the header alone and does not check that the pixel data is present; callers compare the
// range with the real length. This lets read_dds_file_limited pass in just the first bytes of a
// file.
std::optional<DdsInfo> dds_parse(ByteSpan bytes) {
    if (bytes.data == nullptr || bytes.length < kDdsHeaderBytes) return std::nullopt;
    const uint8_t* h = bytes.data;
    if (!dds_header_valid(h)) return std::nullopt;
    DdsInfo info;
    info.format = dds_format(h, bytes.length, &info.data_offset);
    if (info.format == WGPUTextureFormat_Undefined) return std::nullopt;
    info.height = load_le32(h + 12);
    info.width = load_le32(h + 16);
    info.mip_count = dds_mip_count(h, info.width, info.height);
    if (info.mip_count == 0) return std::nullopt;
    return info;
}

std::optional<ConvertedTexture> read_dds_memory(ByteSpan bytes) {
    const std::optional<DdsInfo> info = dds_parse(bytes);
    if (!info) return std::nullopt;
    const uint64_t size = image_data_size(info->format, info->width, info->height, info->mip_count);
    // Bytes after the last level are ignored, while a file that ends early is refused rather than
    // padded.
    if (size == 0 || !range_within(info->data_offset, size, bytes.length)) return std::nullopt;
    return image_from(info->format, info->width, info->height, info->mip_count, bytes.data + info->data_offset,
                      size);
}

std::optional<ConvertedTexture> read_dds_file(const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = platform::io::read_file(path);
    if (!bytes) return std::nullopt;
    return read_dds_memory(ByteSpan{bytes->data(), bytes->size()});
}

// Same result as reading the file through read_dds_file_limited, but from bytes already in memory.
// Fails when even the smallest stored level exceeds the limit.
std::optional<LimitedImage> read_dds_memory_limited(ByteSpan bytes, uint32_t limit) {
    const std::optional<DdsInfo> info = dds_parse(bytes);
    if (!info) return std::nullopt;
    const std::optional<LevelRange> range = dds_select_levels(*info, limit);
    if (!range || !range_within(range->offset, range->size, bytes.length)) return std::nullopt;
    return LimitedImage{image_from(info->format, range->width, range->height, range->mip_count,
                                   bytes.data + range->offset, range->size),
                        range->complete};
}

// Reads the header and the chosen levels and leaves the larger ones on disk.
std::optional<LimitedImage> read_dds_file_limited(const std::filesystem::path& path, uint32_t limit) {
    platform::io::Stream stream = platform::io::open_file(path, "rb");
    if (!stream) return std::nullopt;
    const Sint64 file_size = SDL_GetIOSize(stream.get());
    if (file_size <= 0) return std::nullopt;
    uint8_t header[kDdsDx10HeaderBytes] = {};
    // A plain file may be shorter than the extended header, so the read is cut to the file's size
    // and dds_parse judges from that length.
    const size_t header_size = size_t(std::min<Sint64>(file_size, kDdsDx10HeaderBytes));
    if (!platform::io::read_at(stream.get(), 0, header, header_size)) return std::nullopt;
    const std::optional<DdsInfo> info = dds_parse(ByteSpan{header, header_size});
    if (!info) return std::nullopt;
    const std::optional<LevelRange> range = dds_select_levels(*info, limit);
    // Checked before the buffer is reserved, so a header claiming a huge image cannot reserve more
    // than the file's own size.
    if (!range || !range_within(range->offset, range->size, uint64_t(file_size))) return std::nullopt;
    LimitedImage result;
    result.image.format = info->format;
    result.image.width = range->width;
    result.image.height = range->height;
    result.image.mip_count = range->mip_count;
    result.image.data = zeroed_buffer(range->size);
    if (!platform::io::read_at(stream.get(), range->offset, result.image.data.data, range->size)) {
        return std::nullopt;
    }
    result.complete = range->complete;
    return result;
}

namespace {

// The source that libpng reads from. position never passes bytes.length, which keeps the
// subtraction in the read callback from wrapping.
struct PngInput {
    ByteSpan bytes;
    uint64_t position = 0;
};

void png_read_input(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp point in png_decode_rows, so the copy
    // below is not reached.
    if (count > input->bytes.length - input->position) png_error(png, "unexpected end of data");
    std::memcpy(out, input->bytes.data + input->position, count);
    input->position += count;
}

// Deflate expands by at most 1032:1, so a header whose rows need more than that
// many times the file's bytes cannot be honest; refusing it keeps a small file
// from reserving gigabytes.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Kept free of objects with destructors: libpng's errors leave it by longjmp.
uint8_t* png_decode_rows(png_structp png, png_infop info, PngInput* input, uint32_t* width, uint32_t* height,
                         bool* header_failed) {
    // The pointers change after setjmp, and without volatile their values would be indeterminate
    // after the jump back, so the cleanup could free the wrong address or leak.
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Every png_error below lands here. Either pointer may still be null, which free accepts.
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        return nullptr;
    }
    png_set_read_fn(png, input, png_read_input);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0, compression = 0, filter = 0;
    // Nothing has been allocated yet, so a plain return leaks nothing; the flag lets the caller
    // log this case apart.
    if (png_get_IHDR(png, info, &w, &h, &bit_depth, &colour_type, &interlace, &compression, &filter) == 0) {
        *header_failed = true;
        return nullptr;
    }
    // Bytes of one unpacked row as stored, plus its filter byte: 100 RGB pixels at 8 bits take 300
    // + 1 = 301. With 100 rows that is 30100 bytes, so an input of 29 bytes (29 * 1032 = 29928) is
    // refused and one of 30 passes.
    const uint64_t raw_row = (uint64_t{w} * png_get_channels(png, info) * uint64_t(bit_depth) + 7) / 8 + 1;
    if (raw_row * h > input->bytes.length * kDeflateMaxRatio) png_error(png, "image larger than its data");
    // Together these settings turn the PNG colour types into 8-bit RGBA: grey is spread to three
    // channels, palettes and low bit depths are expanded, 16 bits are cut to 8, and missing alpha
    // becomes 0xFF.
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Must follow the settings above, so that the row size read next describes the converted
    // output.
    png_read_update_info(png, info);
    const uint64_t row_bytes = uint64_t{w} * 4;
    // The buffer is sized for 4 bytes per pixel, so a different row size would make libpng write
    // outside its rows.
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row size");
    pixels = static_cast<uint8_t*>(std::calloc(size_t(row_bytes * h), 1));
    rows = static_cast<png_bytep*>(std::calloc(h, sizeof(png_bytep)));
    if (pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
    // The rows point into one block without gaps, top row first, as the texture upload expects.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + row_bytes * y;
    png_read_image(png, rows);
    // Reads what follows the pixels too; an error there still discards the image.
    png_read_end(png, nullptr);
    std::free(rows);
    *width = w;
    *height = h;
    // The caller takes over this calloc block.
    return pixels;
}

}  // namespace

std::optional<ConvertedTexture> read_png_memory(ByteSpan bytes) {
    // With null handlers libpng uses its default error function, which jumps back to the setjmp
    // point.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        kPngLog.error("png_create_read_struct failed");
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        kPngLog.error("png_create_info_struct failed");
        return std::nullopt;
    }
    // A null pointer is replaced by an empty span, so the callback has nothing to copy from it.
    PngInput input{bytes.data == nullptr ? ByteSpan{} : bytes, 0};
    uint32_t width = 0, height = 0;
    bool header_failed = false;
    uint8_t* pixels = png_decode_rows(png, info, &input, &width, &height, &header_failed);
    // The pixels were not allocated by libpng, so they outlive this call.
    png_destroy_read_struct(&png, &info, nullptr);
    if (pixels == nullptr) {
        if (header_failed) kPngLog.error("libpng unable to read IHDR");
        else kPngLog.error("libpng encountered an error");
        return std::nullopt;
    }
    ConvertedTexture image;
    image.format = WGPUTextureFormat_RGBA8Unorm;
    image.width = width;
    image.height = height;
    image.mip_count = 1;
    // Hands the decoded block to the image without a copy; owned marks it as the buffer's to free.
    image.data.data = pixels;
    image.data.length = image.data.capacity = uint64_t{width} * height * 4;
    image.data.owned = true;
    return image;
}

std::optional<ConvertedTexture> read_png_file(const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = platform::io::read_file(path);
    if (!bytes) {
        kPngLog.error("failed to open file: {}", platform::io::path_to_utf8(path));
        return std::nullopt;
    }
    return read_png_memory(ByteSpan{bytes->data(), bytes->size()});
}

// Fields not set here stay zero from the vector's fill. The pixel length is not compared with the
// size; write_dds_rgba8 does that before calling.
std::vector<uint8_t> encode_dds_rgba8(uint32_t width, uint32_t height, ByteSpan pixels) {
    std::vector<uint8_t> file(kDdsHeaderBytes + pixels.length, 0);
    uint8_t* h = file.data();
    store_le32(h, kDdsMagic);
    store_le32(h + 4, 124);
    store_le32(h + 8, 0x100F);  // caps, height, width, pitch, pixel format
    store_le32(h + 12, height);
    store_le32(h + 16, width);
    // Bytes per row at 4 per texel, 256 for a width of 64.
    store_le32(h + 20, width * 4);
    store_le32(h + 28, 1);
    store_le32(h + 76, 32);
    store_le32(h + 80, kDdsPixelAlphaPixels | kDdsPixelRgb);
    store_le32(h + 88, 32);
    // These masks are the RGBA8 set that dds_format accepts, so read_dds_memory can load the
    // result.
    store_le32(h + 92, 0x000000FF);
    store_le32(h + 96, 0x0000FF00);
    store_le32(h + 100, 0x00FF0000);
    store_le32(h + 104, 0xFF000000);
    store_le32(h + 108, kDdsCapsTexture);
    if (pixels.length != 0) std::memcpy(h + kDdsHeaderBytes, pixels.data, pixels.length);
    return file;
}

bool write_dds_rgba8(const std::filesystem::path& path, uint32_t width, uint32_t height, ByteSpan pixels) {
    // The product is taken in 64 bits so that large sizes do not wrap; 64x32 needs exactly 8192
    // bytes.
    if (pixels.data == nullptr || pixels.length != uint64_t{width} * height * 4) {
        // Leaves the reason in SDL's error string, where the caller can fetch it after the false
        // result.
        SDL_SetError("write_dds_rgba8: %llu bytes given for %ux%u texels", (unsigned long long)pixels.length,
                     width, height);
        return false;
    }
    return platform::io::write_file(path, encode_dds_rgba8(width, height, pixels));
}

}  // namespace platform::texture

/*
 * Converts between PNG files in memory and malloc'd buffers of packed RGBA rows. Decoding reads
 * the header, checks the sides against the caller's limit, then allocates and decodes; encoding
 * runs libpng's writer twice, first to measure and then to write. The outputs are cleared on entry
 * and set last, so a failed call leaves them null and zero.
 */
#include "port/src/gamedata/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/error_text.h"

int png_decode_rgba(const uint8_t* data, size_t size, int32_t max_side, uint8_t** pixels, uint32_t* width,
                    uint32_t* height, char* error, size_t error_size) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    static constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || size < 8) return platform::write_error(error, error_size, "not a PNG file (too short)");
    if (std::memcmp(data, kSignature, 8) != 0)
        return platform::write_error(error, error_size, "not a PNG file (no PNG signature)");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return platform::write_error(error, error_size, "the PNG cannot be read: %s", image.message);
    // Checked before the allocation, so max_side bounds the buffer: with 1024, at most 1024 * 1024
    // * 4 bytes (4 MiB) are requested.
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(max_side) || image.height > uint32_t(max_side)) {
        platform::write_error(error, error_size, "the picture is %ux%u; at most %dx%d is allowed", image.width,
                              image.height, max_side, max_side);
        // A read that was begun but not finished still holds libpng's state, which has to be
        // released here.
        png_image_free(&image);
        return 0;
    }
    // Set between the two read calls: libpng converts to this format whatever the file stores, and
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    auto* buffer = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
    if (buffer == nullptr) {
        png_image_free(&image);
        return platform::write_error(error, error_size, "out of memory");
    }
    if (!png_image_finish_read(&image, nullptr, buffer, 0, nullptr)) {
        platform::write_error(error, error_size, "the PNG cannot be decoded: %s", image.message);
        std::free(buffer);
        png_image_free(&image);
        return 0;
    }
    *pixels = buffer;
    *width = image.width;
    *height = image.height;
    png_image_free(&image);
    return 1;
}

int png_encode_rgba(const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t** out, size_t* out_size) {
    *out = nullptr;
    *out_size = 0;
    if (pixels == nullptr || width == 0 || height == 0) return 0;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng puts the needed byte count in size; the second call takes it as
    // the capacity.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr) || size == 0) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr) return 0;
    if (!png_image_write_to_memory(&image, buffer, &size, 0, pixels, 0, nullptr)) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    *out_size = size;
    return 1;
}

int png_available() { return 1; }

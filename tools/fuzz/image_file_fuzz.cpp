// libFuzzer target for the DDS and PNG readers of texture packs: any bytes, read
// whole, read for the small end of the chain, and decoded as PNG. A result must
// hold exactly the bytes its format, size and level count need.
//
// Input: byte 0 picks the limit of the limited read (0 to 255); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/texture/image_files.h"

namespace {

namespace tex = platform::texture;

void check(const tex::ConvertedTexture& image) {
    if (image.data.length != tex::image_data_size(image.format, image.width, image.height, image.mip_count)) {
        std::abort();
    }
    if (image.data.length > 0) {
        volatile uint8_t sink = image.data.data[image.data.length - 1];
        (void)sink;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const tex::ByteSpan file{data + 1, size - 1};
    if (std::optional<tex::ConvertedTexture> dds = tex::read_dds_memory(file)) check(*dds);
    if (std::optional<tex::LimitedImage> small = tex::read_dds_memory_limited(file, data[0])) check(small->image);
    if (std::optional<tex::ConvertedTexture> png = tex::read_png_memory(file)) check(*png);
    return 0;
}

#include "port/src/disc/dol_image.h"

#include "platform/core/byte_order.h"

namespace {

constexpr size_t kOffsetsAt = 0x00;
constexpr size_t kAddressesAt = 0x48;
constexpr size_t kSizesAt = 0x90;

}  // namespace

const uint8_t* dol_address_to_pointer(const uint8_t* image, size_t size, uint32_t address, size_t length) {
    if (image == nullptr || size < kDolHeaderBytes) return nullptr;
    for (int32_t i = 0; i < kDolSections; ++i) {
        const uint64_t offset = platform::load_be32(image + kOffsetsAt + 4 * i);
        const uint64_t start = platform::load_be32(image + kAddressesAt + 4 * i);
        const uint64_t bytes = platform::load_be32(image + kSizesAt + 4 * i);
        if (bytes == 0 || address < start || uint64_t{address} + length > start + bytes) continue;
        const uint64_t at = offset + (address - start);
        // The header is not section data, and a section may claim bytes past the image's end:
        // a later section may still hold the range.
        if (offset < kDolHeaderBytes || at + length > size) continue;
        return image + at;
    }
    return nullptr;
}

#include "port/core/src/gamedata/dol_image.h"

#include "platform/dvd/dvd_main_dol.h"

const uint8_t* dol_address_to_pointer(const uint8_t* image, size_t size, uint32_t address, size_t length) {
    using namespace platform::dvd;
    if (image == nullptr || size < kDolHeaderBytes) return nullptr;
    const DolHeader header = read_dol_header(image);
    for (int i = 0; i < kDolSections; ++i) {
        const DolSection section = dol_section(header, i);
        if (section.size == 0 || address < section.address ||
            uint64_t{address} + length > uint64_t{section.address} + section.size)
            continue;
        const uint64_t at = uint64_t{section.offset} + (address - section.address);
        // The header is not section data, and a section may claim bytes past the image's end:
        // a later section may still hold the range.
        if (section.offset < kDolHeaderBytes || at + length > size) continue;
        return image + at;
    }
    return nullptr;
}

#include "tests/platform/dvd/disc_image/container_builders.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/wia_writer.h"

namespace disc_test {

using namespace platform::dvd::disc_image;

Bytes pattern_bytes(size_t count, uint32_t seed) {
    Bytes out(count);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : out) {
        x = x * 1103515245u + 12345;
        b = uint8_t(x >> 16);
    }
    return out;
}

GcmContent sample_content() {
    GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "Talvor test disc";
    DolLayout dol;
    dol.text.push_back({0x80003100, pattern_bytes(0x40, 1)});
    dol.data.push_back({0x80100000, pattern_bytes(0x3000, 2)});
    dol.entry_point = 0x80003100;
    std::string error;
    if (!build_dol(dol, content.main_dol, error)) throw std::runtime_error(error);
    const std::string hello = "hello";
    Bytes a(16);
    for (int i = 0; i < 16; ++i) a[i] = uint8_t(i);
    content.files = {
        {"opening.bnr", pattern_bytes(0x1960, 3)},
        {"data/a.bin", a},
        {"data/b.txt", Bytes(hello.begin(), hello.end())},
        {"data/empty.bin", {}},
        {"Sound/str.pac", pattern_bytes(0x9000, 4)},
        {"sd_intr/grp.pac", pattern_bytes(0x21000, 5)},
        {"sd_intr/deep/x.bin", pattern_bytes(100, 6)},
        {"zeros.bin", Bytes(0x10000, 0)},
    };
    return content;
}

Bytes sample_gcm(bool junk_padding) {
    GcmContent content = sample_content();
    content.junk_padding = junk_padding;
    content.image_bytes = 0x300000;
    Bytes out;
    std::string error;
    if (!write_gcm(content, out, error)) throw std::runtime_error(error);
    return out;
}

Bytes build_wia(const Bytes& plain, const WiaOptions& o) {
    WiaWriteOptions options;
    options.rvz = o.rvz;
    options.method = o.method;
    options.chunk_bytes = o.chunk_bytes;
    options.pack_junk = o.pack_junk;
    options.level = 1;   // fast: tests make many images
    Bytes out;
    std::string error;
    if (!write_wia(plain, options, out, error)) throw std::runtime_error(error);
    return out;
}

Bytes build_tgc(const Bytes& plain, uint32_t shift, Bytes& expected) {
    constexpr uint32_t kHeader = 0x8000;
    // The system area ends where the first file's data starts.
    const uint32_t fst_offset = platform::load_be32(plain.data() + 0x424);
    const uint32_t fst_bytes = platform::load_be32(plain.data() + 0x428);
    const uint32_t count = platform::load_be32(plain.data() + fst_offset + 8);
    uint32_t files_start = uint32_t(plain.size());
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* e = plain.data() + fst_offset + 12 * i;
        if (e[0] == 0 && platform::load_be32(e + 8)) files_start = std::min(files_start, platform::load_be32(e + 4));
    }
    const uint32_t virtual_start = files_start + shift;
    Bytes system(plain.begin(), plain.begin() + files_start);
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t* e = system.data() + fst_offset + 12 * i;
        if (e[0] == 0) platform::store_be32(e + 4, platform::load_be32(e + 4) + shift);
    }
    expected = system;
    expected.resize(virtual_start, 0);
    expected.insert(expected.end(), plain.begin() + files_start, plain.end());

    Bytes file(kHeader + plain.size(), 0);
    platform::store_be32(file.data(), 0xAE0F38A2);
    platform::store_be32(file.data() + 0x08, kHeader);
    platform::store_be32(file.data() + 0x10, kHeader + fst_offset);
    platform::store_be32(file.data() + 0x14, fst_bytes);
    platform::store_be32(file.data() + 0x18, fst_bytes);
    platform::store_be32(file.data() + 0x1C, kHeader + platform::load_be32(plain.data() + 0x420));
    platform::store_be32(file.data() + 0x24, kHeader + files_start);
    platform::store_be32(file.data() + 0x34, virtual_start);
    // The embedded header's offsets are not the image's; the reader must patch them.
    platform::store_be32(system.data() + 0x420, 0xDEADBEEF);
    platform::store_be32(system.data() + 0x424, 0xDEADBEEF);
    std::copy(system.begin(), system.end(), file.begin() + kHeader);
    std::copy(plain.begin() + files_start, plain.end(), file.begin() + kHeader + files_start);
    return file;
}

Bytes build_wbfs(const Bytes& plain, uint32_t block_shift) {
    constexpr uint64_t kHdSector = 512;
    const uint64_t block = 1ull << block_shift;
    const uint64_t blocks_per_disc = 286864 >> (block_shift - 15);
    const uint64_t info_bytes = (0x100 + 2 * blocks_per_disc + kHdSector - 1) / kHdSector * kHdSector;
    uint64_t next_block = (kHdSector + info_bytes + block - 1) / block;
    Bytes file(next_block * block, 0);
    std::memcpy(file.data(), "WBFS", 4);
    file[8] = 9;
    file[9] = uint8_t(block_shift);
    file[10] = 1;
    file[12] = 1;
    std::memcpy(file.data() + kHdSector, plain.data(), 0x100);
    for (uint64_t b = 0; b * block < plain.size(); ++b) {
        const uint64_t start = b * block;
        const uint64_t bytes = std::min<uint64_t>(block, plain.size() - start);
        if (std::all_of(plain.begin() + start, plain.begin() + start + bytes, [](uint8_t v) { return v == 0; }))
            continue;
        platform::store_be16(file.data() + kHdSector + 0x100 + 2 * b, uint16_t(next_block));
        file.resize((next_block + 1) * block, 0);
        std::memcpy(file.data() + next_block * block, plain.data() + start, bytes);
        ++next_block;
    }
    platform::store_be32(file.data() + 4, uint32_t(file.size() / kHdSector));
    return file;
}

}  // namespace disc_test

/*
 * Makes disc images in memory from fixed, generated content: first a plain GCM image, then the
 * same image wrapped as WIA, RVZ, TGC or WBFS. The WIA and RVZ forms come from write_wia and may
 * then have their tables moved, while the TGC and WBFS bytes are laid out here by hand. Each
 * container builder takes the finished plain image, so a reader's output can be compared with that
 * input, or with the separate expected image for TGC. A writer that reports failure becomes a
 * std::runtime_error.
 */
#include "tests/platform/dvd/disc_image/container_builders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"
#include "platform/dvd/disc_image/wia_records.h"
#include "platform/dvd/disc_image/wia_writer.h"

namespace disc_test {

using namespace platform::dvd::disc_image;

Bytes pattern_bytes(size_t count, uint32_t seed) {
    Bytes out(count);
    // Unsigned arithmetic wraps modulo 2^32, so equal seeds give equal bytes everywhere.
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : out) {
        x = x * 1103515245u + 12345;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very short
        // periods.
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
    // 3 MiB: with 2 MiB chunks this makes one full group and a 1 MiB remainder.
    content.image_bytes = 0x300000;
    Bytes out;
    std::string error;
    if (!write_gcm(content, out, error)) throw std::runtime_error(error);
    return out;
}

namespace {

// Rebuilds the file as head, region table, group table, group data. Moving the data changes its
// offsets, so the group entries, both table offsets, the file size and the two hashes are all
// rewritten.
Bytes move_wia_tables_first(const Bytes& wia) {
    constexpr size_t kHead = sizeof(WiaFileHeader) + sizeof(WiaDiscRecord);
    WiaFileHeader header;
    WiaDiscRecord disc;
    std::memcpy(&header, wia.data(), sizeof header);
    std::memcpy(&disc, wia.data() + sizeof header, sizeof disc);
    // The tables are edited below as raw bytes, which works only when they are stored
    // uncompressed.
    if (disc.compression.get() != uint32_t(Compression::kNone))
        throw std::runtime_error("only an uncompressed WIA's tables can be moved");
    const bool rvz = std::memcmp(header.magic, "RVZ", 3) == 0;
    const size_t entry_bytes = rvz ? sizeof(RvzGroupEntry) : sizeof(WiaGroupEntry);
    const uint64_t regions_at = disc.region_table_offset.get(), groups_at = disc.group_table_offset.get();
    Bytes regions(wia.begin() + regions_at, wia.begin() + regions_at + disc.region_table_bytes.get());
    Bytes groups(wia.begin() + groups_at, wia.begin() + groups_at + disc.group_table_bytes.get());
    // The group data, up to the end of the last stored group.
    uint64_t data_end = kHead;
    // Entries hold the data offset divided by 4, then the size, whose top bit is masked off as a
    // flag. An entry with offset 0x1000 and size 0x200 ends at 0x4200. Size 0 means nothing is
    // stored, so its offset is ignored.
    for (size_t at = 0; at + entry_bytes <= groups.size(); at += entry_bytes) {
        const uint64_t stored = platform::load_be32(groups.data() + at + 4) & 0x7FFFFFFF;
        if (stored)
            data_end = std::max<uint64_t>(data_end, uint64_t(platform::load_be32(groups.data() + at)) * 4 + stored);
    }
    Bytes out(wia.begin(), wia.begin() + kHead);
    disc.region_table_offset.set(out.size());
    out.insert(out.end(), regions.begin(), regions.end());
    out.resize((out.size() + 3) & ~size_t(3), 0);
    const uint64_t new_groups_at = out.size();
    // Only reserves room: the entries cannot be corrected until the shift is known, and the shift
    // depends on the size of both tables. The padding keeps the data on the 4-byte units that
    // group offsets count in.
    out.resize(out.size() + groups.size(), 0);
    out.resize((out.size() + 3) & ~size_t(3), 0);
    const uint64_t shift = out.size() - kHead;
    for (size_t at = 0; at + entry_bytes <= groups.size(); at += entry_bytes) {
        uint8_t* entry = groups.data() + at;
        if (platform::load_be32(entry + 4) & 0x7FFFFFFF)
            platform::store_be32(entry, uint32_t(platform::load_be32(entry) + shift / 4));
    }
    std::copy(groups.begin(), groups.end(), out.begin() + new_groups_at);
    disc.group_table_offset.set(new_groups_at);
    // Stops at the last stored group, so whatever followed it in the source file is dropped.
    out.insert(out.end(), wia.begin() + kHead, wia.begin() + data_end);
    header.file_bytes.set(out.size());
    // The order matters: the disc record's hash is a header field, and the header's own hash
    // covers the fields before it, including that one and the file size.
    platform::sha1(&disc, sizeof disc, header.disc_record_sha1);
    platform::sha1(&header, offsetof(WiaFileHeader, header_sha1), header.header_sha1);
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + sizeof header, &disc, sizeof disc);
    return out;
}

}  // namespace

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
    // Asking for tables_first with a compressed method throws.
    return o.tables_first ? move_wia_tables_first(out) : out;
}


Bytes build_tgc(const Bytes& plain, uint32_t shift, Bytes& expected) {
    constexpr uint32_t kHeader = 0x8000;
    // The system area ends where the first file's data starts.
    const uint32_t fst_offset = platform::load_be32(plain.data() + 0x424);
    const uint32_t fst_bytes = platform::load_be32(plain.data() + 0x428);
    // The root entry's third word counts all entries, itself included, so the loops start at 1.
    const uint32_t count = platform::load_be32(plain.data() + fst_offset + 8);
    uint32_t files_start = uint32_t(plain.size());
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* e = plain.data() + fst_offset + 12 * i;
        // Only files with data count: a directory's second word is not a data offset, and an empty
        // file has no data to locate. With no such file, files_start stays at the image's end.
        if (e[0] == 0 && platform::load_be32(e + 8)) files_start = std::min(files_start, platform::load_be32(e + 4));
    }
    const uint32_t virtual_start = files_start + shift;
    Bytes system(plain.begin(), plain.begin() + files_start);
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t* e = system.data() + fst_offset + 12 * i;
        if (e[0] == 0) platform::store_be32(e + 4, platform::load_be32(e + 4) + shift);
    }
    // Copied before the header offsets in system are overwritten below, so expected keeps the real
    // ones. The gap opened by the shift reads as zeros.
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
    // This field says where the file area sits in the container, the one at 0x34 where it appears
    // in the virtual image. If files start at 0x20000 and shift is 0x10000, they are 0x28000 and
    // 0x30000.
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
    // The count is in units of 2^15 bytes, so block_shift must be at least 15.
    const uint64_t blocks_per_disc = 286864 >> (block_shift - 15);
    const uint64_t info_bytes = (0x100 + 2 * blocks_per_disc + kHdSector - 1) / kHdSector * kHdSector;
    // Headers and block map take the first blocks. For block_shift 15 the info is 574464 bytes and
    // data starts at block 18. The result is at least 1, which leaves map value 0 free to mean an
    // unmapped block.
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
        // The image's last block is stored whatever it holds, and only as far as the
        // image goes, so that the file keeps the image's size.
        const bool last = start + bytes == plain.size();
        // A skipped block keeps its zero map entry and takes no space in the file.
        if (!last && std::all_of(plain.begin() + start, plain.begin() + start + bytes, [](uint8_t v) { return v == 0; }))
            continue;
        platform::store_be16(file.data() + kHdSector + 0x100 + 2 * b, uint16_t(next_block));
        // A 3 MiB image with block_shift 21 has its second block at 0x400000, holding only
        // 0x100000 bytes, so the file ends at 0x500000.
        file.resize(next_block * block + (last ? bytes : block), 0);
        std::memcpy(file.data() + next_block * block, plain.data() + start, bytes);
        ++next_block;
    }
    // Written last, once the file has its final size.
    platform::store_be32(file.data() + 4, uint32_t(file.size() / kHdSector));
    return file;
}

}  // namespace disc_test

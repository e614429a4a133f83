#include "tests/platform/dvd/disc_image/disc_fixtures.h"

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/dvd/disc_image/byte_order.h"
#include "platform/dvd/disc_image/disc_streams.h"
#include "platform/dvd/disc_image/junk.h"
#include "platform/dvd/disc_image/sha1.h"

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

namespace {

Bytes compress_with(Compression method, const Bytes& in, Bytes& compressor_data) {
    compressor_data.clear();
    Bytes out;
    switch (method) {
    case Compression::kBzip2: {
        unsigned int size = unsigned(in.size() + in.size() / 100 + 700);
        out.resize(size);
        if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                     const_cast<char*>(reinterpret_cast<const char*>(in.data())), unsigned(in.size()),
                                     1, 0, 0) != BZ_OK)
            throw std::runtime_error("bzip2 failed");
        out.resize(size);
        return out;
    }
    case Compression::kLzma:
    case Compression::kLzma2: {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 1);
        options.dict_size = 1u << 20;
        const bool lzma2 = method == Compression::kLzma2;
        const lzma_filter filters[] = {{lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options},
                                       {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma init failed");
        out.resize(in.size() + in.size() / 2 + 4096);
        stream.next_in = in.data();
        stream.avail_in = in.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END) throw std::runtime_error("lzma failed");
        out.resize(stream.total_out);
        lzma_end(&stream);
        if (lzma2) {
            compressor_data = {16};   // (2 + 0) << (8 + 11) = 1 MiB
        } else {
            compressor_data = {uint8_t((options.pb * 5 + options.lp) * 9 + options.lc), 0, 0, 0, 0};
            store_le32(compressor_data.data() + 1, options.dict_size);
        }
        return out;
    }
    case Compression::kZstd: {
        out.resize(ZSTD_compressBound(in.size()));
        const size_t size = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3);
        if (ZSTD_isError(size)) throw std::runtime_error("zstd failed");
        out.resize(size);
        return out;
    }
    case Compression::kPurge: {
        // Runs of non-zero bytes as segments, then the SHA-1 of all before it.
        size_t i = 0;
        while (i < in.size()) {
            while (i < in.size() && in[i] == 0) ++i;
            if (i == in.size()) break;
            size_t end = i;
            while (end < in.size() && in[end] != 0) ++end;
            uint8_t head[8];
            store_be32(head, uint32_t(i));
            store_be32(head + 4, uint32_t(end - i));
            out.insert(out.end(), head, head + 8);
            out.insert(out.end(), in.begin() + i, in.begin() + end);
            i = end;
        }
        uint8_t digest[kSha1Bytes];
        sha1(out.data(), out.size(), digest);
        out.insert(out.end(), digest, digest + kSha1Bytes);
        return out;
    }
    case Compression::kNone:
        return in;
    }
    return in;
}

// RVZ packing of one group: 32 KiB-aligned pieces that equal the disc's junk
// become seed records, everything else literal records.
Bytes pack_group(const Bytes& plain, uint64_t start, uint64_t bytes) {
    const uint8_t* id = plain.data();
    const uint8_t disc = plain[6];
    Bytes out;
    Bytes literal;
    auto flush = [&] {
        if (literal.empty()) return;
        uint8_t n[4];
        store_be32(n, uint32_t(literal.size()));
        out.insert(out.end(), n, n + 4);
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    Bytes junk;
    for (uint64_t at = start; at < start + bytes;) {
        const uint64_t piece = std::min<uint64_t>(kJunkSectorBytes - at % kJunkSectorBytes, start + bytes - at);
        junk.resize(piece);
        fill_junk(id, disc, at, junk.data(), piece);
        if (std::equal(junk.begin(), junk.end(), plain.begin() + at)) {
            flush();
            uint8_t head[4 + 4 * kJunkSeedWords];
            store_be32(head, uint32_t(piece) | 0x80000000u);
            uint32_t seed[kJunkSeedWords];
            JunkGenerator::seed_words(id, disc, at / kJunkSectorBytes, seed);
            for (int i = 0; i < kJunkSeedWords; ++i) store_be32(head + 4 + 4 * i, seed[i]);
            out.insert(out.end(), head, head + sizeof head);
        } else {
            literal.insert(literal.end(), plain.begin() + at, plain.begin() + at + piece);
        }
        at += piece;
    }
    flush();
    return out;
}

void align4(Bytes& file) { file.resize((file.size() + 3) & ~size_t(3), 0); }

}  // namespace

Bytes build_wia(const Bytes& plain, const WiaOptions& o) {
    const uint64_t iso = plain.size();
    const uint64_t groups = (iso + o.chunk_bytes - 1) / o.chunk_bytes;
    const uint64_t group_entry = o.rvz ? 12 : 8;
    Bytes file(0x48 + 0xDC, 0);
    Bytes group_table(groups * group_entry, 0);
    Bytes compressor_data;
    for (uint64_t g = 0; g < groups; ++g) {
        const uint64_t start = g * o.chunk_bytes;
        const uint64_t bytes = std::min<uint64_t>(o.chunk_bytes, iso - start);
        Bytes data(plain.begin() + start, plain.begin() + start + bytes);
        uint8_t* entry = group_table.data() + g * group_entry;
        if (std::all_of(data.begin(), data.end(), [](uint8_t v) { return v == 0; })) continue;   // size 0: zeros
        uint32_t packed_bytes = 0;
        if (o.rvz && o.pack_junk) {
            data = pack_group(plain, start, bytes);
            packed_bytes = uint32_t(data.size());
        }
        Bytes stored = compress_with(o.method, data, compressor_data);
        const bool compressed = o.method != Compression::kNone;
        align4(file);
        store_be32(entry, uint32_t(file.size() / 4));
        store_be32(entry + 4, uint32_t(stored.size()) | (o.rvz && compressed ? 0x80000000u : 0));
        if (o.rvz) store_be32(entry + 8, packed_bytes);
        file.insert(file.end(), stored.begin(), stored.end());
    }
    Bytes raw_table(0x18, 0);
    store_be64(raw_table.data(), 0x80);
    store_be64(raw_table.data() + 8, iso - 0x80);
    store_be32(raw_table.data() + 0x10, 0);
    store_be32(raw_table.data() + 0x14, uint32_t(groups));
    Bytes raw_stored = compress_with(o.method, raw_table, compressor_data);
    align4(file);
    const uint64_t raw_offset = file.size();
    file.insert(file.end(), raw_stored.begin(), raw_stored.end());
    Bytes group_stored = compress_with(o.method, group_table, compressor_data);
    align4(file);
    const uint64_t group_offset = file.size();
    file.insert(file.end(), group_stored.begin(), group_stored.end());

    uint8_t* h = file.data();
    uint8_t* d = h + 0x48;
    std::memcpy(h, o.rvz ? "RVZ\x01" : "WIA\x01", 4);
    store_be32(h + 0x04, 0x01000000);
    store_be32(h + 0x08, o.rvz ? 0x00030000 : 0x00090000);
    store_be32(h + 0x0C, 0xDC);
    store_be64(h + 0x24, iso);
    store_be64(h + 0x2C, file.size());
    store_be32(d + 0x00, 1);
    store_be32(d + 0x04, uint32_t(o.method));
    store_be32(d + 0x08, 5);
    store_be32(d + 0x0C, o.chunk_bytes);
    std::memcpy(d + 0x10, plain.data(), 0x80);
    store_be32(d + 0x94, 0x30);
    sha1(nullptr, 0, d + 0xA0);
    store_be32(d + 0xB4, 1);
    store_be64(d + 0xB8, raw_offset);
    store_be32(d + 0xC0, uint32_t(raw_stored.size()));
    store_be32(d + 0xC4, uint32_t(groups));
    store_be64(d + 0xC8, group_offset);
    store_be32(d + 0xD0, uint32_t(group_stored.size()));
    d[0xD4] = uint8_t(compressor_data.size());
    std::copy(compressor_data.begin(), compressor_data.end(), d + 0xD5);
    sha1(d, 0xDC, h + 0x10);
    sha1(h, 0x34, h + 0x34);
    return file;
}

Bytes build_tgc(const Bytes& plain, uint32_t shift, Bytes& expected) {
    constexpr uint32_t kHeader = 0x8000;
    // The system area ends where the first file's data starts.
    const uint32_t fst_offset = load_be32(plain.data() + 0x424);
    const uint32_t fst_bytes = load_be32(plain.data() + 0x428);
    const uint32_t count = load_be32(plain.data() + fst_offset + 8);
    uint32_t files_start = uint32_t(plain.size());
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* e = plain.data() + fst_offset + 12 * i;
        if (e[0] == 0 && load_be32(e + 8)) files_start = std::min(files_start, load_be32(e + 4));
    }
    const uint32_t virtual_start = files_start + shift;
    Bytes system(plain.begin(), plain.begin() + files_start);
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t* e = system.data() + fst_offset + 12 * i;
        if (e[0] == 0) store_be32(e + 4, load_be32(e + 4) + shift);
    }
    expected = system;
    expected.resize(virtual_start, 0);
    expected.insert(expected.end(), plain.begin() + files_start, plain.end());

    Bytes file(kHeader, 0);
    store_be32(file.data(), 0xAE0F38A2);
    store_be32(file.data() + 0x08, kHeader);
    store_be32(file.data() + 0x10, kHeader + fst_offset);
    store_be32(file.data() + 0x14, fst_bytes);
    store_be32(file.data() + 0x18, fst_bytes);
    store_be32(file.data() + 0x1C, kHeader + load_be32(plain.data() + 0x420));
    store_be32(file.data() + 0x24, kHeader + files_start);
    store_be32(file.data() + 0x34, virtual_start);
    // The embedded header's offsets are not the image's; the reader must patch them.
    store_be32(system.data() + 0x420, 0xDEADBEEF);
    store_be32(system.data() + 0x424, 0xDEADBEEF);
    file.insert(file.end(), system.begin(), system.end());
    file.insert(file.end(), plain.begin() + files_start, plain.end());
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
        store_be16(file.data() + kHdSector + 0x100 + 2 * b, uint16_t(next_block));
        file.resize((next_block + 1) * block, 0);
        std::memcpy(file.data() + next_block * block, plain.data() + start, bytes);
        ++next_block;
    }
    store_be32(file.data() + 4, uint32_t(file.size() / kHdSector));
    return file;
}

DiscPtr open_bytes(const Bytes& image, std::string& error, uint32_t verify, uint32_t accept_missing_magic) {
    NodDiscOptions options{accept_missing_magic, verify};
    return DiscPtr(open_disc_memory(std::make_shared<const Bytes>(image), options, error));
}

bool read_whole(NodHandle* disc, Bytes& out, size_t piece) {
    out.clear();
    if (nod_seek(disc, 0, 0) != 0) return false;
    Bytes buffer(piece);
    while (true) {
        const int64_t got = nod_read(disc, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) return true;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
}

namespace {

struct WalkState {
    std::vector<std::pair<std::string, uint32_t>> dirs;   // path prefix, end index
    std::vector<std::pair<std::string, uint32_t>> files;  // path, index
};

uint32_t collect(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    auto& state = *static_cast<WalkState*>(user);
    while (!state.dirs.empty() && state.dirs.back().second <= index) state.dirs.pop_back();
    const std::string prefix = state.dirs.empty() ? "" : state.dirs.back().first;
    if (kind == 1) state.dirs.push_back({prefix + name + "/", value});
    else state.files.push_back({prefix + name, index});
    return index + 1;
}

}  // namespace

bool read_all_files(NodHandle* partition, std::vector<FileRecord>& out, std::string& error) {
    WalkState state;
    if (nod_partition_iterate_fst(partition, collect, &state) != 0) {
        error = nod_error_message();
        return false;
    }
    out.clear();
    for (const auto& [path, index] : state.files) {
        NodHandle* file = nullptr;
        if (nod_partition_open_file(partition, index, &file) != 0) {
            error = nod_error_message();
            return false;
        }
        FileRecord record{path, {}};
        uint8_t buffer[7000];   // an odd size, so pieces cross block edges
        int64_t got;
        while ((got = nod_read(file, buffer, sizeof buffer)) > 0) record.data.insert(record.data.end(), buffer, buffer + got);
        nod_free(file);
        if (got < 0) {
            error = nod_error_message();
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

void expect_serves(const Bytes& image, const Bytes& plain, const GcmContent& content, bool size_is_estimate) {
    std::string error;
    DiscPtr disc = open_bytes(image, error);
    ASSERT_TRUE(disc.get()) << error;
    const uint64_t size = nod_disc_size(disc.get());
    if (!size_is_estimate) {
        ASSERT_EQ(size, plain.size());
    }

    Bytes whole;
    ASSERT_TRUE(read_whole(disc.get(), whole, 0x12345)) << nod_error_message();
    ASSERT_EQ(whole.size(), size);
    // An estimated size may cut off a zero tail or add one.
    const size_t common = std::min(whole.size(), plain.size());
    ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + common, whole.begin())) << "the plain image differs";
    EXPECT_TRUE(std::all_of(whole.begin() + common, whole.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(plain.begin() + common, plain.end(), [](uint8_t v) { return v == 0; }));

    uint8_t header[1024] = {};
    ASSERT_EQ(nod_disc_header(disc.get(), header), 0);
    EXPECT_EQ(0, std::memcmp(header, plain.data(), 0x400));

    // Random pieces of the plain image, seeking first; many cross block edges.
    std::mt19937_64 random(7);
    Bytes buffer;
    for (int i = 0; i < 300; ++i) {
        const uint64_t offset = random() % common;
        const uint64_t length = 1 + random() % std::min<uint64_t>(0x30000, common - offset);
        buffer.assign(length, 0xCD);
        ASSERT_EQ(nod_seek(disc.get(), int64_t(offset), 0), int64_t(offset));
        ASSERT_EQ(nod_read(disc.get(), buffer.data(), length), int64_t(length)) << nod_error_message();
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), plain.begin() + offset))
            << "at " << offset << " length " << length;
    }

    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0) << nod_error_message();
    NodPartitionMeta meta{};
    ASSERT_EQ(nod_partition_meta(partition, &meta), 0);
    ASSERT_EQ(meta.dol.length, content.main_dol.size());
    EXPECT_EQ(0, std::memcmp(meta.dol.data, content.main_dol.data(), content.main_dol.size()));

    std::vector<FileRecord> files;
    ASSERT_TRUE(read_all_files(partition, files, error)) << error;
    ASSERT_EQ(files.size(), content.files.size());
    for (const GcmFile& wanted : content.files) {
        auto found = std::find_if(files.begin(), files.end(), [&](const FileRecord& f) { return f.path == wanted.path; });
        ASSERT_NE(found, files.end()) << wanted.path;
        EXPECT_EQ(found->data, wanted.data) << wanted.path;
    }
    nod_free(partition);
}

}  // namespace disc_test

// The WIA/RVZ writer. Pure functions over memory; safe on any thread.
#include "platform/dvd/disc_image/wia_writer.h"

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"
#include "platform/dvd/disc_image/junk.h"
#include "platform/base/sha.h"
#include "platform/dvd/disc_image/wia_records.h"

namespace platform::dvd::disc_image {

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a whole WIA or RVZ file in memory from a plain GameCube image, in a form the reader in
// wia.cpp accepts. write_wia checks the options, reserves room for the header and disc record,
// then appends each group, packed if asked and compressed, followed by the region table and the
// group table. The two leading records are filled in last, because they hold the offsets, sizes
// and hashes of what was written after them.
constexpr uint64_t kHeaderBytes = sizeof(WiaFileHeader);
// Used in place of the preset's dictionary size, so the compressor data describes the same
// dictionary at each level.
constexpr uint32_t kLzmaDictionaryBytes = 1u << 20;
// Has to change together with kLzmaDictionaryBytes, since a decoder sizes its dictionary from this
// code.
constexpr uint8_t kLzma2DictionaryCode = 16;   // (2 + 0) << (16 / 2 + 11) = 1 MiB

// Replaces out and compressor_data on each call. Within a file the method and level stay the same,
// so each call yields the same compressor_data and the last one can go into the disc record. A
// library failure breaks out of the switch to the shared error at the end.
bool compress(Compression method, int32_t level, const Bytes& in, Bytes& out, Bytes& compressor_data,
              std::string& error) {
    compressor_data.clear();
    out.clear();
    switch (method) {
    case Compression::kNone:
        out = in;
        return true;
    case Compression::kPurge: {
        // Runs of non-zero bytes as segments, then the SHA-1 of everything before it.
        for (size_t i = 0; i < in.size();) {
            while (i < in.size() && in[i] == 0) ++i;
            // Trailing zeros get no segment, because the reader fills its output with zeros first.
            // The input 00 00 05 06 00 becomes offset 2, length 2, the bytes 05 06 and the digest:
            // 30 bytes in all. An all-zero input is just the 20-byte digest.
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
        uint8_t digest[kSha1DigestBytes];
        sha1(out.data(), out.size(), digest);
        out.insert(out.end(), digest, digest + kSha1DigestBytes);
        return true;
    }
    case Compression::kBzip2: {
        // Room for data that does not shrink: 1% plus 600 bytes, so 32768 input bytes get 33695.
        // The call replaces size with the length really used.
        unsigned int size = unsigned(in.size() + in.size() / 100 + 600);
        out.resize(size);
        const int block = std::clamp(level, 1, 9);
        if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                     const_cast<char*>(reinterpret_cast<const char*>(in.data())), unsigned(in.size()),
                                     block, 0, 0) != BZ_OK)
            break;
        out.resize(size);
        return true;
    }
    case Compression::kLzma:
    case Compression::kLzma2: {
        lzma_options_lzma options;
        if (lzma_lzma_preset(&options, uint32_t(std::clamp(level, 0, 9)))) break;
        options.dict_size = kLzmaDictionaryBytes;
        const bool lzma2 = method == Compression::kLzma2;
        const lzma_filter filters[] = {{lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options},
                                       {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK) break;
        // The encoder is called once with all the input, so the output must fit in one go. Running
        // out of room gives a result other than LZMA_STREAM_END and is reported as a failure.
        out.resize(in.size() + in.size() / 2 + 4096);
        stream.next_in = in.data();
        stream.avail_in = in.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        out.resize(stream.total_out);
        // Comes before the result is tested so that the encoder's memory is freed on failure too.
        lzma_end(&stream);
        if (ret != LZMA_STREAM_END) break;
        if (lzma2) {
            compressor_data = {kLzma2DictionaryCode};
        } else {
            // The classic five-byte LZMA properties: lc, lp and pb in one byte, then the
            // dictionary size in little-endian order. The presets' lc 3, lp 0, pb 2 give (2 * 5 +
            // 0) * 9 + 3 = 93. Raw streams carry no header, so a decoder can learn these only from
            // here.
            compressor_data = {uint8_t((options.pb * 5 + options.lp) * 9 + options.lc), 0, 0, 0, 0};
            store_le32(compressor_data.data() + 1, options.dict_size);
        }
        return true;
    }
    case Compression::kZstd: {
        out.resize(ZSTD_compressBound(in.size()));
        const size_t size = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), level);
        if (ZSTD_isError(size)) break;
        out.resize(size);
        return true;
    }
    }
    error = text_printf("Compressing a group with method %u failed.", unsigned(method));
    return false;
}

// RVZ packing of one group: 32 KiB-aligned pieces that equal the disc's junk
// become seed records, the rest literal records.
Bytes pack_group(const Bytes& plain, uint64_t start, uint64_t bytes) {
    // The disc's junk depends on its first bytes and the byte at 6, so plain must be the whole
    // image and not just the group.
    const uint8_t* id = plain.data();
    const uint8_t disc = plain[6];
    Bytes out, literal, junk;
    // Joins neighbouring literal pieces into one record. It must run before each seed record and
    // once at the end, or the records would come out of disc order or lose their tail.
    auto flush = [&] {
        if (literal.empty()) return;
        uint8_t n[4];
        store_be32(n, uint32_t(literal.size()));
        out.insert(out.end(), n, n + 4);
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    for (uint64_t at = start; at < start + bytes;) {
        // Stops at the next sector boundary or the end of the group, so only the last piece of the
        // image can be shorter than 32 KiB.
        const uint64_t piece = std::min<uint64_t>(kJunkSectorBytes - at % kJunkSectorBytes, start + bytes - at);
        junk.resize(piece);
        fill_junk(id, disc, at, junk.data(), piece);
        if (std::equal(junk.begin(), junk.end(), plain.begin() + at)) {
            flush();
            uint8_t record[4 + 4 * kJunkSeedWords];
            // The top bit marks a seed record: a full sector is written as 0x80008000. Pieces
            // begin on a sector boundary, so the reader has nothing to skip before filling.
            store_be32(record, uint32_t(piece) | 0x80000000u);
            uint32_t seed[kJunkSeedWords];
            JunkGenerator::seed_words(id, disc, at / kJunkSectorBytes, seed);
            for (int i = 0; i < kJunkSeedWords; ++i) store_be32(record + 4 + 4 * i, seed[i]);
            out.insert(out.end(), record, record + sizeof record);
        } else {
            literal.insert(literal.end(), plain.begin() + at, plain.begin() + at + piece);
        }
        at += piece;
    }
    flush();
    return out;
}


bool check_options(const Bytes& plain, const WiaWriteOptions& o, std::string& error) {
    const uint32_t chunk = o.chunk_bytes;
    const bool power_of_two = chunk && (chunk & (chunk - 1)) == 0;
    // The same sizes as the reader accepts, so a file written here is not refused there for its
    // group size.
    const bool chunk_ok = chunk && chunk <= kMaxBlockBytes &&
                          (chunk % (2u << 20) == 0 || (o.rvz && power_of_two && chunk >= 0x8000 && chunk <= (2u << 20)));
    const bool method_ok = o.rvz ? o.method != Compression::kPurge : o.method != Compression::kZstd;
    if (!chunk_ok || !method_ok) {
        error = text_printf("The %s settings are invalid (group size %u, method %u).", o.rvz ? "RVZ" : "WIA", chunk,
                            unsigned(o.method));
        return false;
    }
    // The lower limit protects the copy of the disc head, the disc byte read in pack_group and the
    // subtraction that sizes the region.
    if (plain.size() < kWiaDiscHeadBytes || plain.size() > kGameCubeDiscBytes) {
        error = "The plain image must hold at least its disc header and fit on a GameCube disc.";
        return false;
    }
    return true;
}

}  // namespace

bool write_wia(const Bytes& plain, const WiaWriteOptions& o, Bytes& file, std::string& error) {
    if (!check_options(plain, o, error)) return false;
    const uint64_t iso = plain.size();
    // Rounds up, so a 5 MiB image in 2 MiB groups has three, the last holding 1 MiB.
    const uint64_t groups = (iso + o.chunk_bytes - 1) / o.chunk_bytes;
    const uint64_t group_entry = o.rvz ? sizeof(RvzGroupEntry) : sizeof(WiaGroupEntry);
    // Holds the place of the header and disc record, which makes file.size() the true file offset
    // for what is appended.
    file.assign(kHeaderBytes + sizeof(WiaDiscRecord), 0);
    // Starts as zeros, so a skipped all-zero group already has the entry the reader takes as
    // zeros: no stored bytes.
    Bytes group_table(groups * group_entry, 0), compressor_data, stored;
    for (uint64_t g = 0; g < groups; ++g) {
        const uint64_t start = g * o.chunk_bytes;
        const uint64_t bytes = std::min<uint64_t>(o.chunk_bytes, iso - start);
        // All-zero groups are stored as nothing.
        if (std::all_of(plain.begin() + start, plain.begin() + start + bytes, [](uint8_t v) { return v == 0; }))
            continue;
        Bytes data;
        uint32_t packed_bytes = 0;
        if (o.rvz && o.pack_junk) {
            data = pack_group(plain, start, bytes);
            packed_bytes = uint32_t(data.size());
        } else {
            data.assign(plain.begin() + start, plain.begin() + start + bytes);
        }
        if (!compress(o.method, o.level, data, stored, compressor_data, error)) return false;
        // Offsets are stored divided by 4, so each group must start on a multiple of 4. The first
        // starts at 0x48 + 0xDC = 0x124, stored as 0x49.
        file.resize(align_up(file.size(), 4), 0);
        // Filled as an RVZ entry for both formats. WIA's entry is its first 8 bytes, so copying
        // only group_entry bytes drops packed_bytes.
        RvzGroupEntry entry{};
        entry.file_offset_div4.set(uint32_t(file.size() / 4));
        // The size is taken after compression, and the flag is set only for RVZ, where the reader
        // strips it; in a WIA entry the bit would count as size.
        entry.stored_bytes.set(uint32_t(stored.size()) | (o.rvz && o.method != Compression::kNone ? 0x80000000u : 0));
        entry.packed_bytes.set(packed_bytes);
        std::memcpy(group_table.data() + g * group_entry, &entry, group_entry);
        file.insert(file.end(), stored.begin(), stored.end());
    }
    // One region from 0x80 (the disc head is kept in the disc record) to the end;
    // its groups still start at 0.
    WiaRegionEntry region{};
    region.disc_offset.set(kWiaDiscHeadBytes);
    region.disc_bytes.set(iso - kWiaDiscHeadBytes);
    region.first_group.set(0);
    region.group_count.set(uint32_t(groups));
    Bytes raw_table(sizeof region);
    std::memcpy(raw_table.data(), &region, sizeof region);
    if (!compress(o.method, o.level, raw_table, stored, compressor_data, error)) return false;
    file.resize(align_up(file.size(), 4), 0);
    const uint64_t raw_offset = file.size(), raw_stored = stored.size();
    file.insert(file.end(), stored.begin(), stored.end());
    // The group table can be compressed only now that each entry has its final offset and size.
    if (!compress(o.method, o.level, group_table, stored, compressor_data, error)) return false;
    file.resize(align_up(file.size(), 4), 0);
    const uint64_t group_offset = file.size(), group_stored = stored.size();
    file.insert(file.end(), stored.begin(), stored.end());

    WiaDiscRecord d{};
    d.disc_type.set(1);   // GameCube
    d.compression.set(uint32_t(o.method));
    d.compression_level.set(uint32_t(o.level));
    d.chunk_bytes.set(o.chunk_bytes);
    std::memcpy(d.disc_head, plain.data(), kWiaDiscHeadBytes);
    d.partition_entry_bytes.set(0x30);
    sha1(nullptr, 0, d.partition_table_sha1);   // the hash of the empty partition table
    d.region_count.set(1);
    d.region_table_offset.set(raw_offset);
    d.region_table_bytes.set(uint32_t(raw_stored));
    d.group_count.set(uint32_t(groups));
    d.group_table_offset.set(group_offset);
    d.group_table_bytes.set(uint32_t(group_stored));
    d.compressor_data_bytes = uint8_t(compressor_data.size());
    std::copy(compressor_data.begin(), compressor_data.end(), d.compressor_data);

    WiaFileHeader h{};
    std::memcpy(h.magic, o.rvz ? "RVZ\x01" : "WIA\x01", 4);
    h.version.set(0x01000000);
    h.version_compatible.set(o.rvz ? 0x00030000 : 0x00090000);
    h.disc_record_bytes.set(uint32_t(sizeof(WiaDiscRecord)));
    h.disc_bytes.set(iso);
    h.file_bytes.set(file.size());
    // The order matters: the disc record must be complete before it is hashed, and its digest must
    // be in the header before the header's own hash is taken. Any field changed after this point
    // makes the reader refuse the file.
    sha1(&d, sizeof d, h.disc_record_sha1);
    sha1(&h, offsetof(WiaFileHeader, header_sha1), h.header_sha1);
    std::memcpy(file.data(), &h, sizeof h);
    std::memcpy(file.data() + kHeaderBytes, &d, sizeof d);
    return true;
}

}  // namespace platform::dvd::disc_image

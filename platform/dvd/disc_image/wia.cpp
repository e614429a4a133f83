// WIA and RVZ: the plain image cut into groups, each stored compressed (or as
// generator seeds for padding, in RVZ). GameCube images only: Wii partitions are
// refused.
#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/decompress.h"
#include "platform/dvd/disc_image/image_reader.h"
#include "platform/dvd/disc_image/junk.h"
#include "platform/base/sha.h"
#include "platform/dvd/disc_image/wia_records.h"

namespace platform::dvd::disc_image {

namespace {

// Opens a WIA or RVZ file as a plain GameCube image that can be read at any disc offset. init
// checks and loads the header, the disc record and the region and group tables, in that order,
// because each step relies on values the one before it has checked. A read then goes from disc
// offset to region, from region to group, and from group to stored bytes, which decode_group
// decompresses, unpurges or unpacks as the format asks. Parts of groups are served from a cache of
// one decoded group, and the scratch buffers and junk generator are shared by successive reads.
constexpr uint64_t kDiscStructOffset = sizeof(WiaFileHeader);
// Caps the record size the header claims before a buffer of that size is allocated.
constexpr uint64_t kMaxDiscStructBytes = 0x1000;
constexpr uint32_t kNewestVersion = 0x01000000;
constexpr uint32_t kWiaOldestVersion = 0x00080000;
constexpr uint32_t kRvzOldestVersion = 0x00030000;
constexpr uint64_t kRawEntryBytes = sizeof(WiaRegionEntry);
constexpr uint64_t kTwoMiB = 2ull << 20;
constexpr uint32_t kDiscTypeGameCube = 1;
// Same value as kJunkRecordFlag but in a different word: this one sits in a group entry's
// stored_bytes, the other in the length word of a packed record.
constexpr uint32_t kRvzCompressedFlag = 0x80000000u;
constexpr uint32_t kJunkRecordFlag = 0x80000000u;

// Fuzzing builds skip the hash checks: a fuzzer cannot forge SHA-1s, and the
// fields behind them need exercising too.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kCheckHashes = false;
#else
constexpr bool kCheckHashes = true;
#endif

bool hash_differs(const uint8_t* digest, const uint8_t* stored) {
    return kCheckHashes && std::memcmp(digest, stored, kSha1DigestBytes) != 0;
}

// A record of the file from its bytes (which hold at least sizeof(Record)).
template <typename Record>
Record record_at(const uint8_t* bytes) {
    // Copying rather than casting the pointer keeps this valid at any alignment. It needs record
    // types that are plain bytes, as the ones in wia_records.h are.
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

// A half-open stretch [start, end) of the disc. Only start is rounded, so end still marks the
// exact last byte and can leave the final group shorter than the others.
struct RawRegion {
    uint64_t start;   // rounded down to 32 KiB: groups hold data from there
    uint64_t end;
    uint64_t first_group;
    uint64_t group_count;
};

// One group entry made uniform for both formats. stored_bytes of 0 means the group is all zeros
// and has no data in the file; packed_bytes of 0 means the decoded data is the plain group itself,
// with no packed records.
struct Group {
    uint64_t file_offset;
    uint32_t stored_bytes;
    bool compressed;
    uint32_t packed_bytes;
};

class WiaReader final : public ImageReader {
public:
    WiaReader(std::shared_ptr<SourceFile> file, bool rvz, bool verify)
        : ImageReader(rvz ? "RVZ" : "WIA", std::move(file)), rvz_(rvz), verify_(verify) {}

    // Must succeed once before read is called. On failure error is set and the members may be half
    // filled, so the reader has to be dropped, as open_wia does.
    bool init(std::string& error) {
        uint8_t header_bytes[sizeof(WiaFileHeader)];
        if (!file_->read(0, header_bytes, sizeof header_bytes, error)) return false;
        const WiaFileHeader header = record_at<WiaFileHeader>(header_bytes);
        const uint32_t version = header.version.get();
        const uint32_t compatible = header.version_compatible.get();
        // Two limits: the file must not demand a reader newer than this one, and must not be older
        // than the first layout understood. An RVZ file of version 01000000 that is compatible
        // down to 00030000 passes both.
        if (compatible > kNewestVersion || version < (rvz_ ? kRvzOldestVersion : kWiaOldestVersion)) {
            error = text_printf("The %s image has version %08x (readable from %08x), which this program cannot read.",
                                form_, version, compatible);
            return false;
        }
        uint8_t digest[kSha1DigestBytes];
        sha1(header_bytes, offsetof(WiaFileHeader, header_sha1), digest);
        if (hash_differs(digest, header.header_sha1)) return damaged("its header fails its hash", error);

        const uint64_t struct_bytes = header.disc_record_bytes.get();
        if (struct_bytes < sizeof(WiaDiscRecord) || struct_bytes > kMaxDiscStructBytes)
            return damaged("its disc record has an invalid size", error);
        // The record may be longer than WiaDiscRecord. The hash covers its full declared length,
        // while only the leading sizeof(WiaDiscRecord) bytes are interpreted.
        std::vector<uint8_t> disc(struct_bytes);
        if (!file_->read(kDiscStructOffset, disc.data(), disc.size(), error)) return false;
        sha1(disc.data(), disc.size(), digest);
        if (hash_differs(digest, header.disc_record_sha1)) return damaged("its disc record fails its hash", error);

        const WiaDiscRecord d = record_at<WiaDiscRecord>(disc.data());
        if (d.disc_type.get() != kDiscTypeGameCube || d.partition_count.get() != 0) {
            error = text_printf("The %s image holds a Wii disc; only GameCube disc images can be read.", form_);
            return false;
        }
        size_ = bound_ = header.disc_bytes.get();
        // The size has to pass before the table limits and the region bounds below are worked out
        // from it.
        if (!check_claimed_size(form_, size_, 1, error)) return false;

        const uint32_t method = d.compression.get();
        // The two formats accept different methods: RVZ has no method 1 (purge), and WIA stops at
        // 4.
        const bool known = rvz_ ? (method == 0 || (method >= 2 && method <= 5)) : method <= 4;
        if (!known) return damaged(text_printf("its compression method %u is unknown", method), error);
        method_ = Compression(method);
        // The length is a byte of the file and can say up to 255, but the array holds 7, so it is
        // clamped first. The method and parameters must be set before the tables load, since the
        // tables are compressed the same way as the groups.
        if (!parse_compressor_data(method_, d.compressor_data,
                                   std::min<uint32_t>(d.compressor_data_bytes, sizeof d.compressor_data), params_,
                                   error))
            return damaged(error, error);

        chunk_bytes_ = d.chunk_bytes.get();
        // A power of two has a single bit set, so clearing its lowest bit leaves 0: 0x20000 &
        // 0x1FFFF is 0, while 0x30000 & 0x2FFFF is 0x20000.
        const bool power_of_two = chunk_bytes_ && (chunk_bytes_ & (chunk_bytes_ - 1)) == 0;
        // Both formats take multiples of 2 MiB; RVZ also takes powers of two from 32 KiB to 2 MiB.
        // So 128 KiB groups are valid in RVZ and refused in WIA, and 3 MiB is refused in both.
        // Each accepted size is a whole number of 32 KiB sectors, which keeps group starts on
        // sector boundaries.
        const bool chunk_ok = chunk_bytes_ && chunk_bytes_ <= kMaxBlockBytes &&
                              (chunk_bytes_ % kTwoMiB == 0 ||
                               (rvz_ && power_of_two && chunk_bytes_ >= kJunkSectorBytes && chunk_bytes_ <= kTwoMiB));
        if (!chunk_ok)
            return damaged(text_printf("its group size %llu is invalid", (unsigned long long)chunk_bytes_), error);
        // Kept apart because read serves the first 0x80 bytes from here, not from a group.
        std::memcpy(disc_head_, d.disc_head, kWiaDiscHeadBytes);

        // No table can need more entries than the image has 32 KiB sectors (plus one per region).
        const uint64_t sectors = (size_ + kJunkSectorBytes - 1) / kJunkSectorBytes;
        const uint64_t raw_count = d.region_count.get();
        const uint64_t group_count = d.group_count.get();
        // Bounding the counts here also bounds the table allocations below. A 100 KiB image has 4
        // sectors, so it may claim at most 5 regions, and with one region at most 5 groups.
        if (raw_count > sectors + 1 || group_count > sectors + raw_count)
            return damaged("its tables claim more entries than the disc can need", error);

        std::vector<uint8_t> raw_table, group_table;
        if (!load_table(d.region_table_offset.get(), d.region_table_bytes.get(), raw_count * kRawEntryBytes,
                        "region table", raw_table, error))
            return false;
        const uint64_t group_entry_bytes = rvz_ ? sizeof(RvzGroupEntry) : sizeof(WiaGroupEntry);
        if (!load_table(d.group_table_offset.get(), d.group_table_bytes.get(), group_count * group_entry_bytes,
                        "group table", group_table, error))
            return false;

        for (uint64_t i = 0; i < group_count; ++i) {
            const uint8_t* g = group_table.data() + i * group_entry_bytes;
            // Both entry types begin with the same two fields, so the shorter WIA record reads
            // either one; the stride of group_entry_bytes steps over RVZ's third field.
            const WiaGroupEntry entry = record_at<WiaGroupEntry>(g);
            const uint32_t size_word = entry.stored_bytes.get();
            // The offset is stored divided by 4 and widened before the multiplication, so files
            // beyond 4 GiB do not wrap. A stored 0x49 means byte 0x124.
            Group group{uint64_t(entry.file_offset_div4.get()) * 4, size_word, method_ != Compression::kNone, 0};
            if (rvz_) {
                // In RVZ the top bit is a flag, not size: 0x80001000 is 0x1000 stored bytes that
                // are compressed. A clear bit leaves that single group uncompressed whatever the
                // file's method.
                group.stored_bytes = size_word & ~kRvzCompressedFlag;
                group.compressed = (size_word & kRvzCompressedFlag) != 0;
                group.packed_bytes = record_at<RvzGroupEntry>(g).packed_bytes.get();
            }
            // A cut file is refused here, as a cut plain image is by its file table,
            // not at the first read past the cut in the middle of a game.
            if (group.stored_bytes != 0 && (group.file_offset > file_->size() ||
                                            group.stored_bytes > file_->size() - group.file_offset))
                return damaged(text_printf("its group %llu lies past the end of the file (the file is cut short)",
                                           (unsigned long long)i),
                               error);
            groups_.push_back(group);
        }
        for (uint64_t i = 0; i < raw_count; ++i) {
            const WiaRegionEntry r = record_at<WiaRegionEntry>(raw_table.data() + i * kRawEntryBytes);
            const uint64_t offset = r.disc_offset.get(), bytes = r.disc_bytes.get();
            const uint64_t first = r.first_group.get(), count = r.group_count.get();
            // The offset is tested before it is subtracted, so the subtraction cannot wrap, and
            // first + count adds two 32-bit values in 64 bits. The last test is what keeps group
            // indexes inside groups_ later on.
            if (offset > size_ || bytes > size_ - offset || first + count > group_count)
                return damaged(text_printf("region %llu of its table lies outside the image or its groups",
                                           (unsigned long long)i), error);
            // The start is rounded down because groups are counted from the sector boundary: a
            // region at 0x80 has its first group at 0. Empty regions are dropped, as rounding
            // would otherwise turn an empty one at 0x80 into [0, 0x80).
            if (bytes) regions_.push_back({offset & ~(kJunkSectorBytes - 1), offset + bytes, first, count});
        }
        // The binary search in read_region_piece needs the regions ordered by start.
        std::sort(regions_.begin(), regions_.end(),
                  [](const RawRegion& a, const RawRegion& b) { return a.start < b.start; });
        return true;
    }

    // Fills out piece by piece, each ending at the edge of the disc head, a gap or a group.
    // Reading 0x100 bytes at 0x40 takes 0x40 bytes from the disc head and the rest from offset
    // 0x80 on. Each successful piece is at least one byte, so the loop ends. After a failure out
    // may be partly written.
    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        while (length > 0) {
            uint64_t piece;
            if (offset < kWiaDiscHeadBytes) {
                piece = std::min(length, kWiaDiscHeadBytes - offset);
                std::memcpy(out, disc_head_ + offset, piece);
            } else if (!read_region_piece(offset, out, length, piece, error)) {
                return false;
            }
            out += piece;
            offset += piece;
            length -= piece;
        }
        return true;
    }

private:
    bool damaged(const std::string& why, std::string& error) {
        error = text_printf("The %s image is damaged: %s.", form_, why.c_str());
        return false;
    }

    // Reads part of [offset, offset + length) from the region holding it;
    // uncovered areas read as zeros.
    bool read_region_piece(uint64_t offset, uint8_t* out, uint64_t length, uint64_t& piece, std::string& error) {
        // Finds the first region starting after offset, so the one before it is the only candidate
        // to hold offset.
        auto next = std::upper_bound(regions_.begin(), regions_.end(), offset,
                                     [](uint64_t value, const RawRegion& r) { return value < r.start; });
        if (next == regions_.begin() || offset >= std::prev(next)->end) {
            // The zeros must stop where the next region begins; after the last region nothing but
            // length limits them.
            const uint64_t gap_end = next == regions_.end() ? UINT64_MAX : next->start;
            piece = std::min(length, gap_end - offset);
            std::memset(out, 0, piece);
            return true;
        }
        const RawRegion& region = *std::prev(next);
        // With a region from 0 and 2 MiB groups, offset 5 MiB gives k = 2, group_start 4 MiB and
        // inner 1 MiB.
        const uint64_t k = (offset - region.start) / chunk_bytes_;
        // A region may list fewer groups than its length needs. Refusing k here also keeps index
        // below the total that init checked.
        if (k >= region.group_count)
            return damaged(text_printf("its group table does not cover disc byte %llu", (unsigned long long)offset),
                           error);
        const uint64_t group_start = region.start + k * chunk_bytes_;
        // The last group of a region ends with the region, so it can be shorter than chunk_bytes_,
        // and the decoders must produce exactly this shorter length.
        const uint64_t group_bytes = std::min(chunk_bytes_, region.end - group_start);
        const uint64_t inner = offset - group_start;
        piece = std::min(length, group_bytes - inner);
        const uint64_t index = region.first_group + k;
        // Handled before any file access: such an entry's file offset was not checked by init and
        // means nothing.
        if (groups_[index].stored_bytes == 0) {
            std::memset(out, 0, piece);
            return true;
        }
        // A whole group asked for is decoded straight into the caller's buffer.
        if (inner == 0 && piece == group_bytes) return decode_group(index, group_start, out, group_bytes, error);
        // The index alone is not enough as a key. Two regions may name the same group at different
        // disc positions or lengths, and junk output depends on the position. The cache's size
        // doubles as the cached length.
        if (index != cached_index_ || group_start != cached_start_ || group_bytes != cache_.size()) {
            // Marked empty before the buffer is overwritten, so a failed decode cannot leave
            // half-decoded bytes that a later read takes for a cached group.
            cached_index_ = UINT64_MAX;
            cache_.resize(group_bytes);
            if (!decode_group(index, group_start, cache_.data(), group_bytes, error)) return false;
            cached_index_ = index;
            cached_start_ = group_start;
        }
        std::memcpy(out, cache_.data() + inner, piece);
        return true;
    }

    bool read_stored(uint64_t offset, uint64_t bytes, std::vector<uint8_t>& out, const char* what,
                     std::string& error) {
        // Checked before allocating, so a damaged size cannot claim gigabytes.
        if (offset > file_->size() || bytes > file_->size() - offset)
            return damaged(text_printf("its %s lies past the end of the file", what), error);
        out.resize(size_t(bytes));
        return file_->read(offset, out.data(), bytes, error);
    }

    // table_bytes is the decoded size worked out from the entry count, and stored_bytes the size
    // in the file. The stored form goes through the same decode as groups, so method_ and params_
    // must already be set.
    bool load_table(uint64_t offset, uint64_t stored_bytes, uint64_t table_bytes, const char* what,
                    std::vector<uint8_t>& out, std::string& error) {
        out.assign(size_t(table_bytes), 0);
        if (table_bytes == 0) return true;   // nothing to decode, whatever is stored
        std::vector<uint8_t> stored;
        if (!read_stored(offset, stored_bytes, stored, what, error)) return false;
        return decode(stored, out.data(), out.size(), 0, what, error);
    }

    // Decodes stored bytes with the file's method into exactly out_size bytes.
    bool decode(const std::vector<uint8_t>& stored, uint8_t* out, size_t out_size, uint64_t group_start,
                const char* what, std::string& error) {
        std::string why;
        // Purge is undone in this class; the other methods go to the shared block decompressor.
        // Either way the reason for a failure lands in why and is wrapped into the full message
        // below.
        const bool ok = method_ == Compression::kPurge
                            ? unpurge(stored, out, out_size, why)
                            : decompress_block(method_, params_, stored.data(), stored.size(), out, out_size, why);
        if (!ok) {
            return damaged(
                text_printf("the %s at disc byte %llu: %s", what, (unsigned long long)group_start, why.c_str()), error);
        }
        return true;
    }

    // Purge: segments of data over zeros, then a SHA-1 of everything before it.
    bool unpurge(const std::vector<uint8_t>& in, uint8_t* out, size_t out_size, std::string& why) {
        // Segments carry only the non-zero runs, so the gaps between them depend on this fill.
        std::fill(out, out + out_size, 0);
        if (in.size() < kSha1DigestBytes) {
            why = "its purge data is truncated";
            return false;
        }
        const size_t body = in.size() - kSha1DigestBytes;
        // The digest is compared only when the reader was opened with verify; its 20 bytes must be
        // present and are left out of body in both cases.
        if (verify_) {
            uint8_t digest[kSha1DigestBytes];
            sha1(in.data(), body, digest);
            if (hash_differs(digest, in.data() + body)) {
                why = "its purge data fails its hash";
                return false;
            }
        }
        size_t at = 0;
        uint64_t written_end = 0;
        while (at < body) {
            if (body - at < 8) {
                why = "its purge data is truncated";
                return false;
            }
            const uint64_t offset = load_be32(in.data() + at), bytes = load_be32(in.data() + at + 4);
            at += 8;
            // Segments must go forward without overlapping, and fit both the output and the
            // remaining input. Testing offset against out_size first keeps the subtraction from
            // wrapping. For a 0x100-byte output, a segment at 0xF0 of 0x20 bytes is refused
            // because only 0x10 remain.
            if (offset < written_end || offset > out_size || bytes > out_size - offset || bytes > body - at) {
                why = "its purge segments run outside the group";
                return false;
            }
            std::memcpy(out + offset, in.data() + at, bytes);
            at += bytes;
            written_end = offset + bytes;
        }
        return true;
    }

    // Decodes group index, which starts at disc byte group_start, into the
    // group_bytes at out.
    bool decode_group(uint64_t index, uint64_t group_start, uint8_t* out, uint64_t group_bytes, std::string& error) {
        const Group& g = groups_[index];
        // A member buffer reused from group to group, so its allocation survives between reads.
        std::vector<uint8_t>& stored = stored_;
        if (!read_stored(g.file_offset, g.stored_bytes, stored, "group data", error)) return false;
        if (!rvz_) return decode(stored, out, group_bytes, group_start, "group", error);

        // Without packing the data is the plain group. An uncompressed group must then have
        // exactly the group's length, since no decoder is there to check it.
        if (g.packed_bytes == 0) {
            if (g.compressed) return decode(stored, out, group_bytes, group_start, "group", error);
            if (stored.size() != group_bytes)
                return damaged(text_printf("the group at disc byte %llu has the wrong size",
                                           (unsigned long long)group_start), error);
            std::memcpy(out, stored.data(), group_bytes);
            return true;
        }
        // Packing adds at most a record header and a seed per piece; anything
        // much larger than the group is damage, not data.
        if (g.packed_bytes > 2 * group_bytes + 0x1000)
            return damaged(text_printf("the group at disc byte %llu claims an impossible packed size",
                                       (unsigned long long)group_start), error);
        // Points at whichever buffer holds the packed records: the stored bytes themselves, or
        // packed_ once they have been decompressed.
        const std::vector<uint8_t>* packed = &stored;
        if (g.compressed) {
            packed_.assign(g.packed_bytes, 0);
            if (!decode(stored, packed_.data(), packed_.size(), group_start, "group", error)) return false;
            packed = &packed_;
        }
        std::string why;
        if (!unpack(*packed, group_start, out, group_bytes, why))
            return damaged(text_printf("the group at disc byte %llu: %s", (unsigned long long)group_start, why.c_str()),
                           error);
        return true;
    }

    // RVZ packing: records of literal bytes or of junk-generator seeds.
    bool unpack(const std::vector<uint8_t>& in, uint64_t group_start, uint8_t* out, size_t out_size, std::string& why) {
        // Each record is a 32-bit length whose top bit marks junk, followed by that many literal
        // bytes or by a seed. 0x00000100 is followed by 256 bytes to copy; 0x80008000 is followed
        // by kJunkSeedWords words that generate 32 KiB.
        size_t at = 0, written = 0;
        while (at < in.size()) {
            if (in.size() - at < 4) {
                why = "its packed records are truncated";
                return false;
            }
            uint32_t n = load_be32(in.data() + at);
            at += 4;
            const bool junk = n & kJunkRecordFlag;
            n &= ~kJunkRecordFlag;
            // written never exceeds out_size, so the subtraction cannot wrap, and this one test
            // covers both kinds of record.
            if (n > out_size - written) {
                why = "its packed records run past the group";
                return false;
            }
            if (junk) {
                if (in.size() - at < kJunkSeedWords * 4) {
                    why = "its packed records are truncated";
                    return false;
                }
                uint32_t seed[kJunkSeedWords];
                for (int i = 0; i < kJunkSeedWords; ++i) seed[i] = load_be32(in.data() + at + 4 * i);
                at += kJunkSeedWords * 4;
                junk_.start(seed);
                // A seed describes junk from the start of a 32 KiB disc sector, so a record that
                // begins inside a sector must discard the part before it. At disc byte 0x8100 that
                // is 0x100 bytes. This is why unpack needs group_start.
                junk_.skip((group_start + written) % kJunkSectorBytes);
                junk_.fill(out + written, n);
            } else {
                if (n > in.size() - at) {
                    why = "its packed records are truncated";
                    return false;
                }
                std::memcpy(out + written, in.data() + at, n);
                at += n;
            }
            written += n;
        }
        // Records that stop early would leave the tail of the caller's buffer unwritten, so a
        // short group is an error.
        if (written != out_size) {
            why = "its packed records do not fill the group";
            return false;
        }
        return true;
    }

    bool rvz_;
    bool verify_;
    Compression method_ = Compression::kNone;
    CompressorParams params_;
    uint64_t chunk_bytes_ = 0;
    uint8_t disc_head_[kWiaDiscHeadBytes] = {};
    std::vector<RawRegion> regions_;
    std::vector<Group> groups_;
    // Scratch and cache that read changes, as it does junk_, so two reads on the same reader must
    // not run at the same time.
    std::vector<uint8_t> stored_, packed_, cache_;
    // UINT64_MAX means nothing is cached. No real group can have it, as group indexes stay below a
    // 32-bit count.
    uint64_t cached_index_ = UINT64_MAX;
    uint64_t cached_start_ = 0;
    JunkGenerator junk_;
};

}  // namespace

// Returns null with error set when init refuses the file. The caller must already know which
// format it holds: rvz selects the entry layout, versions and methods, and init does not compare
// the magic.
std::unique_ptr<ImageReader> open_wia(std::shared_ptr<SourceFile> file, bool rvz, bool verify, std::string& error) {
    auto reader = std::make_unique<WiaReader>(std::move(file), rvz, verify);
    if (!reader->init(error)) return nullptr;
    return reader;
}

}  // namespace platform::dvd::disc_image

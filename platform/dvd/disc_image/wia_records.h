#pragma once
// The fixed-size records of a WIA or RVZ file, in the file's byte order:
// the file header, the disc record after it, and the entries of the region and
// group tables. Filled from the file's bytes with memcpy, read through get().
#include <cstddef>
#include <cstdint>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"

namespace platform::dvd::disc_image {

struct WiaFileHeader {
    char magic[4];                   // "WIA\x01" or "RVZ\x01"
    Be32 version;
    Be32 version_compatible;         // the oldest reader version that can read it
    Be32 disc_record_bytes;
    uint8_t disc_record_sha1[kSha1DigestBytes];
    Be64 disc_bytes;                 // the plain image's size
    Be64 file_bytes;
    uint8_t header_sha1[kSha1DigestBytes];   // of every byte before it
};
static_assert(sizeof(WiaFileHeader) == 0x48);
static_assert(offsetof(WiaFileHeader, disc_record_sha1) == 0x10);
static_assert(offsetof(WiaFileHeader, disc_bytes) == 0x24);
static_assert(offsetof(WiaFileHeader, header_sha1) == 0x34);

inline constexpr size_t kWiaDiscHeadBytes = 0x80;

struct WiaDiscRecord {
    Be32 disc_type;                  // 1 GameCube, 2 Wii
    Be32 compression;
    Be32 compression_level;
    Be32 chunk_bytes;                // the group size
    uint8_t disc_head[kWiaDiscHeadBytes];   // the image's first bytes, kept here
    Be32 partition_count;
    Be32 partition_entry_bytes;
    Be64 partition_table_offset;
    uint8_t partition_table_sha1[kSha1DigestBytes];
    Be32 region_count;
    Be64 region_table_offset;
    Be32 region_table_bytes;         // as stored (compressed)
    Be32 group_count;
    Be64 group_table_offset;
    Be32 group_table_bytes;          // as stored (compressed)
    uint8_t compressor_data_bytes;
    uint8_t compressor_data[7];
};
static_assert(sizeof(WiaDiscRecord) == 0xDC);
static_assert(offsetof(WiaDiscRecord, disc_head) == 0x10);
static_assert(offsetof(WiaDiscRecord, partition_count) == 0x90);
static_assert(offsetof(WiaDiscRecord, partition_table_sha1) == 0xA0);
static_assert(offsetof(WiaDiscRecord, region_count) == 0xB4);
static_assert(offsetof(WiaDiscRecord, region_table_offset) == 0xB8);
static_assert(offsetof(WiaDiscRecord, group_count) == 0xC4);
static_assert(offsetof(WiaDiscRecord, group_table_bytes) == 0xD0);
static_assert(offsetof(WiaDiscRecord, compressor_data) == 0xD5);

// A stretch of the plain image stored as groups (the "raw data" entries).
struct WiaRegionEntry {
    Be64 disc_offset;
    Be64 disc_bytes;
    Be32 first_group;
    Be32 group_count;
};
static_assert(sizeof(WiaRegionEntry) == 0x18);
static_assert(offsetof(WiaRegionEntry, first_group) == 0x10);

struct WiaGroupEntry {
    Be32 file_offset_div4;
    Be32 stored_bytes;
};
static_assert(sizeof(WiaGroupEntry) == 8);

// RVZ's group entry: the top bit of stored_bytes says it is compressed, and
// packed_bytes how much of the group is junk-packed data.
struct RvzGroupEntry {
    Be32 file_offset_div4;
    Be32 stored_bytes;
    Be32 packed_bytes;
};
static_assert(sizeof(RvzGroupEntry) == 12);

}  // namespace platform::dvd::disc_image

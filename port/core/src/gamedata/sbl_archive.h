#pragma once
// SBL archives (an image of console memory with 32-bit big-endian offsets)
// translated into host records with native pointers, driven by type descriptors.
// Raw payloads stay in the file and are pointed at. Main thread only.
#include <cstddef>
#include <cstdint>

struct SblTypeDesc;

using SblSizeCallback = int64_t (*)(const void* host);
using SblSelectCallback = int (*)(const void* host);
using SblLengthCallback = int (*)(const uint8_t* element);

enum SblFieldKind : uint8_t {
    kSblU8 = 0,
    kSblI8 = 1,
    kSblU16 = 2,
    kSblI16 = 3,
    kSblU32 = 4,
    kSblI32 = 5,
    kSblF32 = 6,
    kSblPointer = 7,
};

enum SblPointerForm : uint8_t {
    kSblStruct = 0,
    kSblArray = 1,
    kSblPointerTable = 2,
    kSblRaw = 3,
    kSblText = 4,
    kSblReference = 5,
    kSblArrayTable = 6,
    kSblOpaque = 7,
};

constexpr uint8_t kSblFlagExtent = 1;   // form 3: record the extent; form 1: count by distance

struct SblFieldDesc {
    uint16_t file_offset;
    uint16_t host_offset;
    uint8_t kind;
    uint8_t count;
    uint8_t form;
    uint8_t spare;
    const SblTypeDesc* child;
    SblSizeCallback size;
    SblSelectCallback select;
    const char* name;
    uint8_t flags;
};

struct SblTypeDesc {
    const char* name;
    uint16_t file_size;
    uint16_t host_size;
    const SblFieldDesc* fields;
    uint32_t field_count;
    SblLengthCallback ends_array;
};

struct SblArchiveStats {
    uint32_t structures;
    uint64_t host_bytes;
    uint32_t relocations;
    uint32_t explained;
    uint32_t unrelocated_pointers;
    uint32_t relocated_scalars;
    uint32_t opaque_pointers;
    uint32_t two_types;
    uint32_t raw_pointers;
    uint64_t raw_bytes;
    uint32_t extents;
    uint32_t deepest;
    uint32_t depth_limit_hits;
};

struct SblArchive;

constexpr uint32_t kSblNoSymbol = 0xFFFFFFFF;
// The largest model archive the game reads.
constexpr uint32_t kModelArchiveMaxBytes = 0x4000000;
constexpr int32_t kSblMaxDepth = 512;

SblArchive* archive_open(const uint8_t* file, size_t size);
SblArchive* archive_open_raw(const uint8_t* buffer, size_t size, uint32_t base, void* arena, size_t arena_size);
uint32_t archive_find_public(SblArchive* ctx, const char* name);
void* archive_translate(SblArchive* ctx, const SblTypeDesc* type, uint32_t offset);
const SblArchiveStats* archive_stats(SblArchive* ctx);
void archive_type_stats(SblArchive* ctx, void (*callback)(const char* type, uint32_t structures, uint64_t bytes,
                                                          void* user),
                        void* user);
int archive_arena_overflowed(SblArchive* ctx);
void archive_release(SblArchive* ctx);
void archive_close(SblArchive* ctx);
SblArchive* archive_open_list();
void archive_close_newer(SblArchive* ctx);
uint32_t archive_array_extent(const void* address);
int archive_contains(const void* address);
// 1 when all `size` bytes from `address` lie in the data of one open archive.
int archive_contains_range(const void* address, size_t size);

const uint8_t* archive_data(SblArchive* ctx);
uint32_t archive_data_size(SblArchive* ctx);
uint32_t archive_reloc_count(SblArchive* ctx);
uint32_t archive_reloc_at(SblArchive* ctx, uint32_t i);
int archive_is_relocated(SblArchive* ctx, uint32_t offset);
int archive_is_explained(SblArchive* ctx, uint32_t offset);
uint32_t archive_unexplained_relocs(SblArchive* ctx, uint32_t* out, uint32_t capacity);
const char* archive_block_type_at(SblArchive* ctx, uint32_t offset, uint32_t* out_start);
uint64_t archive_digest(SblArchive* ctx);

#pragma once
// The disc-image library's call interface: open a GameCube disc image held in
// any supported container (plain ISO/GCM, CISO, GCZ, TGC, WIA, RVZ, WBFS), read
// its header, its data partition's file table, files and main.dol, and the plain
// image itself. Calls that return a status give 0 for success; on failure the
// reason is one sentence from nod_error_message on the calling thread.
//
// Threads: any thread may call any function. A disc's handles share one reader,
// which serialises its own reads; one handle's position must not be moved by two
// threads at once. Every handle keeps the image alive, so partitions and files
// stay readable after their disc handle is freed.
#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque: a disc, a partition or a file; nod_free releases any of them.
struct NodHandle;

// The caller's byte source. read_at returns the bytes read (short only at the end
// of the source) or -1; size returns the source's length or -1. The library owns
// the source after a successful open and calls close exactly once.
struct NodDiscStream {
    void* user;
    int64_t (*read_at)(void* user, int64_t offset, void* buffer, uint64_t length);
    int64_t (*size)(void* user);
    void (*close)(void* user);
};

struct NodDiscOptions {
    // Non-zero: read a plain image that lacks the GameCube magic (some homebrew
    // and prototype images) instead of refusing it as an unknown container.
    uint32_t accept_missing_magic;
    // Non-zero: check the per-block checksums that some containers carry (GCZ
    // Adler-32, WIA purge SHA-1) on every read; opens that only probe the header
    // pass 0.
    uint32_t verify_checksums;
};
static_assert(sizeof(NodDiscOptions) == 8);

enum NodPartitionKind : uint32_t { kNodPartitionData = 0 };

// One block of bytes the partition owns; valid while the partition is open.
struct NodBytes {
    const uint8_t* data;
    uint64_t length;
};
static_assert(sizeof(NodBytes) == 16);

// What nod_partition_meta reports. The last four pairs exist on Wii partitions
// only and are always empty for GameCube discs.
struct NodPartitionMeta {
    NodBytes boot;        // the disc header "boot.bin", 0x440 bytes
    NodBytes bi2;         // "bi2.bin", 0x2000 bytes
    NodBytes apploader;   // header, code and trailer
    NodBytes dol;         // main.dol
    NodBytes fst;         // the file table with its names
    NodBytes ticket;
    NodBytes tmd;
    NodBytes cert_chain;
    NodBytes h3_table;
};
static_assert(sizeof(NodPartitionMeta) == 144);
static_assert(offsetof(NodPartitionMeta, dol) == 48);

// Called for every file-table entry after the root, in table order: the entry's
// index, its kind (1 directory, 0 file), its name, and its size (file) or the
// index one past its subtree (directory). The walk goes on at the returned index;
// a value not past the current index ends it.
using NodFstCallback = uint32_t (*)(uint32_t index, uint32_t kind, const char* name, uint32_t value,
                                    void* user);

int32_t nod_disc_open_stream(const NodDiscStream* stream, const NodDiscOptions* options, NodHandle** out_disc);
int32_t nod_disc_open_partition_kind(NodHandle* disc, uint32_t kind, const void* options,
                                     NodHandle** out_partition);
// Fills the first 0x400 bytes of the plain image into a 1024-byte buffer.
int32_t nod_disc_header(NodHandle* disc, void* out_1024);
uint64_t nod_disc_size(NodHandle* disc);
// The container's form as its messages name it ("ISO/GCM", "CISO", "WBFS", ...; "" for no disc).
const char* nod_disc_form(NodHandle* disc);
// The block size when the container cannot say where the plain image ends inside its
// last block (CISO and WBFS store that block whole, and a writer may have padded it:
// the image then reads as the padded size), else 0.
uint64_t nod_disc_end_block_bytes(NodHandle* disc);
int32_t nod_partition_iterate_fst(NodHandle* partition, NodFstCallback callback, void* user);
int32_t nod_partition_meta(NodHandle* partition, NodPartitionMeta* out);
int32_t nod_partition_open_file(NodHandle* partition, uint32_t fst_index, NodHandle** out_file);
// Reads from the handle's position: a disc yields the plain image, a file its
// bytes. Returns the count, 0 at the end, negative on error.
int64_t nod_read(NodHandle* handle, void* buffer, uint64_t length);
// whence: 0 from the start, 1 from the position, 2 from the end. Returns the new
// position, negative on error.
int64_t nod_seek(NodHandle* handle, int64_t offset, int32_t whence);
const char* nod_error_message();
void nod_free(NodHandle* handle);

}  // extern "C"

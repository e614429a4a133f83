#pragma once
// Test discs: a small GCM content set, container builders written from the
// format descriptions (WIA, RVZ, TGC, WBFS), and helpers around the nod calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/decompress.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/nod.h"

namespace disc_test {

using Bytes = std::vector<uint8_t>;
using platform::dvd::disc_image::Compression;

// A content set with nested directories, an empty file, sizes that straddle
// block edges and a DOL with text and data sections.
platform::dvd::disc_image::GcmContent sample_content();
Bytes sample_gcm(bool junk_padding = false);
// Deterministic bytes that do not compress to nothing.
Bytes pattern_bytes(size_t count, uint32_t seed);

struct WiaOptions {
    bool rvz = false;
    Compression method = Compression::kNone;
    uint32_t chunk_bytes = 2u << 20;
    bool pack_junk = false;   // RVZ: store junk sectors as seeds
};
Bytes build_wia(const Bytes& plain, const WiaOptions& options);

// A TGC holding `plain` whose file area is moved by `shift` bytes in the
// virtual image; `expected` receives the plain image the TGC stands for.
Bytes build_tgc(const Bytes& plain, uint32_t shift, Bytes& expected);

Bytes build_wbfs(const Bytes& plain, uint32_t block_shift);

// Owns a disc handle.
struct DiscPtr {
    NodHandle* handle = nullptr;
    DiscPtr() = default;
    explicit DiscPtr(NodHandle* h) : handle(h) {}
    DiscPtr(DiscPtr&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    ~DiscPtr() { nod_free(handle); }
    NodHandle* get() const { return handle; }
};

// Opens an image held in memory; on failure the handle is null and `error` says why.
DiscPtr open_bytes(const Bytes& image, std::string& error, uint32_t verify = 1, uint32_t accept_missing_magic = 0);
// Reads the whole plain image through the disc handle, in pieces of `piece` bytes.
bool read_whole(NodHandle* disc, Bytes& out, size_t piece = 1 << 20);
// Every file of the partition: path -> bytes read through a file handle.
struct FileRecord {
    std::string path;
    Bytes data;
};
bool read_all_files(NodHandle* partition, std::vector<FileRecord>& out, std::string& error);

// Checks through the nod calls that `image` serves `plain` byte for byte (whole,
// at random offsets and lengths, and file by file against `content`). Containers
// that do not store the size may report a larger one, read as zeros.
void expect_serves(const Bytes& image, const Bytes& plain, const platform::dvd::disc_image::GcmContent& content,
                   bool size_is_estimate = false);

}  // namespace disc_test

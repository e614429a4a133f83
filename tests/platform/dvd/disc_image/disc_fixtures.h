#pragma once
// Helpers around the nod calls for the disc-image tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/nod.h"
#include "tests/platform/dvd/disc_image/container_builders.h"

namespace disc_test {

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
    uint32_t index;   // in the file table
};
bool read_all_files(NodHandle* partition, std::vector<FileRecord>& out, std::string& error);

// Checks through the nod calls that `image` serves `plain` byte for byte (whole,
// at random offsets and lengths, and file by file against `content`). Containers
// that do not store the size may report a larger one, read as zeros.
void expect_serves(const Bytes& image, const Bytes& plain, const platform::dvd::disc_image::GcmContent& content,
                   bool size_is_estimate = false);

}  // namespace disc_test

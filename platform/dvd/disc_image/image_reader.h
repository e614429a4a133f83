#pragma once
// The reader of one container form: it answers "these bytes of the plain image"
// and knows the plain image's size. open_image tells the forms apart by content.
//
// Threads: a reader is not thread-safe; its owner (the disc) serialises calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/nod.h"

namespace platform::dvd::disc_image {

// The largest plain image any GameCube disc has: 712,880 sectors of 2048 bytes.
inline constexpr uint64_t kGameCubeDiscBytes = 0x57058000;
// The console's main memory; nothing the console loads whole (main.dol, the file
// table, the apploader) can be larger.
inline constexpr uint64_t kConsoleMemoryBytes = 0x1800000;
// Bound for a container's block or group size, so a damaged header cannot make
// us allocate gigabytes.
inline constexpr uint64_t kMaxBlockBytes = 64ull << 20;

// The caller's stream, read with exact-length checks.
class SourceFile {
public:
    explicit SourceFile(const NodDiscStream& stream);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // False when the stream cannot report its size.
    bool init(std::string& error);
    uint64_t size() const { return size_; }
    // Exactly `length` bytes at `offset`, or false with the reason.
    bool read(uint64_t offset, void* out, uint64_t length, std::string& error);
    // After a failed open the caller keeps its stream: forget the close callback.
    void disown() { stream_.close = nullptr; }

private:
    NodDiscStream stream_;
    uint64_t size_ = 0;
};

class ImageReader {
public:
    virtual ~ImageReader() = default;
    // Exactly `length` bytes of the plain image at `offset`, where
    // offset + length <= bound(); areas a container does not store read as zero.
    virtual bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) = 0;
    // The plain image's size (an estimate for containers that do not store it).
    uint64_t size() const { return size_; }
    // The highest offset the container can address; equals size() when stored.
    uint64_t bound() const { return bound_; }
    const char* form() const { return form_; }
    // The block size when the form cannot say where the plain image ends inside its
    // last block, which it stores whole: a writer may have padded that block, and the
    // image reads as that long. 0 when the end is known.
    uint64_t end_block_bytes() const { return end_block_bytes_; }

protected:
    ImageReader(const char* form, std::shared_ptr<SourceFile> file) : form_(form), file_(std::move(file)) {}
    const char* form_;
    std::shared_ptr<SourceFile> file_;
    uint64_t size_ = 0;
    uint64_t bound_ = 0;
    uint64_t end_block_bytes_ = 0;
};

struct OpenSettings {
    bool accept_missing_magic = false;
    bool verify_checksums = false;
};

// Detects the container by its content and checks the plain image's header.
std::unique_ptr<ImageReader> open_image(std::shared_ptr<SourceFile> file, const OpenSettings& settings,
                                        std::string& error);

// One opener per form; each checks its container header and tables.
std::unique_ptr<ImageReader> open_gcm(std::shared_ptr<SourceFile> file, std::string& error);
std::unique_ptr<ImageReader> open_ciso(std::shared_ptr<SourceFile> file, std::string& error);
// A CISO file's header: the block size, then one byte a block telling whether it is stored.
inline constexpr uint64_t kCisoHeaderBytes = 0x8000;
inline constexpr uint32_t kCisoMapEntries = 0x7FF8;
std::unique_ptr<ImageReader> open_gcz(std::shared_ptr<SourceFile> file, bool verify, std::string& error);
std::unique_ptr<ImageReader> open_tgc(std::shared_ptr<SourceFile> file, std::string& error);
std::unique_ptr<ImageReader> open_wbfs(std::shared_ptr<SourceFile> file, std::string& error);
std::unique_ptr<ImageReader> open_wia(std::shared_ptr<SourceFile> file, bool rvz, bool verify, std::string& error);

// False with a sentence when a container claims a plain image larger than any
// GameCube disc (allowing for rounding up to its block size): reading such an
// image to the end would never finish.
bool check_claimed_size(const char* form, uint64_t size, uint64_t block_bytes, std::string& error);

// "01 c0 0b b1"-style text of a few bytes, for messages.
std::string hex_bytes(const uint8_t* bytes, size_t count);
// printf into a std::string, for the one-sentence error texts.
std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "1 byte", "2 bytes": a size as the error texts name it.
std::string byte_count(uint64_t bytes);

}  // namespace platform::dvd::disc_image

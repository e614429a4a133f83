// GCZ: zlib-compressed blocks with a pointer table and Adler-32 of the stored bytes.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/decompress.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

constexpr uint64_t kGczHeaderBytes = 0x20;
// A pointer with this bit set marks a block stored uncompressed; the other bits are its offset
// from data_start_.
constexpr uint64_t kGczRawFlag = 1ull << 63;

// Keeps one decoded block, so small reads in sequence decode it once. init() must succeed before
// the first read, and reads change the shared buffers, so they must not overlap.
class GczReader final : public ImageReader {
public:
    GczReader(std::shared_ptr<SourceFile> file, bool verify) : ImageReader("GCZ", std::move(file)), verify_(verify) {}

    bool init(std::string& error) {
        uint8_t header[kGczHeaderBytes];
        if (!file_->read(0, header, sizeof header, error)) return false;
        const uint64_t compressed_bytes = load_le64(header + 0x08);
        const uint64_t data_bytes = load_le64(header + 0x10);
        block_bytes_ = load_le32(header + 0x18);
        const uint64_t count = load_le32(header + 0x1C);
        // Zero would divide by zero below, and the upper limit bounds the block buffer.
        if (block_bytes_ == 0 || block_bytes_ > kMaxBlockBytes) {
            error = text_printf("The GCZ image is damaged: its block size %llu is invalid.",
                                (unsigned long long)block_bytes_);
            return false;
        }
        // The count must be the data size rounded up to whole blocks: 100000 bytes in blocks of
        // 32768 need 4.
        if (data_bytes == 0 || count != (data_bytes + block_bytes_ - 1) / block_bytes_) {
            error = text_printf("The GCZ image is damaged: %llu %s cannot hold its %s.", (unsigned long long)count,
                                count == 1 ? "block" : "blocks", byte_count(data_bytes).c_str());
            return false;
        }
        if (!check_claimed_size(form_, data_bytes, 1, error)) return false;
        // Each block has an 8-byte pointer and a 4-byte checksum. The count comes from 32 bits, so
        // this cannot overflow.
        data_start_ = kGczHeaderBytes + 12 * count;
        // The first test keeps the subtraction from wrapping. Passing it also means the tables fit
        // in the file, which bounds the allocation below.
        if (data_start_ > file_->size() || compressed_bytes > file_->size() - data_start_) {
            error = "The GCZ image is truncated: its tables or its data run past the end of the file.";
            return false;
        }
        compressed_bytes_ = compressed_bytes;
        std::vector<uint8_t> tables(size_t(12 * count));
        if (!file_->read(kGczHeaderBytes, tables.data(), tables.size(), error)) return false;
        pointers_.resize(count);
        hashes_.resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            pointers_[i] = load_le64(tables.data() + 8 * i);
            // The checksums follow as a second array after all the pointers, not interleaved with
            // them.
            hashes_[i] = load_le32(tables.data() + 8 * count + 4 * i);
        }
        size_ = bound_ = data_bytes;
        block_.resize(size_t(block_bytes_));
        return true;
    }

    // Splits the range at block borders. With blocks of 32768, 30000 bytes from offset 40000 come
    // as 25536 bytes of block 1 from its byte 7232, then 4464 bytes of block 2. The range must lie
    // within size_, since the index goes straight into the pointer table.
    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        while (length > 0) {
            const uint64_t index = offset / block_bytes_;
            const uint64_t inner = offset % block_bytes_;
            const uint64_t piece = std::min(length, block_bytes_ - inner);
            if (index != cached_ && !load_block(index, error)) return false;
            std::memcpy(out, block_.data() + inner, piece);
            out += piece;
            offset += piece;
            length -= piece;
        }
        return true;
    }

private:
    bool load_block(uint64_t index, std::string& error) {
        // Forgotten first, because a failed decode can leave block_ half overwritten; the old
        // index would then serve wrong bytes on a later read.
        cached_ = UINT64_MAX;
        const bool raw = pointers_[index] & kGczRawFlag;
        const uint64_t start = pointers_[index] & ~kGczRawFlag;
        // No lengths are stored: a block ends where the next one starts, and the last ends with
        // the compressed data. The neighbour's raw flag has to be masked off too.
        const uint64_t end =
            index + 1 < pointers_.size() ? pointers_[index + 1] & ~kGczRawFlag : compressed_bytes_;
        // Together with the size check in init(), this keeps the read inside the file. A raw block
        // must fill the block exactly, and a compressed one may not be larger than it.
        if (end < start || end > compressed_bytes_ || end - start > block_bytes_ ||
            (raw && end - start != block_bytes_) || start == end) {
            error = text_printf("The GCZ image is damaged: block %llu points outside its data.",
                                (unsigned long long)index);
            return false;
        }
        stored_.resize(size_t(end - start));
        if (!file_->read(data_start_ + start, stored_.data(), stored_.size(), error)) return false;
        // The checksum covers the stored bytes, so it is tested before decoding and applies to raw
        // blocks too.
        if (verify_ && adler32(1, stored_.data(), uInt(stored_.size())) != hashes_[index]) {
            error = text_printf("The GCZ image is damaged: block %llu fails its checksum.", (unsigned long long)index);
            return false;
        }
        if (raw) {
            std::memcpy(block_.data(), stored_.data(), stored_.size());
        } else {
            std::string why;
            // The last block must also decode to a full block, even where size_ ends partway
            // through it.
            if (!inflate_zlib(stored_.data(), stored_.size(), block_.data(), block_.size(), why)) {
                error = text_printf("The GCZ image is damaged: block %llu: %s.", (unsigned long long)index,
                                    why.c_str());
                return false;
            }
        }
        // Set only now that block_ is complete.
        cached_ = index;
        return true;
    }

    bool verify_;
    uint64_t block_bytes_ = 0;
    uint64_t data_start_ = 0;
    uint64_t compressed_bytes_ = 0;
    std::vector<uint64_t> pointers_;
    std::vector<uint32_t> hashes_;
    std::vector<uint8_t> stored_;
    std::vector<uint8_t> block_;
    // Matches no block, as the count fits 32 bits, so the first read always loads.
    uint64_t cached_ = UINT64_MAX;
};

}  // namespace

// The constructor cannot report failure, so all work on the file is left to init(); when that
// fails, the reader and its share of the file are released here.
std::unique_ptr<ImageReader> open_gcz(std::shared_ptr<SourceFile> file, bool verify, std::string& error) {
    auto reader = std::make_unique<GczReader>(std::move(file), verify);
    if (!reader->init(error)) return nullptr;
    return reader;
}

}  // namespace platform::dvd::disc_image

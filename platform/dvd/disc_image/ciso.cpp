// CISO: a map of present blocks; absent blocks read as zeros.
#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

constexpr uint32_t kCisoMinBlockBytes = 0x8000;

class CisoReader final : public ImageReader {
public:
    CisoReader(std::shared_ptr<SourceFile> file, uint32_t block_bytes, const uint8_t* map)
        : ImageReader("CISO", std::move(file)), block_bytes_(block_bytes), rank_(kCisoMapEntries, -1) {
        int64_t stored = 0;
        for (uint32_t i = 0; i < kCisoMapEntries; ++i) {
            // Map values other than 1 count as absent.
            if (map[8 + i] == 1) {
                rank_[i] = stored++;
                last_stored_ = i;
                size_ = uint64_t(i + 1) * block_bytes;
            }
        }
        bound_ = uint64_t(kCisoMapEntries) * block_bytes;
    }

    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        while (length > 0) {
            const uint64_t block = offset / block_bytes_;
            const uint64_t inner = offset % block_bytes_;
            const uint64_t piece = std::min(length, block_bytes_ - inner);
            if (block >= kCisoMapEntries || rank_[block] < 0) {
                std::memset(out, 0, piece);
            } else {
                const uint64_t at = kCisoHeaderBytes + uint64_t(rank_[block]) * block_bytes_ + inner;
                uint64_t available = piece;
                // Some writers cut the last stored block short; its missing tail is zeros.
                if (block == last_stored_) {
                    available = at >= file_->size() ? 0 : std::min(piece, file_->size() - at);
                    std::memset(out + available, 0, piece - available);
                }
                if (available && !file_->read(at, out, available, error)) return false;
            }
            out += piece;
            offset += piece;
            length -= piece;
        }
        return true;
    }

private:
    uint64_t block_bytes_;
    std::vector<int64_t> rank_;
    uint64_t last_stored_ = UINT64_MAX;
};

}  // namespace

std::unique_ptr<ImageReader> open_ciso(std::shared_ptr<SourceFile> file, std::string& error) {
    std::vector<uint8_t> header(kCisoHeaderBytes);
    const uint32_t block_bytes =
        file->size() >= 8 && file->read(0, header.data(), 8, error) ? load_le32(header.data() + 4) : 0;
    if (block_bytes < kCisoMinBlockBytes || (block_bytes & (block_bytes - 1)) != 0) {
        error = text_printf("The file starts with CISO, but its block size %u is not that of a GameCube CISO image "
                            "(a power of two of at least 32 KiB); it may be another console's compressed ISO.",
                            block_bytes);
        return nullptr;
    }
    if (file->size() < kCisoHeaderBytes) {
        error = "The CISO image is truncated: its header and block map are incomplete.";
        return nullptr;
    }
    if (!file->read(0, header.data(), kCisoHeaderBytes, error)) return nullptr;
    const uint64_t file_bytes = file->size();
    auto reader = std::make_unique<CisoReader>(std::move(file), block_bytes, header.data());
    if (!check_claimed_size("CISO", reader->size(), block_bytes, error)) return nullptr;
    // A cut file is refused here, as a cut plain image is by its file table, not at the
    // first read past the cut; only the last stored block may end short (some writers do).
    uint64_t stored = 0;
    for (uint32_t i = 0; i < kCisoMapEntries; ++i) stored += header[8 + i] == 1;
    if (stored != 0 && file_bytes <= kCisoHeaderBytes + (stored - 1) * block_bytes) {
        error = text_printf("The CISO image is truncated: its block map lists %llu stored blocks, but the file holds "
                            "only %llu whole ones.",
                            (unsigned long long)stored,
                            (unsigned long long)((file_bytes - kCisoHeaderBytes) / block_bytes));
        return nullptr;
    }
    return reader;
}

}  // namespace platform::dvd::disc_image

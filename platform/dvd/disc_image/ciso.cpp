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
    // `held` is the plain image's size: the blocks up to the last stored one, that one
    // as far as the file goes.
    CisoReader(std::shared_ptr<SourceFile> file, uint32_t block_bytes, const uint8_t* map, uint64_t held)
        : ImageReader("CISO", std::move(file)), block_bytes_(block_bytes), rank_(kCisoMapEntries, -1) {
        int64_t stored = 0;
        // Map values other than 1 count as absent.
        for (uint32_t i = 0; i < kCisoMapEntries; ++i)
            if (map[8 + i] == 1) rank_[i] = stored++;
        size_ = bound_ = held;
        // A last block that ends with the image tells its end; a whole one (short of the
        // largest disc, where the image is cut) may be padding.
        if (held != 0 && held % block_bytes == 0 && held < kGameCubeDiscBytes) end_block_bytes_ = block_bytes;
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
                if (!file_->read(at, out, piece, error)) return false;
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
    uint64_t stored = 0, last_stored = 0;
    for (uint32_t i = 0; i < kCisoMapEntries; ++i) {
        if (header[8 + i] != 1) continue;
        ++stored;
        last_stored = i;
    }
    // A map reaching past the largest disc is damage, not a cut.
    if (stored != 0 && !check_claimed_size("CISO", (last_stored + 1) * block_bytes, block_bytes, error)) return nullptr;
    // A cut file is refused here, or by the file table as a cut plain image is, not at
    // the first read past the cut. Only the last stored block may end short (some
    // writers end it with the image); the image is as long as that block goes.
    if (stored != 0 && file_bytes <= kCisoHeaderBytes + (stored - 1) * block_bytes) {
        error = text_printf("The CISO image is truncated: its block map lists %llu stored blocks, but the file holds "
                            "only %llu whole ones.",
                            (unsigned long long)stored,
                            (unsigned long long)((file_bytes - kCisoHeaderBytes) / block_bytes));
        return nullptr;
    }
    const uint64_t last_block_bytes =
        stored == 0 ? 0 : std::min<uint64_t>(block_bytes, file_bytes - kCisoHeaderBytes - (stored - 1) * block_bytes);
    const uint64_t held = stored == 0 ? 0 : last_stored * block_bytes + last_block_bytes;
    // A last block filled up to the block size may run past the largest disc: the
    // plain image ends there.
    return std::make_unique<CisoReader>(std::move(file), block_bytes, header.data(),
                                        std::min(held, kGameCubeDiscBytes));
}

}  // namespace platform::dvd::disc_image

// WBFS: a disc slot's block table maps fixed-size disc blocks into the file;
// unmapped blocks read as zeros. Only slot 0 of a single file is read.
#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

// Wii sectors of a maximal (dual-layer) disc; the format sizes its tables by it.
constexpr uint64_t kWbfsMaxDiscSectors = 286864;
constexpr uint32_t kWiiSectorShift = 15;
constexpr uint64_t kDiscInfoHeaderCopyBytes = 0x100;

class WbfsReader final : public ImageReader {
public:
    explicit WbfsReader(std::shared_ptr<SourceFile> file) : ImageReader("WBFS", std::move(file)) {}

    bool init(std::string& error) {
        uint8_t header[0x0D];
        if (!file_->read(0, header, sizeof header, error)) return false;
        const uint32_t hd_shift = header[8];
        block_shift_ = header[9];
        if (hd_shift < 9 || hd_shift > 12 || block_shift_ < kWiiSectorShift || block_shift_ > 30) {
            error = text_printf("The WBFS image is damaged: its sector sizes (2^%u and 2^%u bytes) are invalid.",
                                hd_shift, block_shift_);
            return false;
        }
        if (header[0x0C] == 0) {
            error = "The WBFS image holds no disc in its first slot.";
            return false;
        }
        const uint64_t hd_sector = 1ull << hd_shift;
        const uint64_t blocks = kWbfsMaxDiscSectors >> (block_shift_ - kWiiSectorShift);
        std::vector<uint8_t> table(size_t(2 * blocks));
        if (!file_->read(hd_sector + kDiscInfoHeaderCopyBytes, table.data(), table.size(), error)) return false;
        map_.resize(blocks);
        uint64_t last = 0;
        bool any = false;
        for (uint64_t b = 0; b < blocks; ++b) {
            map_[b] = load_be16(table.data() + 2 * b);
            if (map_[b]) last = b, any = true;
        }
        if (any && !check_claimed_size(form_, (last + 1) << block_shift_, 1ull << block_shift_, error)) return false;
        // A cut file is refused here, or by the file table as a cut plain image is, not
        // at the first read past the cut. Only the image's last block may end short, with
        // the file; the image is as long as that block goes, never past the largest disc.
        const uint64_t block_bytes = 1ull << block_shift_;
        const uint64_t file_bytes = file_->size();
        for (uint64_t b = 0; b <= last && any; ++b) {
            if (!map_[b]) continue;
            const uint64_t at = uint64_t(map_[b]) << block_shift_;
            if (at + block_bytes <= file_bytes || (b == last && at < file_bytes)) continue;
            error = text_printf("The WBFS image is truncated: its block table places disc block %llu (%llu bytes) "
                                "at byte %llu, but the file ends at byte %llu.",
                                (unsigned long long)b, (unsigned long long)block_bytes, (unsigned long long)at,
                                (unsigned long long)file_bytes);
            return false;
        }
        if (any) {
            const uint64_t at = uint64_t(map_[last]) << block_shift_;
            size_ = std::min(last * block_bytes + std::min(block_bytes, file_bytes - at), kGameCubeDiscBytes);
            // A whole last block short of the largest disc may be its writer's padding.
            if (size_ % block_bytes == 0 && size_ < kGameCubeDiscBytes) end_block_bytes_ = block_bytes;
        }
        bound_ = size_;
        return true;
    }

    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        const uint64_t block_bytes = 1ull << block_shift_;
        while (length > 0) {
            const uint64_t block = offset >> block_shift_;
            const uint64_t inner = offset & (block_bytes - 1);
            const uint64_t piece = std::min(length, block_bytes - inner);
            // Block 0 of the file holds the WBFS header, so 0 means "not stored".
            if (block >= map_.size() || map_[block] == 0) {
                std::memset(out, 0, piece);
            } else if (!file_->read((uint64_t(map_[block]) << block_shift_) + inner, out, piece, error)) {
                return false;
            }
            out += piece;
            offset += piece;
            length -= piece;
        }
        return true;
    }

private:
    uint32_t block_shift_ = 0;
    std::vector<uint16_t> map_;
};

}  // namespace

std::unique_ptr<ImageReader> open_wbfs(std::shared_ptr<SourceFile> file, std::string& error) {
    auto reader = std::make_unique<WbfsReader>(std::move(file));
    if (!reader->init(error)) return nullptr;
    return reader;
}

}  // namespace platform::dvd::disc_image

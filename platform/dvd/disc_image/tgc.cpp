// TGC: a GameCube image wrapped for demo discs. The system area sits after the
// TGC header, the file area is moved; the DOL and FST offsets in the disc header
// are patched on the fly.
#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/gcm.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

// Presents a TGC file as a plain disc image. init reads the header and derives the layout; read
// then splits a request over three zones: the system area, a gap of zeros and the moved file area.
// Reads that touch the disc header's DOL and FST offsets get the values init prepared, so init
// must succeed first.
constexpr uint64_t kTgcHeaderBytes = 0x38;

class TgcReader final : public ImageReader {
public:
    explicit TgcReader(std::shared_ptr<SourceFile> file) : ImageReader("TGC", std::move(file)) {}

    bool init(std::string& error) {
        uint8_t header[kTgcHeaderBytes];
        if (file_->size() < sizeof header || !file_->read(0, header, sizeof header, error)) {
            error = "The TGC image is truncated: its header is incomplete.";
            return false;
        }
        header_bytes_ = load_be32(header + 0x08);
        const uint64_t fst_real = load_be32(header + 0x10);
        const uint64_t dol_real = load_be32(header + 0x1C);
        file_area_real_ = load_be32(header + 0x24);
        file_area_virtual_ = load_be32(header + 0x34);
        const uint64_t file_bytes = file_->size();
        // These limits also keep the subtractions below from wrapping.
        if (header_bytes_ < kTgcHeaderBytes || header_bytes_ > file_bytes || file_area_real_ < header_bytes_ ||
            file_area_real_ > file_bytes || dol_real < header_bytes_ || fst_real < header_bytes_) {
            error = "The TGC image is damaged: its header places the disc image outside the file.";
            return false;
        }
        // Both operands came from 32-bit fields, so the difference fits. The order, DOL then FST,
        // must match the fields in the disc header.
        store_be32(patch_, uint32_t(dol_real - header_bytes_));
        store_be32(patch_ + 4, uint32_t(fst_real - header_bytes_));
        system_end_ = file_area_real_ - header_bytes_;
        // With a header of 0x8000, the file area at 0x50000 in the file and 0x100000 in the image,
        // system_end_ is 0x48000. A file of 0x150000 bytes then gives an image of 0x200000.
        size_ = bound_ = file_bytes - file_area_real_ + file_area_virtual_;
        return check_claimed_size(form_, size_, 1, error);
    }

    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        const uint64_t start = offset;
        uint8_t* const first = out;
        while (length > 0) {
            uint64_t piece;
            if (offset < system_end_) {
                piece = std::min(length, system_end_ - offset);
                if (!file_->read(offset + header_bytes_, out, piece, error)) return false;
            } else if (offset < file_area_virtual_) {
                piece = std::min(length, file_area_virtual_ - offset);
                std::memset(out, 0, piece);
            } else {
                piece = length;
                // With those numbers, image offset 0x100010 is read from 0x50010 in the file.
                if (!file_->read(offset - file_area_virtual_ + file_area_real_, out, piece, error)) return false;
            }
            out += piece;
            offset += piece;
            length -= piece;
        }
        // The header's DOL and FST offsets are those inside the TGC file; give the image's own.
        for (uint64_t i = 0; i < sizeof patch_; ++i) {
            // Runs after the copy, which would overwrite it. By now offset is the end of the
            // request, so testing each byte by itself handles reads that cover only part of a
            // field.
            const uint64_t at = kHeaderDolOffsetField + i;
            if (at >= start && at < offset && at < system_end_) first[at - start] = patch_[i];
        }
        return true;
    }

private:
    uint64_t header_bytes_ = 0;
    uint64_t file_area_real_ = 0;
    uint64_t file_area_virtual_ = 0;
    uint64_t system_end_ = 0;
    uint8_t patch_[8] = {};
};

}  // namespace

std::unique_ptr<ImageReader> open_tgc(std::shared_ptr<SourceFile> file, std::string& error) {
    auto reader = std::make_unique<TgcReader>(std::move(file));
    // The reader already holds the file, so a failed init drops that reference with it.
    if (!reader->init(error)) return nullptr;
    return reader;
}

}  // namespace platform::dvd::disc_image

// The plain image (ISO/GCM): the file is the image. Also the DOL header layout,
// which the partition and the writer share.
#include "platform/dvd/disc_image/gcm.h"

#include <algorithm>

#include "platform/core/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

class PlainReader final : public ImageReader {
public:
    explicit PlainReader(std::shared_ptr<SourceFile> file) : ImageReader("ISO/GCM", std::move(file)) {
        size_ = bound_ = file_->size();
    }
    bool read(uint64_t offset, uint8_t* out, uint64_t length, std::string& error) override {
        return file_->read(offset, out, length, error);
    }
};

}  // namespace

std::unique_ptr<ImageReader> open_gcm(std::shared_ptr<SourceFile> file, std::string&) {
    return std::make_unique<PlainReader>(std::move(file));
}

DolHeader decode_dol_header(const uint8_t* bytes) {
    DolHeader header;
    auto* words = reinterpret_cast<uint32_t*>(&header);
    for (size_t i = 0; i < sizeof header / 4; ++i) words[i] = load_be32(bytes + 4 * i);
    return header;
}

void encode_dol_header(const DolHeader& header, uint8_t* bytes) {
    const auto* words = reinterpret_cast<const uint32_t*>(&header);
    for (size_t i = 0; i < sizeof header / 4; ++i) store_be32(bytes + 4 * i, words[i]);
}

uint64_t dol_length(const DolHeader& header) {
    uint64_t end = kDolHeaderBytes;
    for (int i = 0; i < kDolTextSections; ++i)
        if (header.text_size[i]) end = std::max(end, uint64_t(header.text_offset[i]) + header.text_size[i]);
    for (int i = 0; i < kDolDataSections; ++i)
        if (header.data_size[i]) end = std::max(end, uint64_t(header.data_offset[i]) + header.data_size[i]);
    return end;
}

}  // namespace platform::dvd::disc_image

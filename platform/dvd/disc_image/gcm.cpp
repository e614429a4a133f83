// The plain image (ISO/GCM): the file is the image. Also the DOL header layout,
// which the partition and the writer share.
#include "platform/dvd/disc_image/gcm.h"

#include <algorithm>

#include "platform/base/byte_order.h"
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

}  // namespace platform::dvd::disc_image

#pragma once
// SHA-1, for the WIA/RVZ header hashes and purge groups.
#include <cstddef>
#include <cstdint>

namespace platform::dvd::disc_image {

inline constexpr size_t kSha1Bytes = 20;

class Sha1 {
public:
    Sha1();
    void update(const void* data, size_t length);
    void finish(uint8_t digest[kSha1Bytes]);

private:
    void block(const uint8_t* p);
    uint32_t h_[5];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

void sha1(const void* data, size_t length, uint8_t digest[kSha1Bytes]);

}  // namespace platform::dvd::disc_image

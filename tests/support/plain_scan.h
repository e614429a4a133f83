#pragma once
// A movie picture from a standard JPEG file. A movie frame's entropy-coded data is
// a plain bit string: no 0xFF 0x00 stuffing and no restart markers (a restart only
// re-aligns to a byte, which the encoder's padding before each marker already
// does). Taking both out of a standard encoder's scan data gives that form.
// Header-only, so that tests, benchmarks and the fuzzers' seed maker share it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

// Where the entropy-coded data begins: right after the first scan header; the
// end of the file when there is none.
inline size_t jpeg_scan_data_start(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 0; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
    return jpeg.size();
}

inline std::vector<uint8_t> plain_scan(const std::vector<uint8_t>& jpeg) {
    const size_t start = jpeg_scan_data_start(jpeg);
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(start));
    for (size_t i = start; i < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && i + 1 < jpeg.size()) {
            const uint8_t next = jpeg[i + 1];
            if (next == 0x00) {  // stuffing: the pair is one 0xFF byte of data
                out.push_back(0xFF);
                ++i;
                continue;
            }
            if (next >= 0xD0 && next <= 0xD7) {  // a restart marker
                ++i;
                continue;
            }
        }
        out.push_back(jpeg[i]);
    }
    return out;
}

}  // namespace test_support

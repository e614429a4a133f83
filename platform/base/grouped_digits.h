#pragma once
// A count with its thousands grouped by commas, as messages and overlays show it:
// 1094333 is "1,094,333", -1234 is "-1,234". Cut to the field's size and always ended.
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform {

inline void grouped_digits(int64_t n, char* out, size_t size) {
    if (size == 0) return;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
    const size_t len = std::strlen(digits);
    size_t at = 0;
    if (n < 0 && at + 1 < size) out[at++] = '-';
    for (size_t i = 0; i < len && at + 1 < size; ++i) {
        if (i > 0 && (len - i) % 3 == 0 && at + 1 < size) out[at++] = ',';
        if (at + 1 < size) out[at++] = digits[i];
    }
    out[at] = '\0';
}

}  // namespace platform

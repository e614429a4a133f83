#include "port/src/system/whole_number.h"

namespace {

// Digits alone, all of the text, up to limit.
bool read_digits(const char* text, int64_t limit, int64_t* out) {
    if (!text || *text == '\0') return false;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > limit) return false;
    }
    *out = value;
    return true;
}

}  // namespace

bool read_whole_number(const char* text, int32_t* out) {
    int64_t value = 0;
    if (!read_digits(text, INT32_MAX, &value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool read_signed_whole_number(const char* text, int32_t* out) {
    if (!text) return false;
    const bool minus = text[0] == '-';
    // The magnitude is read wide: INT32_MIN's has no int32_t of its own.
    int64_t magnitude = 0;
    if (!read_digits(text + (minus ? 1 : 0), minus ? -int64_t{INT32_MIN} : int64_t{INT32_MAX}, &magnitude))
        return false;
    *out = static_cast<int32_t>(minus ? -magnitude : magnitude);
    return true;
}

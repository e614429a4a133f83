#include "port/src/system/whole_number.h"

bool read_whole_number(const char* text, int32_t* out) {
    if (!text || *text == '\0') return false;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

#pragma once
// Copies text into a fixed field, cut to the field's size and always ended; a
// null text copies as empty, a field of size 0 is left alone.
#include <cstddef>
#include <cstring>

namespace platform {

inline void copy_text(char* out, size_t size, const char* text) {
    if (size == 0) return;
    if (text == nullptr) text = "";
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace platform

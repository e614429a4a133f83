#pragma once
// A function that can fail writes one full sentence into its caller's buffer; these
// are the writers every layer uses for it. Both return false, so that a failing
// path can end with `return write_error(...)`.
#include <cstddef>

namespace platform {

// Writes the sentence, cut to the buffer; nothing for a null or empty buffer.
[[gnu::format(printf, 3, 4)]] bool write_error(char* buffer, size_t size, const char* format, ...);

// Writes only into an empty buffer, so that the first failure found is the one kept
// when checks go on after it.
[[gnu::format(printf, 3, 4)]] bool write_first_error(char* buffer, size_t size, const char* format, ...);

}  // namespace platform

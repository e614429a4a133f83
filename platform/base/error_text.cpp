/*
 * Formats failure sentences with vsnprintf into a buffer the caller owns, which cuts long text and
 * still ends it with a NUL.
 */
#include "platform/base/error_text.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

bool write_error(char* buffer, size_t size, const char* format, ...) {
    if (buffer == nullptr || size == 0) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return false;
}

bool write_first_error(char* buffer, size_t size, const char* format, ...) {
    // Reads buffer[0], so the caller must set it to NUL before the first check.
    if (buffer == nullptr || size == 0 || buffer[0] != '\0') return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return false;
}

}  // namespace platform

/*
 * Matches the tail of a name against an extension, byte by byte.
 */
#include "platform/base/file_names.h"

#include <cctype>
#include <cstring>

namespace platform::io {

int path_has_extension(const char* path, const char* extension) {
    if (!path || !extension) return 0;
    const size_t path_len = std::strlen(path);
    const size_t extension_len = std::strlen(extension);
    // Equal lengths fail too: ".wav" alone does not match ".wav".
    if (path_len <= extension_len) return 0;
    const char* tail = path + path_len - extension_len;
    for (size_t i = 0; i < extension_len; ++i) {
        // tolower is undefined for negative char values, hence the casts.
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(extension[i])))
            return 0;
    }
    return 1;
}

}  // namespace platform::io

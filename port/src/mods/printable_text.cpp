#include "port/src/mods/printable_text.h"

#include <SDL3/SDL_stdinc.h>

#include <cstdio>

namespace {

void escape_byte(std::string& out, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
}

}  // namespace

std::string printable_text(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x80) {
            const bool kept = byte >= 0x20 ? byte != 0x7F : keep_line_breaks && (byte == '\n' || byte == '\t');
            if (kept) out += *at;
            else escape_byte(out, byte);
            ++at;
            --left;
            continue;
        }
        const char* start = at;
        const Uint32 code = SDL_StepUTF8(&at, &left);
        // The decoder answers the replacement character for a byte of no character (and steps
        // one byte); the character itself is its own three bytes.
        const size_t used = static_cast<size_t>(at - start);
        const bool invalid = code == SDL_INVALID_UNICODE_CODEPOINT && std::string_view(start, used) != "\xEF\xBF\xBD";
        if (!invalid && code >= 0xA0) {
            out.append(start, used);
            continue;
        }
        for (size_t i = 0; i < used; ++i) escape_byte(out, static_cast<unsigned char>(start[i]));
    }
    return out;
}

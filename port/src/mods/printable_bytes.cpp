/*
 * Escapes bytes below 0x20 and 0x7F singly; bytes from 0x80 up pass unchanged, so UTF-8 characters
 * stay whole but invalid ones stay too.
 */
#include "port/src/mods/printable_bytes.h"

#include <cstdio>

std::string mods_printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    }
    return out;
}

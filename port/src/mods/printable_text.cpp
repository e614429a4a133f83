/*
 * Walks text one character at a time, with utf8_sequence_length as the sole judge of valid UTF-8:
 * utf8_invalid_at stops where it answers 0, and printable_text escapes there. utf16_sign_at_start
 * stands apart and looks only at the leading bytes.
 */
#include "port/src/mods/printable_text.h"

#include <algorithm>
#include <cstdio>

namespace {

void escape_byte(std::string& out, unsigned char byte) {
    // Room for the backslash, the x, two digits and the closing NUL.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
}

bool in_range(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

}  // namespace

size_t utf8_sequence_length(std::string_view text) {
    if (text.empty()) return 0;
    // Past the end it gives 0, which no continuation range accepts, so a cut-off character such as
    // E2 82 answers 0 without a read out of bounds.
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead: it keeps out overlong forms, surrogates and
    // code points past U+10FFFF; the bytes after it are plain continuation bytes.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (in_range(lead, 0xC2, 0xDF)) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (in_range(lead, 0xE1, 0xEC) || in_range(lead, 0xEE, 0xEF)) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (in_range(lead, 0xF1, 0xF3)) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    if (!in_range(at(1), low, high)) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!in_range(at(i), 0x80, 0xBF)) return 0;
    return length;
}

size_t utf8_invalid_at(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8_sequence_length(text.substr(at));
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

const char* utf16_sign_at_start(std::string_view text) {
    if (text.starts_with("\xFF\xFE")) return "it begins with the bytes FF FE";
    if (text.starts_with("\xFE\xFF")) return "it begins with the bytes FE FF";
    // Without a mark: text of ASCII characters has a 00 beside each of them.
    constexpr size_t kLookBytes = 16;
    // Rounded down to whole pairs: 7 bytes are looked at as 6. Fewer than two pairs are too little
    // to judge by.
    const size_t n = std::min(text.size(), kLookBytes) & ~size_t{1};
    if (n < 4) return nullptr;
    bool little = true, big = true;
    for (size_t i = 0; i < n; i += 2) {
        // One pair that does not fit rules the order out for good: 61 00 62 00 stays little, while
        // 61 00 62 63 is neither.
        little = little && text[i] != '\0' && text[i + 1] == '\0';
        big = big && text[i] == '\0' && text[i + 1] != '\0';
    }
    if (little) return "every second byte of it is 00, with no byte order mark: little-endian";
    if (big) return "every second byte of it is 00, with no byte order mark: big-endian";
    return nullptr;
}

std::string printable_text(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            // Line breaks kept means \n and \t only; a carriage return is still escaped.
            const bool kept = byte >= 0x20 ? byte != 0x7F : keep_line_breaks && (byte == '\n' || byte == '\t');
            if (kept) out += text[at];
            else escape_byte(out, byte);
            ++at;
            continue;
        }
        const size_t length = utf8_sequence_length(text.substr(at));
        // C2 80 to C2 9F are the C1 control characters: escaped as the control bytes are.
        const bool control = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length > 0 && !control) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        // A C1 control is escaped whole, so C2 85 becomes \xC2\x85. An invalid byte is escaped
        // alone, because the next one may start a valid character.
        const size_t escaped = length > 0 ? length : 1;
        for (size_t i = 0; i < escaped; ++i) escape_byte(out, static_cast<unsigned char>(text[at + i]));
        at += escaped;
    }
    return out;
}

#pragma once
// A text that may come from outside (a mod folder's name or mod.ini, a file path the
// other side of a session sent) as the log, a page or the clipboard shows it.
#include <cstddef>
#include <string>
#include <string_view>

// Valid UTF-8 as it is; control bytes (a NUL, an escape code, a line break unless
// kept) and every byte of no valid UTF-8 character as \xNN.
std::string printable_text(std::string_view text, bool keep_line_breaks = false);

// The length of the well-formed UTF-8 sequence text starts with (Unicode's table of
// well-formed byte sequences), 0 when its first bytes form none or text is empty.
size_t utf8_sequence_length(std::string_view text);
// Where the first byte of no UTF-8 character stands in text, or npos when it is all UTF-8.
size_t utf8_invalid_at(std::string_view text);
// Why text reads as UTF-16 (it begins with a byte order mark, "FF FE" or "FE FF", or
// every second byte of its first characters is 00, as some tools save it without a
// mark), as words for "the file is saved as UTF-16 (...)", or null: an editor's
// "Unicode" saves so, and no line of such a file reads as UTF-8.
const char* utf16_sign_at_start(std::string_view text);

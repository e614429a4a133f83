#pragma once
// A text that may come from outside (a mod folder's name or mod.ini, a file path the
// other side of a session sent) as the log, a page or the clipboard shows it.
#include <string>
#include <string_view>

// Valid UTF-8 as it is; control bytes (a NUL, an escape code, a line break unless
// kept) and every byte of no valid UTF-8 character as \xNN.
std::string printable_text(std::string_view text, bool keep_line_breaks = false);

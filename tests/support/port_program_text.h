#pragma once
// Text in and out of a run of the program: input scripts that press a button
// again and again, and looking for a part of what it printed.
#include <string>

namespace test_support {

// Presses of one button every `every` frames from `first` up to `last`.
inline std::string presses(const char* button, int first, int last, int every) {
    std::string script;
    for (int f = first; f <= last; f += every) script += std::to_string(f) + ":" + button + ",";
    return script;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace test_support

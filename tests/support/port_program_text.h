#pragma once
// Text in and out of a run of the program: input scripts that press a button
// again and again, looking for a part of what it printed, and the scenes it went through.
#include <string>
#include <vector>

#include "tests/support/text_pattern.h"

namespace test_support {

// Presses of one button every `every` frames from `first` up to `last`.
inline std::string presses(const char* button, int first, int last, int every) {
    std::string script;
    for (int f = first; f <= last; f += every) script += std::to_string(f) + ":" + button + ",";
    return script;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The scenes of the status lines in order, each once per stay (254, a change, left out).
inline std::vector<int> scene_path(const std::string& out) {
    std::vector<int> path;
    const Pattern status(R"(\[port\] frame \d+  scene (\d+) \(stack)");
    for (const Match& found : status.find_all(out)) {
        const int scene = std::stoi(found[1]);
        if (scene != 254 && (path.empty() || path.back() != scene)) path.push_back(scene);
    }
    return path;
}

}  // namespace test_support

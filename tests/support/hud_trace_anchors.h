#pragma once
// How many prims of a hud trace were anchored as over the 3-D view, and how many were
// not: each prim's line of "[hud] f" names its type, a group's line does not.
#include <cstddef>
#include <string>

namespace test_support {

struct HudAnchorCounts {
    size_t over = 0;
    size_t others = 0;
};

inline HudAnchorCounts hud_trace_anchor_counts(const std::string& trace) {
    HudAnchorCounts n;
    for (size_t at = trace.find("[hud] f"); at != std::string::npos; at = trace.find("[hud] f", at + 1)) {
        const std::string line = trace.substr(at, trace.find('\n', at) - at);
        if (line.find(" type ") == std::string::npos) continue;  // a group's line
        (line.find("(over a 3D object)") != std::string::npos ? n.over : n.others) += 1;
    }
    return n;
}

}  // namespace test_support

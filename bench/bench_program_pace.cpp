#include "bench/bench_program_pace.h"

#include <regex>

ProgramPace program_pace(const std::string& out) {
    static const std::regex line(R"(\[port\] pacing: (\d+) of (\d+) ticks ran late, (\d+) ticks dropped)");
    std::smatch m;
    if (!std::regex_search(out, m, line) || std::stod(m[2]) == 0.0) return {};
    return {std::stod(m[1]) / std::stod(m[2]), std::stod(m[3]), true};
}

double program_frames_per_second(const std::string& out) {
    static const std::regex line(R"(\[port\] ran \d+ frames in [0-9.]+ s \(([0-9.]+) frames/s\))");
    std::smatch m;
    return std::regex_search(out, m, line) ? std::stod(m[1]) : 0.0;
}

/*
 * Searches the program's output for its closing lines and converts the captured numbers.
 */
#include "bench/bench_program_pace.h"

#include "tests/support/text_pattern.h"

ProgramPace program_pace(const std::string& out) {
    static const test_support::Pattern line(R"(\[port\] pacing: (\d+) of (\d+) ticks ran late, (\d+) ticks dropped)");
    test_support::Match m;
    // A missing line or a total of zero ticks leaves found false; 3 late of 600 gives 0.005.
    if (!line.search(out, m) || std::stod(m[2]) == 0.0) return {};
    return {std::stod(m[1]) / std::stod(m[2]), std::stod(m[3]), true};
}

double program_frames_per_second(const std::string& out) {
    static const test_support::Pattern line(R"(\[port\] ran \d+ frames in [0-9.]+ s \(([0-9.]+) frames/s\))");
    test_support::Match m;
    return line.search(out, m) ? std::stod(m[1]) : 0.0;
}

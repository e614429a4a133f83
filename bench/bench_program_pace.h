#pragma once
// What the benchmarks read from the real program's closing lines about its pace.
#include <string>

// The frame loop's pace from its line "[port] pacing: L of T ticks ran late, D ticks
// dropped to keep pace": the share of ticks that ran late and the ticks dropped.
struct ProgramPace {
    double late_share = 0.0;
    double dropped = 0.0;
    bool found = false;
};
ProgramPace program_pace(const std::string& out);

// The program's own frame rate from its last line: "[port] ran N frames in S s (F frames/s)"; 0 without it.
double program_frames_per_second(const std::string& out);

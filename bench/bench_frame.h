#pragma once
// A frame of a 60 Hz display: the budget the benchmarks weigh a frame's work against.
inline constexpr double kFrameSeconds60Hz = 1.0 / 60.0;

#pragma once
// The program's exit codes.

constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 1;
constexpr int kExitBadCommandLine = 2;

#pragma once
// The program's exit codes.

constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 1;
constexpr int kExitBadCommandLine = 2;
constexpr int kExitVerifyDiffers = 3;   // --verify-disc: the image differs from the retail disc
constexpr int kExitVersusRefused = 3;   // an automated online versus session was refused or closed
constexpr int kExitOutOfStep = 4;       // a lockstep session's games went out of step
constexpr int kExitSessionFailed = 5;   // an online session could not start or broke off
// --verify-disc: the image was read to the end, but this program knows no retail
// digest to compare it with; a code of its own, so that no caller takes it for a difference.
constexpr int kExitVerifyNotCompared = 6;
// No display to open the window on: nothing went wrong inside the program.
constexpr int kExitNoDisplay = 7;
// The graphics device was lost while the game ran, for a reason of its own (a driver
// reset): the run ended as a close does, without a crash report.
constexpr int kExitDeviceLost = 8;

#pragma once
// The program's start-up sequence: pre-passes, folders, tool modes, settings and
// command line, then the start of the SDK layer. Answers the process exit code.
// Main thread only.
int port_main(int argc, char** argv);
// The process exit code after the shutdown: the run's own result when it is not 0
// (an online session's code decided before a device loss is kept); otherwise 8 when
// the graphics device was lost for a reason of its own; otherwise 1 when a requested
// relaunch failed (relaunch_run answered -1), else 0.
int port_exit_code(int run_result, int relaunch_result, bool device_lost);

#pragma once
// Runs without a window or a game: the --print-paths report and the tool modes
// --dump-data and --verify-disc. Main thread only.

// Prints the folder mode and every folder and file the program would use; creates nothing.
void port_print_paths(int argc, char** argv);
// Answers the exit code of --dump-data or --verify-disc.
int port_tool_mode(int argc, char** argv);

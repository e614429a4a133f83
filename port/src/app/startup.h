#pragma once
// The program's start-up sequence: pre-passes, folders, tool modes, settings and
// command line, then the start of the SDK layer. Answers the process exit code.
// Main thread only.
int port_main(int argc, char** argv);

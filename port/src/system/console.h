#pragma once
// The process's standard streams at start. Main thread only.

// Makes sure the three standard streams exist and standard output is unbuffered.
void console_attach();
// Whether standard error was usable at start.
int console_stderr_usable();

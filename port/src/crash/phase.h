#pragma once
// What the program is doing right now, for crash reports ("Phase:" line).
// Any thread may read it; start-up and shutdown set it from the main thread.

// Makes text the phase text; a null text is ignored. The text must stay valid
// until the process ends (only the pointer is kept).
void crash_set_phase(const char* text);

// The phase text in force; never null.
const char* crash_phase();

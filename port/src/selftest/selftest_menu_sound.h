#pragma once
// The menu sounds' request and pacing rules, checked through the tick with a test
// clock and a recording player. Main thread only.

// One self-test line per rule; answers the failures.
int menu_sound_selftest();

#pragma once
// The start's word on the PORT_ variables it leaves out: a switch whose value is
// not of its form, and a PORT_ name that is neither a switch, a trace channel nor a
// setting (a misspelt one). Each is said in one line on standard error; the run goes
// on without it. Main thread, once the settings are registered.

void say_environment_left_out();

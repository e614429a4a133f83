#pragma once
// The self test's own folder for the files its groups write: made on first use under
// the system's temporary folder with a name nobody can foresee (0700), and removed
// with everything in it when the run ends. Two self tests side by side, or another
// user, never meet its files. Main thread only.
#include <string>

// The folder with a trailing "/"; empty when none could be made (a check that needs
// it then fails, saying so).
const std::string& selftest_scratch_folder();
// `name` in that folder; empty when there is none, so that nothing lands elsewhere.
std::string selftest_scratch_path(const char* name);
// Removes the folder and its files; the next selftest_scratch_folder makes a new one.
void selftest_scratch_remove();

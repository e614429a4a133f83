#pragma once
// Whether the checks that need the retail disc's own data can run on this disc,
// and the reason their SKIP lines give when they cannot.
// Main thread only.

// Null when the disc's main.dol is the retail one; else why the retail checks are
// skipped: the build may know no retail digest at all, which says nothing about
// the player's disc.
const char* selftest_no_retail_reason();

class SelftestReporter;

// Reports a check that rests on the retail disc's own values, or on another disc
// its SKIP line: the check's text and what it needs. Answers whether it passed.
bool selftest_retail_check(SelftestReporter& reporter, bool ok, const char* text);
// The same for a check whose text carries what it measured: off the retail disc its
// SKIP line says what the check holds (needs) and no figures of a check that did not run.
bool selftest_retail_check(SelftestReporter& reporter, bool ok, const char* needs, const char* text);

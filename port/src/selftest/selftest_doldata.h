#pragma once
// The doldata group's second half: copies of the disc's main.dol, changed and
// damaged, read through the table decoders. Main thread only.
#include <cstdint>
#include <vector>

class SelftestReporter;

// Runs the checks of a changed, a damaged, an empty, a cut-off and randomly
// damaged copies of base (a main.dol whose 17 tables all read). Leaves base's
// tables read and installed.
void selftest_doldata_copies(SelftestReporter& r, const std::vector<uint8_t>& base);

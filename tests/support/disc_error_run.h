#pragma once
// A program run on the test disc with one of its files left out, which the scene
// reads and cannot: it waits until the disc error's retry message stands drawn over
// the scene, and says what it saw when it does not.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"

namespace test_support {

struct DiscErrorRun {
    bool drawn = false;   // the retry message's text was read off the screen
    std::string seen;     // what the last look at the screen found, for the failure
    ProgramResult result;
};

// Writes the test disc without `missing` to `iso` and runs the program on it with
// `args` (after the disc), its folders in `data_dir`, until its "cannot be read" line
// for that file has printed and the retry message (disc error 6: its window centred,
// its text in 24-unit glyphs of 12 units) is drawn; `read_screen` takes the screen.
DiscErrorRun run_until_disc_error(const std::string& missing, const std::string& iso, const std::string& data_dir,
                                  const std::vector<std::string>& args,
                                  const std::function<bool(Screen*)>& read_screen);

}  // namespace test_support

#pragma once
// A program run on the test disc with one of its files left out or of the wrong size,
// which the scene reads and cannot use: it waits until the disc error's retry message
// stands drawn over the scene with the menu's note under it, and says what it saw
// when they do not.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/screen.h"

namespace test_support {

struct DiscErrorRun {
    bool drawn = false;   // the retry message's text was read off the screen
    bool noted = false;   // the menu's note box was seen under it
    std::string seen;     // what the last look at the screen found, for the failure
    ProgramResult result;
};

struct DiscFault {
    std::string path;     // the disc's file
    int wrong_size = -1;  // -1: left out; else the file is cut or grown to this many bytes
    bool zeroed = false;  // kept at its size, every byte 0 (wrong_size is not read)
};

// The test disc with `fault` in it, written to `iso`; false with the reason in `why`.
bool write_disc_with_fault(const DiscFault& fault, const std::string& iso, std::string* why);

// Writes the test disc with `fault` to `iso` and runs the program on it with `args`
// (after the disc), its folders in `data_dir`, until the line that says why the file
// holds the game has printed, the retry message (disc error 6: its window centred, its
// text in 24-unit glyphs of 12 units) is drawn with the menu's note box under it and
// `then` (when given) agrees; `read_screen` takes the screen. `env` adds to the run's
// environment.
DiscErrorRun run_until_disc_error(const DiscFault& fault, const std::string& iso, const std::string& data_dir,
                                  const std::vector<std::string>& args,
                                  const std::function<bool(Screen*)>& read_screen,
                                  const std::function<bool(const ProgramResult&)>& then = {},
                                  const std::map<std::string, std::string>& env = {});

// The share of the band under the game's message window, in a 640 x 480 window, that
// is the menu's note box's fill.
double disc_note_fill_share(const Screen& screen);
// The same share in the window's last rows, where a note that ends inside it leaves none.
double disc_note_fill_share_at_bottom(const Screen& screen);

}  // namespace test_support

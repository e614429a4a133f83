#pragma once
// Runs a program as a child process and collects what it printed, for tests
// that drive talvor_qz (or the test binary itself) from outside.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_suites.h"  // a suite that starts the program marks itself
#include "tests/support/screen.h"

namespace test_support {

struct ProgramResult {
    int exit_code = -1;     // the exit status, or -1 when killed by a signal
    int signal = 0;         // the signal that ended it, or 0
    std::string out;        // standard output
    std::string err;        // standard error
    bool timed_out = false; // killed after the time limit
    bool ready = false;     // ProgramOptions::ready was met and the program was asked to end
};

struct ProgramOptions {
    std::map<std::string, std::string> env_set;   // added to (or replacing) the inherited environment
    std::vector<std::string> env_unset;           // removed from the inherited environment
    std::string working_dir;                      // empty: the test's own
    std::string stdin_text;                       // written to the child's standard input
    // More standard input as the program runs, for a controller that answers what the
    // program printed: asked with the output so far whenever everything given before
    // has been written (again at each new output while it answers nothing); what it
    // answers is written next. Standard input stays open while it is set.
    std::function<std::string(const ProgramResult&)> stdin_feed;
    int timeout_seconds = 120;
    // What the test waits for, asked with the output so far about five times a
    // second: once it answers true the program is asked to end (SIGTERM, which it
    // takes as its window being closed). Within timeout_seconds like the rest of the run.
    std::function<bool(const ProgramResult&)> ready;
    // Called as soon as new output arrived, with the output so far and the child's
    // process id: for benchmarks that sample the running program at its log lines.
    std::function<void(const ProgramResult&, int pid)> on_output;
    std::vector<std::string> launcher;            // run_talvor: a program (with its options) that runs talvor_qz
    // run_talvor: a 640 x 480 window (the game's own picture, one pixel each) unless the
    // arguments name one; false keeps the program's own default (the settings' 1280 x 960).
    bool small_window = true;
};

// argv[0] is the program's path. The child gets no descriptor of this process but its
// standard input, output and error.
ProgramResult run_program(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// The path of build/talvor_qz, for a test that starts it: its suite must be marked
// TALVOR_PROGRAM_SUITE (tests/support/program_suites.h), or the test fails.
std::string talvor_qz_path();

// A fresh empty folder under the system's temp folder, removed with its tree by the destructor.
// Whether this process is a death test's child, of either style: one started again from
// the top knows it from its command line before the test sets the style.
bool in_a_death_test_child();

// A folder of the test's own (mkdtemp), removed with what it holds when it goes. In a
// death test's child, which ends without running destructors, it lies in the folder
// the test program keeps for its children (ChildFolders), removed when the program ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

// The test program's folder for what its death tests' children make: made at its start
// (not in a child, or a test program a test started, which find it in the environment)
// and removed at its end.
class ChildFolders {
public:
    ChildFolders();
    ~ChildFolders();
    ChildFolders(const ChildFolders&) = delete;
    ChildFolders& operator=(const ChildFolders&) = delete;
private:
    std::string path_;
    long owner_ = 0;
};

void write_text_file(const std::string& path, const std::string& text);
std::string read_text_file(const std::string& path);

// What body writes to a file descriptor of this process (1 standard output, 2
// standard error), through the descriptor itself so that C stdio, C++ streams and
// raw writes are all caught.
std::string capture_output(int fd, const std::function<void()>& body);
inline std::string capture_stdout(const std::function<void()>& body) { return capture_output(1, body); }
inline std::string capture_stderr(const std::function<void()>& body) { return capture_output(2, body); }

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
// How many times `part` (not empty) stands in `text`, none overlapping.
size_t count_of(const std::string& text, const std::string& part);

// The fixture of tests that run build/talvor_qz: one private X server for the
// suite, and run() that starts the program with its folders in the test's own
// temporary folder (data_dir()). A suite of it is marked TALVOR_PROGRAM_SUITE.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    std::string data_dir() const { return dir_.file("data"); }
    // The X server's screen now; false (and an empty screen) when it cannot be read.
    bool read_screen(Screen* screen);
    TempDir dir_;
};

// Runs build/talvor_qz with its folders under data_dir and cut off from the
// caller's environment: no disc, settings, folders or mods of the caller's, no
// message box, X11 video and no sound device. A test that wants one of the
// cleared variables sets it in options. The window is 640 x 480 unless the
// arguments or options say otherwise: on the CPU rasteriser a frame of the
// default 1280 x 960 window costs about four times as much.
ProgramResult run_talvor(std::vector<std::string> args, const std::string& data_dir, ProgramOptions options = {});

// Runs the program on WebGPU's Null device, which draws nothing: for a test that
// checks no pixels, a frame costs a small part of one on the CPU rasteriser.
void on_null_device(ProgramOptions& options);

// The Null device with frames run back to back (PORT_TURBO): for a test that
// checks neither pixels nor the real-time pace, whose input script counts frames.
void on_null_device_unpaced(ProgramOptions& options);

// Runs the program under file permissions as a player meets them: for the superuser,
// through setpriv without the capabilities to write, read and list any file; for
// another user, as it is.
void as_a_player(ProgramOptions& options);

// Mesa's CPU rasteriser leaves out its fragment shading (its own switch), most of a
// frame's cost: what the real device draws, and the settings menu that SDL's renderer
// draws over the Null device, come out unshaded. For a run that looks at no pixel:
// its screenshots are still taken and saved, only their colours mean nothing.
void without_shading(ProgramOptions& options);

// Holds the program's fast forward (eight game ticks to a drawn frame, no indicator)
// from the first frame until game frame `frame`, through the menu script's key
// presses: the game runs the same ticks, and most frames before `frame`, which no
// check of the run looks at, are not drawn. The menu script runs only on drawn
// frames, so the key comes up on the first drawn frame at or after `frame`: up to
// seven more ticks are fast-forwarded. A --shot or gallery screenshot taken after a
// tick that is not drawn has that tick drawn all the same. Appends to the run's
// --menu-script if it has one.
void fast_forward_until(int frame, std::vector<std::string>& args);
// Fast forward, as above, from the first drawn frame at or after game frame `frame` to the
// end of the run. Called after fast_forward_until for the same run, with a later frame.
void fast_forward_after(int frame, std::vector<std::string>& args);
// Fast forward, as above, over every frame up to the last of `shots` (rising game
// frames) but the `drawn` frames before each shot (less the seven of the key's
// lateness) and the shot itself.
void fast_forward_between_shots(const std::vector<int>& shots, int drawn, std::vector<std::string>& args);

}  // namespace test_support

#pragma once
// Runs a program as a child process and collects what it printed, for tests
// that drive talvor_qz (or the test binary itself) from outside.
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
    int exit_code = -1;     // the exit status, or -1 when killed by a signal
    int signal = 0;         // the signal that ended it, or 0
    std::string out;        // standard output
    std::string err;        // standard error
    bool timed_out = false; // killed after the time limit
};

struct ProgramOptions {
    std::map<std::string, std::string> env_set;   // added to (or replacing) the inherited environment
    std::vector<std::string> env_unset;           // removed from the inherited environment
    std::string working_dir;                      // empty: the test's own
    std::string stdin_text;                       // written to the child's standard input
    int timeout_seconds = 120;
};

// argv[0] is the program's path.
ProgramResult run_program(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// The path of build/talvor_qz.
std::string talvor_qz_path();

// A fresh empty folder under the system's temp folder, removed with its tree by the destructor.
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

void write_text_file(const std::string& path, const std::string& text);
std::string read_text_file(const std::string& path);

}  // namespace test_support

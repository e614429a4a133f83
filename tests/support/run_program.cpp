/*
 * Starts programs for tests, feeds and reads them through pipes until they end, and supplies the
 * temporary folders, text helpers and option presets that go with such runs. run_talvor turns a
 * test's arguments and options into a full command line and environment and passes them to
 * run_program, which does the work for any program. The presets just edit the options or
 * arguments, so they must be applied before the run. ProgramTest shares one X server among the
 * tests of a suite.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include "platform/start/platform.h"
#include "tests/support/program_suites.h"
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace test_support {

namespace {

// Also the longest wait of one poll, so that a silent program is still checked for readiness and
// for its deadline.
constexpr std::chrono::milliseconds kReadyCheckInterval{200};

// Starts from this process's environment. A variable in env_set replaces the inherited one, so the
// child gets one entry for it, and it is set even when env_unset names it too.
std::vector<std::string> build_environment(const ProgramOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        bool drop = options.env_set.count(key) > 0;
        for (const auto& name : options.env_unset) drop = drop || name == key;
        if (!drop) env.push_back(entry);
    }
    for (const auto& [key, value] : options.env_set) env.push_back(key + "=" + value);
    return env;
}

// The pointers lead into the strings' own buffers: the vector must outlive them and stay unchanged
// until the spawn is done.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& argv_in, const ProgramOptions& options) {
    int out_pipe[2], err_pipe[2], in_pipe[2];
    // Close-on-exec keeps the pipe ends out of programs started by other threads; the copies made
    // as descriptors 0 to 2 do not inherit the flag.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 || pipe2(in_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // Nothing else of this process goes with the child: a socket that a test's peer
    // thread opened just before (the network library's sockets are not close-on-exec)
    // would stay bound in the program for its whole run, and the peer could not open
    // its port again.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.working_dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new process group numbered by its own pid, so that
    // the kill at the deadline reaches its helpers too and not the test program.
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<std::string> args = argv_in;
    std::vector<std::string> env = build_environment(options);
    auto arg_ptrs = pointers(args);
    auto env_ptrs = pointers(env);
    pid_t pid = 0;
    // No search along PATH is made, so the first argument must be a path. An error comes back as
    // the return value, not in errno.
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child's ends are closed here because a write end still open in this process would keep
    // the output pipes from ever reporting their end.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(err_pipe[0]);
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    }

    // Standard input is fed as the child takes it, between reads of its output: a
    // long input (an autoplay run's pad lines) would otherwise fill both pipes.
    signal(SIGPIPE, SIG_IGN);
    std::string input = options.stdin_text;
    size_t fed = 0;
    int in_fd = in_pipe[1];
    if (input.empty() && !options.stdin_feed) {
        close(in_fd);
        in_fd = -1;
    } else {
        // A blocking write of a long input could wait for a child that is itself waiting for its
        // output to be read.
        fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    }

    ProgramResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(options.timeout_seconds);
    auto next_ready_check = start;
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Counts the two output pipes. Standard input is left out, so an input that is still open does
    // not keep the loop going.
    int open_count = 2;
    while (open_count > 0) {
        const auto now = std::chrono::steady_clock::now();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) {
            // The negative pid addresses the whole process group.
            kill(-pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        if (options.ready && !result.ready && now >= next_ready_check) {
            next_ready_check = now + kReadyCheckInterval;
            if (options.ready(result)) {
                result.ready = true;
                // Asks the program to end, once. The loop goes on reading, so the output of its
                // shutdown is kept, and the deadline still holds.
                kill(pid, SIGTERM);
            }
        }
        // More input is asked for when the last piece has been written. An empty answer means
        // nothing for now: the feed is asked again on the next round.
        if (fds[2].fd >= 0 && fed == input.size() && options.stdin_feed) {
            input = options.stdin_feed(result);
            fed = 0;
        }
        // With nothing to write, the poll waits for output, not for room in the pipe.
        fds[2].events = fed < input.size() ? POLLOUT : 0;
        // With 50 ms left the wait is 50 ms, otherwise at most 200 ms. A failed poll, as after a
        // signal, goes back to the deadline check.
        if (poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), kReadyCheckInterval.count()))) < 0)
            continue;
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(fds[2].fd, input.data() + fed, input.size() - fed);
            if (n > 0) fed += static_cast<size_t>(n);
            // A full pipe (EAGAIN) is not an error, just a reason to try again. Any other failure
            // means that nobody reads the input now, and what is left of it is dropped.
            const bool broken = (n < 0 && errno != EAGAIN) || (fds[2].revents & (POLLERR | POLLHUP));
            if (broken) fed = input.size();
            // Closing the pipe gives the child its end of input. With a feed it stays open, since
            // more may come.
            if (broken || (fed == input.size() && !options.stdin_feed)) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come with output still in the pipe, so it leads to a read as well; the
            // pipe is closed when a read returns nothing more.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
                if (options.on_output) options.on_output(result, pid);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);

    int status = 0;
    waitpid(pid, &status, 0);
    // A program that handles the SIGTERM and exits leaves an exit code; one that is ended by it
    // leaves the signal number instead.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::string talvor_qz_path() {
    // An unmarked suite gets its failure here, but the path is returned all the same and the test
    // goes on.
    note_program_start();
    return TALVOR_QZ_PATH;
}

namespace {

constexpr const char* kChildFoldersVariable = "TALVOR_TEST_CHILD_FOLDERS";

}  // namespace

bool in_a_death_test_child() {
    // The flag is set in a child that was started anew for a death test; the first check also
    // knows one that was forked in place.
    return testing::internal::InDeathTestChild() || !GTEST_FLAG_GET(internal_run_death_test).empty();
}

TempDir::TempDir() {
    // A death test's child ends without running destructors, so its folder goes inside the one
    // that ChildFolders removes later.
    const char* children = in_a_death_test_child() ? std::getenv(kChildFoldersVariable) : nullptr;
    const std::filesystem::path base =
        children != nullptr && children[0] == '/' ? std::filesystem::path(children) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "talvor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ChildFolders::ChildFolders() {
    if (in_a_death_test_child()) return;
    // A test program that a test started (to play a part, say) uses its starter's folder.
    const char* inherited = std::getenv(kChildFoldersVariable);
    std::error_code ec;
    // path_ stays empty here, which tells the destructor that the folder belongs to someone else.
    if (inherited != nullptr && inherited[0] == '/' && std::filesystem::is_directory(inherited, ec)) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "talvor-test-children-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;  // the children then make theirs beside it
    path_ = pattern;
    // The pid marks which process may remove the folder; a forked copy of this object has the same
    // path but another pid.
    owner_ = static_cast<long>(getpid());
    setenv(kChildFoldersVariable, path_.c_str(), 1);
}

ChildFolders::~ChildFolders() {
    // A forked child runs no destructor of its parent's, but one that returns from main would.
    if (path_.empty() || owner_ != static_cast<long>(getpid())) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    unsetenv(kChildFoldersVariable);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string.
std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works on the descriptor, so it catches direct writes as well as stdio. The flush before the
// switch keeps earlier buffered text out of the capture, and the one after the body puts its last
// text into the file before the descriptor is restored.
std::string capture_output(int fd, const std::function<void()>& body) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("tmpfile failed");
    std::fflush(fd == 2 ? stderr : stdout);
    const int saved = dup(fd);
    dup2(fileno(file), fd);
    body();
    std::fflush(fd == 2 ? stderr : stdout);
    dup2(saved, fd);
    close(saved);
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    return text;
}

// A newline at the end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Counts without overlap: "aa" occurs twice in "aaaa". `part` must not be empty, because the
// search moves on by its length.
size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

namespace {
Xvfb* g_program_xvfb = nullptr;
}  // namespace

void ProgramTest::SetUpTestSuite() {
    ensure_private_runtime_dir();
    g_program_xvfb = new Xvfb();
}

void ProgramTest::TearDownTestSuite() {
    delete g_program_xvfb;
    g_program_xvfb = nullptr;
}

// A fatal failure here keeps the test's body from running without a screen.
void ProgramTest::SetUp() { ASSERT_TRUE(g_program_xvfb->running()) << g_program_xvfb->error(); }

bool ProgramTest::read_screen(Screen* screen) { return g_program_xvfb->read_screen(screen); }

void on_null_device(ProgramOptions& options) {
    options.env_set["PORT_GPU_BACKEND_RAW"] = std::to_string(kPlatformBackendNull);
}

void on_null_device_unpaced(ProgramOptions& options) {
    on_null_device(options);
    options.env_set["PORT_TURBO"] = "1";
}

void as_a_player(ProgramOptions& options) {
    // Folder permissions already hold for other users, so they need no launcher.
    if (geteuid() != 0) return;
    options.launcher = {"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
                        "--bounding-set=-dac_override,-dac_read_search", "--"};
}

void without_shading(ProgramOptions& options) { options.env_set["LP_PERF"] = "no_shade"; }

namespace {

// The fast-forward key held over each span [first, last) of game frames; a last of
// kToTheEnd holds it for the rest of the run.
constexpr int kToTheEnd = -1;
// The span {1, 100} becomes a key press at frame 1 and a release at frame 100. Empty spans are
// left out.
void fast_forward_spans(const std::vector<std::pair<int, int>>& spans, std::vector<std::string>& args) {
    std::string presses;
    for (const auto& [first, last] : spans) {
        if (last != kToTheEnd && last <= first) continue;
        presses += (presses.empty() ? "" : ",") + std::to_string(first) + ":key=`:down";
        if (last != kToTheEnd) presses += "," + std::to_string(last) + ":key=`:up";
    }
    if (presses.empty()) return;
    // The key and speed are set here, not left to the settings' defaults, so that the
    // presses always mean fast forward at its fastest.
    args.insert(args.end(), {"--set", "ff.key=`", "--set", "ff.speed=8", "--set", "ff.indicator=false"});
    // A menu script that the test passes itself is extended, so that its own entries and these
    // presses both take effect.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--menu-script") {
            args[i + 1] += "," + presses;
            return;
        }
    args.insert(args.end(), {"--menu-script", presses});
}

}  // namespace

void fast_forward_until(int frame, std::vector<std::string>& args) { fast_forward_spans({{1, frame}}, args); }

void fast_forward_after(int frame, std::vector<std::string>& args) { fast_forward_spans({{frame, kToTheEnd}}, args); }

void fast_forward_between_shots(const std::vector<int>& shots, int drawn, std::vector<std::string>& args) {
    std::vector<std::pair<int, int>> spans;
    int from = 1;
    for (int shot : shots) {
        // Shots 100 and 200 with drawn = 5 give the spans [1, 95) and [101, 195): the five frames
        // before a shot and the shot itself run at normal speed. Shots must be in rising order;
        // two that are too close give an empty span, which is dropped.
        spans.emplace_back(from, shot - drawn);
        from = shot + 1;
    }
    fast_forward_spans(spans, args);
}

ProgramResult run_talvor(std::vector<std::string> args, const std::string& data_dir, ProgramOptions options) {
    if (options.small_window && std::find(args.begin(), args.end(), "--window") == args.end()) {
        args.insert(args.begin(), {"--window", "640x480"});
    }
    // Each insertion goes to the front, so the order here is the reverse of the command line:
    // launcher, program, window size, then the test's arguments.
    args.insert(args.begin(), talvor_qz_path());
    args.insert(args.begin(), options.launcher.begin(), options.launcher.end());
    // The developer's own settings must not reach the run, so these variables are removed unless
    // the test sets them.
    for (const char* name : {"TALVOR_DISC", "PORT_SETTINGS", "PORT_USER_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR",
                             "PORT_MODS", "PORT_MOUSE", "PORT_EFFECTS", "PORT_WINDOW_POS", "PORT_NO_DIALOG",
                             "PORT_DISC_DIALOG"})
        if (options.env_set.count(name) == 0) options.env_unset.push_back(name);
    // emplace does nothing for a name that is already there, so a test's own values win over these
    // defaults, the data folder included.
    options.env_set.emplace("PORT_DATA_DIR", data_dir);
    options.env_set.emplace("PORT_NO_MESSAGE_BOX", "1");
    options.env_set.emplace("SDL_VIDEO_DRIVER", "x11");
    options.env_set.emplace("SDL_AUDIODRIVER", "dummy");
    return run_program(args, options);
}

}  // namespace test_support

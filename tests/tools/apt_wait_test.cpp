// The set-up's apt-get calls while another process holds the package manager's
// locks: the real apt-get on a private set of apt folders (no sources, its own lists,
// cache and dpkg status), whose lock files this test holds itself, so the machine's
// own apt is never locked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

constexpr const char* kWaiting = "[setup] waiting up to ";

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// An fcntl write lock, as apt and dpkg take them, held until release() or the end.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLK, &lock) == 0;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
private:
    int fd_ = -1;
    bool held_ = false;
};

class AptWait : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "apt-get locks its folders only as root";
        if (::access("/usr/bin/apt-get", X_OK) != 0) GTEST_SKIP() << "no apt-get on this machine";
        for (const char* folder : {"lists/partial", "cache/archives/partial", "dpkg/updates"})
            std::filesystem::create_directories(dir_.file(folder));
        test_support::write_text_file(dir_.file("dpkg/status"), "");
    }

    // Runs apt_get_waiting from tools/apt_wait.sh with apt-get's arguments on the private folders.
    ProgramResult run(const std::vector<std::string>& apt_args, int wait_seconds, ProgramOptions options = {}) {
        std::vector<std::string> argv = {
            "/bin/bash", "-c",
            "say() { printf '[setup] %s\\n' \"$*\"; }; sudo_cmd=(); apt_lock_poll_seconds=1; "
            "apt_lock_wait_seconds=" + std::to_string(wait_seconds) + "; source \"$0\"; apt_get_waiting root \"$@\"",
            std::string(TALVOR_SOURCE_DIR) + "/tools/apt_wait.sh",
            "-o", "Dir::Etc::SourceList=/dev/null", "-o", "Dir::Etc::SourceParts=/dev/null",
            "-o", "Dir::State::Lists=" + dir_.file("lists"), "-o", "Dir::Cache=" + dir_.file("cache"),
            "-o", "Dir::State::status=" + dir_.file("dpkg/status"), "-o", "APT::Sandbox::User=root"};
        argv.insert(argv.end(), apt_args.begin(), apt_args.end());
        options.timeout_seconds = 120;
        return test_support::run_program(argv, options);
    }

    test_support::TempDir dir_;
};

// Each call waits for its own lock (the lists lock of an update, which apt's own
// lock timeout does not cover, and dpkg's frontend lock of an install), says once
// whom it waits for, and runs as soon as the holder lets go.
TEST_F(AptWait, ACallWaitsForTheHeldLockSaysOnceWhoHoldsItAndRunsWhenItIsFree) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string lock;
    };
    const Case cases[] = {
        {"update", {"update", "-qq"}, "lists/lock"},
        {"install", {"install", "-y", "-qq"}, "dpkg/lock-frontend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldLock lock(dir_.file(c.lock));
        ASSERT_TRUE(lock.held());
        ProgramOptions options;
        options.on_output = [&](const ProgramResult& so_far, int) {
            if (so_far.err.find(kWaiting) != std::string::npos) lock.release();
        };
        const ProgramResult r = run(c.args, 100, options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string waiting = std::string(kWaiting) + "100 seconds for the package manager: " +
                                    dir_.file(c.lock) + " is held by process " + std::to_string(::getpid()) + " (";
        EXPECT_EQ(count_of(r.err, waiting), 1u) << r.err;
        EXPECT_EQ(count_of(r.err, kWaiting), 1u) << "said once, however many tries: " << r.err;
        EXPECT_EQ(r.err.find("Could not get lock"), std::string::npos) << "only the last try's errors: " << r.err;
    }
}

TEST_F(AptWait, ALockHeldPastTheWaitFailsWithAptsOwnMessage) {
    HeldLock lock(dir_.file("lists/lock"));
    ASSERT_TRUE(lock.held());
    const ProgramResult r = run({"update", "-qq"}, 2);
    EXPECT_EQ(r.exit_code, 100);
    EXPECT_EQ(count_of(r.err, kWaiting), 1u) << r.err;
    EXPECT_NE(r.err.find("E: Could not get lock " + dir_.file("lists/lock") + ". It is held by process "),
              std::string::npos)
        << r.err;
}

TEST_F(AptWait, AFailureThatIsNotALockIsNotWaitedFor) {
    const ProgramResult r = run({"install", "-y", "-qq", "talvor-no-such-package"}, 100);
    EXPECT_EQ(r.exit_code, 100);
    EXPECT_EQ(r.err.find(kWaiting), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("E: Unable to locate package talvor-no-such-package"), std::string::npos) << r.err;
}

// A call written as a plain apt-get would fail at once again while another apt runs.
TEST(AptWaitSetup, EveryAptGetOfTheSetUpGoesThroughTheWait) {
    const std::string setup = test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/tools/setup.sh");
    ASSERT_NE(setup.find("source \"$root/tools/apt_wait.sh\""), std::string::npos);
    const std::regex quoted(R"("[^"]*"|'[^']*')");
    int calls = 0;
    for (const std::string& line : test_support::lines_of(setup)) {
        std::string code = std::regex_replace(line, quoted, "");
        const size_t comment = code.find_first_not_of(" ") == code.find('#') ? code.find('#') : code.find(" #");
        if (comment != std::string::npos) code.resize(comment);
        EXPECT_EQ(code.find("apt-get"), std::string::npos) << line;
        calls += code.find("apt_get_waiting ") != std::string::npos;
    }
    EXPECT_EQ(calls, 5) << "the two system calls, the private update, the backports install and the source fetch";
}

// The set-up's sentence about what it installs counts one package in the singular.
TEST(AptWaitSetup, OnePackageIsCountedInTheSingular) {
    const std::string script = std::string(TALVOR_SOURCE_DIR) + "/tools/apt_wait.sh";
    const ProgramResult r = test_support::run_program(
        {"/bin/bash", "-c", "source \"$0\"; for n in 1 2 0; do debian_packages_counted $n; done", script}, {});
    EXPECT_EQ(r.out, "1 Debian package\n2 Debian packages\n0 Debian packages\n") << r.err;
    const std::string setup = test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/tools/setup.sh");
    EXPECT_NE(setup.find("say \"installing $(debian_packages_counted ${#missing[@]}): "), std::string::npos)
        << "the set-up counts its packages so";
}

}  // namespace

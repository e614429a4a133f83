// The home folder written "~" in what a crash report shows: only where a path starts
// with it, never inside another path or another user's folder; and the process that
// shows the player's box, which takes nothing of the crashed one's signals or pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "port/src/crash/crash_notice.h"
#include "port/src/crash/crash_os.h"
#include "tests/support/run_program.h"

namespace {

std::string shortened(const std::string& text, const char* home, const char* home_real = nullptr) {
    char buffer[512];
    CrashText out(buffer, sizeof buffer);
    crash_add_home_short(out, text.data(), text.size(), home, home_real);
    return std::string(buffer, out.length);
}

TEST(CrashNotice, OnlyPathsThatStartWithTheHomeFolderAreShortened) {
    struct Case {
        const char* text;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/al/games/t.iso", "/home/al", "~/games/t.iso"},
        {"/home/al/games/t.iso", "/home/al/", "~/games/t.iso"},
        {"--disc=/home/al/t.iso --settings /home/al/t.ini", "/home/al", "--disc=~/t.iso --settings ~/t.ini"},
        {"\"/home/al/My Games/t.iso\"", "/home/al", "\"~/My Games/t.iso\""},
        {"folder /home/al, settings (/home/al/t.ini)", "/home/al", "folder /home/al, settings (~/t.ini)"},
        {"folder /home/al", "/home/al", "folder ~"},
        {"/home/alice/t.iso", "/home/al", "/home/alice/t.iso"},
        {"/srv/home/al/t.iso", "/home/al", "/srv/home/al/t.iso"},
        {"/home/al/t.iso", "", "/home/al/t.iso"},
        {"/home/al/t.iso", "/", "/home/al/t.iso"},
        {"/home/al/t.iso", nullptr, "/home/al/t.iso"},
        {"/home/al/t.iso", "home/al", "/home/al/t.iso"},
        {"/home/a", "/home/al", "/home/a"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortened(c.text, c.home), c.shown) << c.text << " with " << (c.home ? c.home : "(none)");
}

// A home reached through a link is written "~" in both spellings: as HOME gives it and
// as the system resolves it (the program's own path comes resolved).
TEST(CrashNotice, AHomeReachedThroughALinkIsShortenedInEitherSpelling) {
    const char* home = "/home/al";
    const char* real = "/data/users/al";
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"exe /data/users/al/games/talvor_qz, disc /home/al/t.iso", "exe ~/games/talvor_qz, disc ~/t.iso"},
        {"/data/users/alice/t.iso", "/data/users/alice/t.iso"},
        {"/srv/data/users/al/t.iso", "/srv/data/users/al/t.iso"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortened(c.text, home, real), c.shown) << c.text;
    EXPECT_EQ(shortened("/home/al/x /data/users/al/y", home, ""), "~/x /data/users/al/y") << "no second spelling";
}

// The crash may come on a library's worker that blocks SIGTERM and SIGINT, with a pipe
// of whoever waits for the program open without close-on-exec: the box's process must
// be endable by those signals and hold no such pipe, or it keeps its starter waiting.
TEST(CrashNotice, TheBoxsProcessHasNoBlockedSignalAndNoInheritedDescriptor) {
    test_support::TempDir dir;
    const std::string status = dir.file("status.txt"), descriptor = dir.file("descriptor.txt");
    ASSERT_TRUE(crash_os_prepare_spawn());
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    bool spawned = false;
    std::thread worker([&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGINT);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        // cp keeps the mask it is given (a shell would clear it); the shell only looks.
        std::string copy = "/proc/self/status", to = status + ".part";
        char cp[] = "/usr/bin/cp";
        char* copy_argv[] = {cp, copy.data(), to.data(), nullptr};
        std::string script = "if [ -e /proc/self/fd/" + std::to_string(pipe_ends[1]) +
                             " ]; then echo open; else echo closed; fi > '" + descriptor + ".part'";
        char shell[] = "/bin/sh", flag[] = "-c";
        char* shell_argv[] = {shell, flag, script.data(), nullptr};
        spawned = crash_os_spawn(copy_argv) && crash_os_spawn(shell_argv);
    });
    worker.join();
    ASSERT_TRUE(spawned);
    // Each file is whole once it holds its last line.
    const auto read_when = [](const std::string& path, const std::string& last) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string text;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(path)) text = test_support::read_text_file(path);
            const size_t at = text.find(last);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    };
    const std::string descriptor_seen = read_when(descriptor + ".part", "o");
    const std::string status_seen = read_when(status + ".part", "nonvoluntary_ctxt_switches:");
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    EXPECT_EQ(descriptor_seen, "closed\n");
    EXPECT_NE(status_seen.find("\nSigBlk:\t0000000000000000\n"), std::string::npos) << status_seen;
}

}  // namespace

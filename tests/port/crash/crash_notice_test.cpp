// The home folder written "~" in what a crash report shows: only where a path starts
// with it, never inside another path or another user's folder.
#include <gtest/gtest.h>

#include <string>

#include "port/src/crash/crash_notice.h"

namespace {

std::string shortened(const std::string& text, const char* home) {
    char buffer[512];
    CrashText out(buffer, sizeof buffer);
    crash_add_home_short(out, text.data(), text.size(), home);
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

}  // namespace

#pragma once
// What a player is told of a crash: the sentences at the head of the report and in
// the box that a child process shows once the report is written, and the paths of
// both with the home folder written as "~". No heap, no stdio: the report writer
// calls these after a crash.
#include <cstddef>

#include "port/src/crash/crash_text.h"

// Adds text, writing each path that begins with the home folder (home, then "/" or
// the end of the path) as "~" and the rest. A home reached through a link has a second
// spelling, home_real (its links resolved), which the paths the system resolves carry
// (the program's own): both are written "~". An empty home, or "/", changes nothing.
void crash_add_home_short(CrashText& out, const char* text, size_t size, const char* home,
                          const char* home_real = nullptr);
inline void crash_add_home_short(CrashText& out, const char* text, const char* home,
                                 const char* home_real = nullptr) {
    size_t size = 0;
    while (text[size] != '\0') ++size;
    crash_add_home_short(out, text, size, home, home_real);
}

// The player's sentences, one a line, each line ended by "\n": what was lost and
// kept, where the report is (report_path, empty when none was saved) and what to do.
// Without a report, `fault` (what the report would have said first) stands in its place.
// home_real: the home folder with its links resolved (empty or null: none).
void crash_add_notice(CrashText& out, const char* report_path, const char* home, const char* fault = nullptr,
                      const char* home_real = nullptr);

#pragma once
// Toasts and notices: short texts the menu shows over the game in the bottom-right
// corner, queued here by whichever layer has something to say. A toast's clock
// starts at once (3.5 s); a notice stays longer and its clock starts when it is
// first drawn. Each is also printed on one line ("[menu] ..." or
// "[menu] notice: ..."). At most four are kept.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/system/text_wrap.h"

inline constexpr int32_t kMenuToasts = 4;
inline constexpr int32_t kMenuToastBytes = 300;
inline constexpr uint64_t kMenuToastNs = 3'500'000'000;

struct MenuToast {
    std::string text;  // a notice is kept whole: its paths make it as long as they are
    std::vector<TextSpan> paths;  // where text holds paths, which break only between folders
    uint64_t duration_ns;
    uint64_t expires_ns;  // 0: the clock has not started
};

void menu_toast(const char* format, ...) __attribute__((format(printf, 1, 2)));
void menu_notice(const char* text, double seconds);
// A toast or a notice that names files or folders, its paths marked.
void menu_toast_path(const PathText& text);
void menu_notice_path(const PathText& text, double seconds);
// Removes the expired toasts at the time now_ns (the drawing's first step).
void menu_toasts_expire(uint64_t now_ns);
// Every toast was drawn at now_ns: the clocks that had not started start.
void menu_toasts_shown(uint64_t now_ns);
// Takes down the notices that read `text`: what they said no longer holds.
void menu_notice_withdraw(const std::string& text);
// Forgets every toast and notice (a fresh start for tests).
void menu_toasts_clear();
int32_t menu_toast_count();
const MenuToast* menu_toast_at(int32_t index);

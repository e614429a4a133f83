#pragma once
// On-screen notices: short texts the menu shows over the game for some seconds.
// Each is also printed as "[menu] notice: ..." on one line. At most four are kept:
// a fifth replaces the first one with 3.5 s or less left, else the oldest.
// Main thread only.
#include <cstdint>

inline constexpr int32_t kMenuNotices = 4;
inline constexpr int32_t kMenuNoticeBytes = 512;

struct MenuNotice {
    char text[kMenuNoticeBytes];
    double seconds_left;
};

void menu_notice(const char* text, double seconds);
// Counts the notices' time down; expired ones go.
void menu_notice_tick(double seconds);
int32_t menu_notice_count();
const MenuNotice* menu_notice_at(int32_t index);

#include "port/src/menu/menu_notice.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kReplaceableSeconds = 3.5;

struct NoticeState {
    MenuNotice notices[kMenuNotices];
    int32_t count = 0;
};

NoticeState g_notices;

void remove_at(int32_t index) {
    for (int32_t i = index; i + 1 < g_notices.count; ++i) g_notices.notices[i] = g_notices.notices[i + 1];
    --g_notices.count;
}

}  // namespace

void menu_notice(const char* text, double seconds) {
    if (text == nullptr) return;
    char line[kMenuNoticeBytes];
    std::snprintf(line, sizeof line, "%s", text);
    for (char* c = line; *c != '\0'; ++c)
        if (*c == '\n') *c = ' ';
    std::printf("[menu] notice: %s\n", line);
    if (g_notices.count == kMenuNotices) {
        int32_t victim = 0;
        for (int32_t i = 0; i < g_notices.count; ++i)
            if (g_notices.notices[i].seconds_left <= kReplaceableSeconds) {
                victim = i;
                break;
            }
        remove_at(victim);
    }
    MenuNotice& n = g_notices.notices[g_notices.count++];
    std::snprintf(n.text, sizeof n.text, "%s", text);
    n.seconds_left = std::max(1.0, seconds);
}

void menu_notice_tick(double seconds) {
    for (int32_t i = 0; i < g_notices.count;) {
        g_notices.notices[i].seconds_left -= seconds;
        if (g_notices.notices[i].seconds_left <= 0.0) {
            remove_at(i);
        } else {
            ++i;
        }
    }
}

int32_t menu_notice_count() { return g_notices.count; }

const MenuNotice* menu_notice_at(int32_t index) {
    return index >= 0 && index < g_notices.count ? &g_notices.notices[index] : nullptr;
}

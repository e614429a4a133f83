/*
 * Keeps a short queue of texts in the order they came, oldest first. Every way in ends in append,
 * which stores the text and lets trim bring the queue back to its limit. An expiry of 0 marks a
 * notice whose clock waits for menu_toasts_shown, so expiry is meant to run before a drawing and
 * menu_toasts_shown after it.
 */
#include "port/src/overlay/notices.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;

struct Toasts {
    // One slot more than the limit, since append writes the new entry before trim removes one.
    MenuToast items[kMenuToasts + 1];
    int32_t count = 0;
};

Toasts g_toasts;

void remove_at(int32_t index) {
    for (int32_t i = index; i + 1 < g_toasts.count; ++i) g_toasts.items[i] = g_toasts.items[i + 1];
    --g_toasts.count;
}

// A burst of ordinary toasts never pushes out a long notice while an ordinary one is left.
void trim() {
    while (g_toasts.count > kMenuToasts) {
        // The oldest entry goes when all are long notices. The newest counts too: a toast that
        // arrives behind four long notices is itself removed at once.
        int32_t victim = 0;
        for (int32_t i = 0; i < g_toasts.count; ++i)
            if (g_toasts.items[i].duration_ns <= kMenuToastNs) {
                victim = i;
                break;
            }
        remove_at(victim);
    }
}

void append(std::string text, std::vector<TextSpan> paths, uint64_t duration_ns, uint64_t expires_ns) {
    MenuToast& t = g_toasts.items[g_toasts.count++];
    t.text = std::move(text);
    t.paths = std::move(paths);
    t.duration_ns = duration_ns;
    t.expires_ns = expires_ns;
    trim();
}

}  // namespace

void menu_toast(const char* format, ...) {
    char text[kMenuToastBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    menu_toast_path(PathText().add(text));
}

void menu_notice(const char* text, double seconds) {
    if (text != nullptr) menu_notice_path(PathText().add(text), seconds);
}

void menu_toast_path(const PathText& text) {
    std::printf("[menu] %s\n", text.text.c_str());
    append(text.text, text.paths, kMenuToastNs, SDL_GetTicksNS() + kMenuToastNs);
}

void menu_notice_path(const PathText& text, double seconds) {
    std::string line = text.text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::printf("[menu] notice: %s\n", line.c_str());
    // Lasts at least one second. A notice of 3.5 s or less counts as ordinary in trim, and
    // menu_notice_withdraw passes over it.
    append(text.text, text.paths, static_cast<uint64_t>(std::max(seconds, 1.0) * kNsPerSecond), 0);
}

void menu_toasts_expire(uint64_t now_ns) {
    for (int32_t i = 0; i < g_toasts.count;) {
        const MenuToast& t = g_toasts.items[i];
        // The index stays after a removal, because the next entry has moved into this place.
        if (t.expires_ns != 0 && t.expires_ns <= now_ns) remove_at(i);
        else ++i;
    }
}

void menu_toasts_shown(uint64_t now_ns) {
    for (int32_t i = 0; i < g_toasts.count; ++i) {
        MenuToast& t = g_toasts.items[i];
        if (t.expires_ns == 0) t.expires_ns = now_ns + t.duration_ns;
    }
}

void menu_notice_withdraw(const std::string& text) {
    for (int32_t i = 0; i < g_toasts.count;) {
        const MenuToast& t = g_toasts.items[i];
        if (t.duration_ns > kMenuToastNs && t.text == text) remove_at(i);
        else ++i;
    }
}

void menu_toasts_clear() { g_toasts.count = 0; }

int32_t menu_toast_count() { return g_toasts.count; }

const MenuToast* menu_toast_at(int32_t index) {
    // Points into the queue itself, so it holds only until the next call that adds or removes an
    // entry.
    return index >= 0 && index < g_toasts.count ? &g_toasts.items[index] : nullptr;
}

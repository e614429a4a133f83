#include "port/src/display/window_start.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"

namespace {

constexpr int kOffscreenMarginPixels = 64;

int g_start_mode = -1;
bool g_position_requested = false;  // window_start_x moved a requested position beyond the desktop

// Calls visit with the bounds of every current display (SDL's video started for the
// query when it is not running yet); false when no display is known.
template <typename Visit>
bool for_each_display(Visit visit) {
    bool started_here = !SDL_WasInit(SDL_INIT_VIDEO);
    if (started_here && !SDL_InitSubSystem(SDL_INIT_VIDEO)) return false;
    int count = 0;
    bool found = false;
    if (SDL_DisplayID* displays = SDL_GetDisplays(&count)) {
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds;
            if (!SDL_GetDisplayBounds(displays[i], &bounds)) continue;
            visit(bounds);
            found = true;
        }
        SDL_free(displays);
    }
    if (started_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

bool desktop_right_edge(int* right) {
    bool first = true;
    return for_each_display([&](const SDL_Rect& bounds) {
        if (first || bounds.x + bounds.w > *right) *right = bounds.x + bounds.w;
        first = false;
    });
}

}  // namespace

bool window_position_on_a_display(int x, int y) {
    bool inside = false;
    bool known = for_each_display([&](const SDL_Rect& bounds) {
        if (x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.w && y < bounds.y + bounds.h) inside = true;
    });
    return inside || !known;
}

void window_start_mode_set(int mode) {
    g_start_mode = mode;
}

int window_start_mode() {
    if (g_start_mode >= 0) return g_start_mode;
    const char* env = platform::env_switch(platform::EnvSwitch::WindowMinimized);
    if (env && std::strcmp(env, "1") == 0) return 1;
    if (env && std::strcmp(env, "offscreen") == 0) return 2;
    return 0;
}

int window_start_x(int x, int y, int fullscreen) {
    if (fullscreen || x < 0 || y < 0 || window_start_mode() == 0) return x;
    int right = 0;
    if (!desktop_right_edge(&right)) return x;
    g_position_requested = true;
    return right + kOffscreenMarginPixels;
}

void window_apply_start_mode(SDL_Window* window) {
    int mode = window_start_mode();
    if (mode == 2) {
        std::printf("[window] beyond the desktop at start (test run)\n");
    } else if (mode == 1) {
        // An iconified X11 window is unmapped, and a hidden window pauses the game, so
        // a minimized test run would never advance: with a position given the window
        // waits beyond the desktop instead (window_start_x created it there), out of
        // the way and unfocused; without one it stays where the system put it.
        (void)window;
        if (g_position_requested)
            std::printf("[window] minimized at start (test run): on this system it waits beyond the desktop's "
                        "right edge, since a minimized window would pause the game\n");
        else
            std::printf("[window] minimized at start (test run): on this system it stays where the system put it "
                        "(--window-pos puts it beyond the desktop), since a minimized window would pause the "
                        "game\n");
    }
}

void window_start_reset() {
    g_start_mode = -1;
    g_position_requested = false;
}

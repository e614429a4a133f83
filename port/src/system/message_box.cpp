#include "port/src/system/message_box.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/window/x11_errors.h"
#include "port/src/system/text_wrap.h"

namespace {

// A box's font averages about this many pixels a character.
constexpr int kBoxCharPx = 8;
constexpr size_t kBoxLeastChars = 40, kBoxMostChars = 100;

// The usable width of the display that parent is on (the main display without one);
// 0 when no display can be asked.
int display_width_px(SDL_Window* parent) {
    // Before the program's window exists the video may not be started: it is started
    // just to ask, since a box needs none of its own.
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO);
    int width = 0;
    const SDL_DisplayID display = parent != nullptr ? SDL_GetDisplayForWindow(parent) : SDL_GetPrimaryDisplay();
    SDL_Rect bounds{};
    if (display != 0 && SDL_GetDisplayUsableBounds(display, &bounds)) width = bounds.w;
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return width;
}

}  // namespace

size_t message_box_line_chars(int display_width_px) {
    if (display_width_px <= 0) return kBoxLeastChars;
    const size_t chars = static_cast<size_t>(display_width_px / 2 / kBoxCharPx);
    return std::clamp(chars, kBoxLeastChars, kBoxMostChars);
}

std::string message_box_text(const char* text, size_t line_chars, const std::vector<std::string_view>& paths) {
    const std::string_view whole(text);
    std::vector<TextSpan> spans;
    for (std::string_view path : paths)
        for (size_t at = path.empty() ? whole.npos : whole.find(path); at != whole.npos;
             at = whole.find(path, at + path.size()))
            spans.push_back({at, at + path.size()});
    std::string wrapped;
    const std::vector<TextLine> lines =
        text_wrap_lines(whole, static_cast<float>(line_chars), text_character_count, spans);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) wrapped += '\n';
        wrapped += whole.substr(lines[i].begin, lines[i].end - lines[i].begin);
    }
    return wrapped;
}

bool message_box_show_error(const char* title, const char* text, SDL_Window* parent, int exit_code,
                            const std::vector<std::string_view>& paths) {
    const std::string wrapped = message_box_text(text, message_box_line_chars(display_width_px(parent)), paths);
    // A test reads the box's lines from a file: a box on the screen has no text to read
    // back. Only the person starting the program names that file, and it is appended
    // to, never replaced; one that cannot be opened hides no error: the box is shown.
    if (const char* file = platform::env_switch_nonempty(platform::EnvSwitch::MessageBoxFile)) {
        if (std::FILE* out = std::fopen(file, "a")) {
            std::fprintf(out, "%s\n%s\n\n", title, wrapped.c_str());
            const bool written = std::fclose(out) == 0;
            if (written) return true;
        }
    }
    platform::window::end_run_when_x11_box_display_lost(exit_code);
    const bool closed = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, wrapped.c_str(), parent);
    platform::window::end_run_when_x11_box_display_lost(-1);
    return closed || !platform::window::x11_server_gone();
}

std::vector<std::string_view> message_box_paths_of(const PathText& text) {
    std::vector<std::string_view> paths;
    for (const TextSpan& p : text.paths) paths.push_back(std::string_view(text.text).substr(p.begin, p.end - p.begin));
    return paths;
}

bool message_box_show_error(const char* title, const PathText& text, SDL_Window* parent, int exit_code) {
    return message_box_show_error(title, text.text.c_str(), parent, exit_code, message_box_paths_of(text));
}

#pragma once
// Error message boxes. A box shows its text on the lines it is given, as wide as the
// longest one, so a sentence is broken into lines that fit the screen first: at
// blanks, and in a path only after a "/". Main thread only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "port/src/system/text_wrap.h"

struct SDL_Window;

// How many characters a line of a box holds on a display this many pixels wide (0:
// not known): a box at most half as wide as the screen, between 40 and 100 characters.
size_t message_box_line_chars(int display_width_px);
// The text with line feeds where it breaks into lines of at most line_chars characters;
// where it names one of the paths, that path's blanks belong to its names ("My Games").
std::string message_box_text(const char* text, size_t line_chars, const std::vector<std::string_view>& paths = {});
// Shows an error box over parent (or on its own when it is null) with the text wrapped
// to the width of the display the box appears on, the paths it names kept so. A box
// waits where the run ends or goes on after a close: a display lost under it ends the
// box at once, without Xlib's exit (exit_code is the process's when the box is shown
// in it; SDL shows it from a child process, whose end returns here). The answer is
// false when the display went away under the box, true otherwise.
bool message_box_show_error(const char* title, const char* text, SDL_Window* parent, int exit_code,
                            const std::vector<std::string_view>& paths = {});
// The same for a text whose paths are marked.
bool message_box_show_error(const char* title, const PathText& text, SDL_Window* parent, int exit_code);
// The paths a text marks, as views into its text (for the calls above).
std::vector<std::string_view> message_box_paths_of(const PathText& text);

#pragma once
// The Story card of the cheats page and its text commands. Main thread only.
#include <cstddef>

namespace menu {
void menu_story_section();
}  // namespace menu

// story_offer:N, story_cleared:N and mission:<code,options>: 0 handled (with run 0
// only checked), -1 refused with the sentence in error, 1 not one of these.
int menu_story_command(const char* text, int run, char* error, size_t size);

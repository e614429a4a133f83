#pragma once
// The state line's groups that depend on cheats or the current scene, and its
// closing prompt and marker groups, each appended through autoplay_append.
// Main thread only.
#include <cstddef>
#include <cstdint>

void autoplay_cheat2_group(char* out, size_t size, size_t* at);
// From " save=" to " routes=", each group under its own condition.
void autoplay_scene_groups(char* out, size_t size, size_t* at);

#pragma once
// The state line's groups that depend on cheats or the current scene, and its
// closing prompt and marker groups, each appended through autoplay_append.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/mission/mission_files.h"

void autoplay_cheat2_group(char* out, size_t size, size_t* at);
// From " save=" to " routes=", each group under its own condition.
void autoplay_scene_groups(char* out, size_t size, size_t* at);
// The map scene's groups, from " map=" on.
void autoplay_map_groups(char* out, size_t size, size_t* at);
inline constexpr size_t kAutoplayTerrainBytes = 2 * kMapGridCells * kMapGridCells + 1;
// The map's terrain types, two hex digits a cell, for the "@T" line.
void autoplay_terrain_digits(char* out, size_t size);
// " prompts=" and " marks=": what the frame being drawn registered for the mouse.
void autoplay_mouse_groups(char* out, size_t size, size_t* at);

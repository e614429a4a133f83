#pragma once
// The folders a player names for the shader caches (--cache-dir, PORT_CACHE_DIR) and
// the mods (--mods-dir, mods.dir) checked at the start, as the data folder and the
// memory card folder are: one that names a file, a pipe or a device is refused in one
// sentence. A folder that does not exist yet is no fault (it is made, or holds no mods).
// Main thread, once the settings and the command line are read.

struct PathText;

bool given_folders_are_folders(PathText* error);

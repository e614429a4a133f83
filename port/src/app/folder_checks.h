#pragma once
// The folders a player names for the shader caches (--cache-dir, PORT_CACHE_DIR) and
// the mods (--mods-dir, mods.dir) checked at the start, as the data folder and the
// memory card folder are: one that names a file, a pipe or a device is refused in one
// sentence. A folder that does not exist yet is no fault (it is made, or holds no mods).
// A mods folder of a run with the mods off is not read: its fault is said in one line
// and the start goes on. A memory card or mods folder of the settings file that was not
// taken (too long a text) stops the start, as the other folder would be used in its
// place. Main thread, once the settings and the command line are read.

struct PathText;

enum class GivenFolders {
    fine,
    refused,        // a folder the run makes and writes: the start fails (exit code 1)
    value_refused,  // a refused value: the mods folder the run reads, a folder setting not taken (exit code 2)
};

GivenFolders check_given_folders(PathText* error);

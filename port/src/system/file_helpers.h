#pragma once
// Small file helpers of the port layer on UTF-8 paths with "/" separators. Each
// reports success as 1 and failure as 0. Any thread may call them, except
// run_guarded (main thread: it swaps the fault handlers while it runs).
#include <cstddef>

int path_final_name(const char* path, char* out, size_t out_size);
// 1 when path lies strictly inside folder. Paths compare byte for byte: on this
// system "Mods" and "mods" are different folders.
int path_is_inside(const char* folder, const char* path);
// 1 when the name ends in extension (".wav"), whatever the case of its letters.
int path_has_extension(const char* path, const char* extension);
int path_temp_folder(char* out, size_t out_size);
int path_executable(char* out, size_t out_size);
// A folder link at link_path that names target (a symbolic link; no shell involved).
int path_make_junction(const char* link_path, const char* target);
void path_remove_tree(const char* folder);
int run_guarded(void (*function)(void*), void* argument);

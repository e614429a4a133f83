/*
 * Puts the os_ services behind plain C-style calls that fill a caller's buffer. The calls that
 * produce a path fetch it as a std::string and finish in copy_out, so a result that does not fit
 * fails whole instead of being cut. path_is_inside alone works on text without asking the system,
 * so "..", links and differing spellings count as written.
 */
#include "port/src/system/file_helpers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "port/src/system/os_services.h"

namespace {

// The size includes the terminator: a path of 4 bytes needs out_size 5. On failure out stays
// untouched.
int copy_out(const std::string& text, char* out, size_t out_size) {
    if (!out || text.size() + 1 > out_size) return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace

int path_final_name(const char* path, char* out, size_t out_size) {
    std::string resolved;
    if (!os_real_path(path, resolved)) return 0;
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    return copy_out(resolved, out, out_size);
}

int path_is_inside(const char* folder, const char* path) {
    if (!folder || !path) return 0;
    size_t folder_len = std::strlen(folder);
    while (folder_len > 1 && folder[folder_len - 1] == '/') --folder_len;
    size_t path_len = std::strlen(path);
    if (path_len < folder_len + 2) return 0;
    if (folder_len == 0) return path[0] == '/' ? 1 : 0;
    if (std::memcmp(folder, path, folder_len) != 0) return 0;
    if (folder[folder_len - 1] == '/') return 1;  // the root folder "/"
    // The slash check keeps "/mods2/a" from counting as inside "/mods".
    return path[folder_len] == '/' ? 1 : 0;
}

int path_temp_folder(char* out, size_t out_size) {
    std::string folder = os_temp_folder();
    if (folder.empty()) return 0;
    if (folder.back() != '/') folder += '/';
    return copy_out(folder, out, out_size);
}

int path_executable(char* out, size_t out_size) {
    std::string exe;
    if (!os_executable_path(exe)) return 0;
    return copy_out(exe, out, out_size);
}

int path_make_junction(const char* link_path, const char* target) {
    return os_make_link(link_path, target) ? 1 : 0;
}

void path_remove_tree(const char* folder) {
    os_remove_tree(folder);
}

int run_guarded(void (*function)(void*), void* argument) {
    return os_guard_call(function, argument) ? 1 : 0;
}

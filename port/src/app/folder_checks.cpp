#include "port/src/app/folder_checks.h"

#include <cstdio>
#include <string>

#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/src/system/text_wrap.h"

namespace {

bool is_a_folder_or_none(const char* label, std::string path, const char* given_by, PathText* error) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const OsPathKind kind = os_path_kind(path.c_str());
    if (kind != OsPathKind::file && kind != OsPathKind::other) return true;
    *error = PathText().add(label).add(" ").add_path(path).add(
        kind == OsPathKind::file ? " is a file, not a folder (" : " is a pipe, a device or a socket, not a folder (");
    error->add(given_by).add(").");
    return false;
}

}  // namespace

GivenFolders check_given_folders(PathText* error) {
    if (paths_cache_dir_given() &&
        !is_a_folder_or_none("The shader cache folder", paths_cache_folder(), "--cache-dir / PORT_CACHE_DIR", error))
        return GivenFolders::refused;
    const bool registered = settings_find_descriptor("mods.dir") != nullptr;
    const char* mods_setting = registered ? settings_get_string("mods.dir") : "";
    PathText mods_error;
    if (mods_setting[0] == '\0' ||
        is_a_folder_or_none("The mods folder", mods_dir(), "--mods-dir / mods.dir", &mods_error))
        return GivenFolders::fine;
    // A run without mods never reads the folder: it goes on, and the player learns why
    // the next start with the mods on will not.
    if (registered && settings_get_int("mods.enabled") == 0) {
        std::printf("[mods] %s The mods are off for this run, so it is not read.\n", mods_error.text.c_str());
        return GivenFolders::fine;
    }
    *error = mods_error;
    return GivenFolders::value_refused;
}

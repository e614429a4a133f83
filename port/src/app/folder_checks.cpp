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

// A folder of the settings file or of the environment that was not taken (a text longer
// than a setting holds) would send the saves or the mods to another folder, beside the
// player's own: the start stops, unless the command line names the folder for this run.
bool folder_setting_taken(const char* key, const char* label, const char* instead, PathText* error) {
    if (!settings_find_descriptor(key) || settings_get_source(key) == SettingSource::CommandLine) return true;
    int line = 0;
    std::string variable, why;
    if (settings_environment_refusal(key, &variable, &why)) {
        *error = PathText().add(std::string(label) + " of " + variable);
    } else if (settings_get_source(key) != SettingSource::Environment && settings_file_refusal(key, &line, &why)) {
        *error = PathText().add(label).add(" of the settings file ").add_path(settings_file_path());
        error->add(" (line " + std::to_string(line) + ")");
    } else {
        return true;
    }
    const std::string said_already = "; it is not taken";  // this sentence says it
    if (why.size() > said_already.size() && why.compare(why.size() - said_already.size(), said_already.size(), said_already) == 0)
        why.resize(why.size() - said_already.size());
    error->add(" is not taken (" + why + "): the game would " + instead +
               " in another folder. Give a shorter path to it (a link, say).");
    return false;
}

}  // namespace

GivenFolders check_given_folders(PathText* error) {
    if (!folder_setting_taken("card.dir", "The memory card folder", "keep its saves", error))
        return GivenFolders::value_refused;
    if (paths_cache_dir_given() &&
        !is_a_folder_or_none("The shader cache folder", paths_cache_folder(), "--cache-dir / PORT_CACHE_DIR", error))
        return GivenFolders::refused;
    const bool registered = settings_find_descriptor("mods.dir") != nullptr;
    const bool mods_on = registered && settings_get_int("mods.enabled") != 0;
    if (mods_on && !folder_setting_taken("mods.dir", "The mods folder", "look for the mods", error))
        return GivenFolders::value_refused;
    const char* mods_setting = registered ? settings_get_string("mods.dir") : "";
    PathText mods_error;
    if (mods_setting[0] == '\0' ||
        is_a_folder_or_none("The mods folder", mods_dir(), "--mods-dir / mods.dir", &mods_error))
        return GivenFolders::fine;
    // A run without mods never reads the folder: it goes on, and the player learns why
    // the next start with the mods on will not.
    if (registered && !mods_on) {
        std::printf("[mods] %s The mods are off for this run, so it is not read.\n", mods_error.text.c_str());
        return GivenFolders::fine;
    }
    *error = mods_error;
    return GivenFolders::value_refused;
}

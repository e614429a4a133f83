/*
 * Registers the mod settings and works out two paths, the mods folder and the hash cache file.
 * Each path is rebuilt on every call into a string of its own, so asking for one leaves the
 * other's pointer intact.
 */
#include "port/src/settings/mods_settings.h"

#include <string>

#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kModsSettings[] = {
    {.key = "mods.enabled", .type = SettingType::Bool, .section = "Mods", .label = "Load mods", .int_default = 1,
     .help = "load the mods of the mods folder; off, the game runs exactly as on the disc (--no-mods or PORT_MODS=0 "
             "turn it off for one run)"},
    {.key = "mods.dir", .type = SettingType::Text, .section = "Mods", .label = "Mods folder",
     .help = "empty = the mods folder in the game's data folder (the program's folder, the --data-dir folder or the "
             "per-user folder; --print-paths names it); --mods-dir, PORT_MODS_DIR. Read when the game starts",
     .restart = 1},
    {.key = "mods.order", .type = SettingType::Text, .section = "Mods", .label = "Load order",
     .help = "mod folder names separated by '|', first = loaded first; a mod later in the list wins where two change "
             "the same file. Mods that are not listed follow in alphabetical order"},
    {.key = "mods.disabled", .type = SettingType::Text, .section = "Mods", .label = "Disabled mods",
     .help = "mod folder names separated by '|' that are installed but not loaded"},
};

std::string g_mods_dir;
std::string g_hash_cache_path;

}  // namespace

void mods_register_settings() {
    // By reference, because the registry stores the address of the table entry itself.
    for (const auto& desc : kModsSettings) settings_register(&desc);
}

// The returned pointer holds until the next call; copy the text to keep it longer.
const char* mods_dir() {
    // Looking up the descriptor first avoids the "unknown setting" warning when the mod settings
    // are not registered; the default folder is used then.
    const char* setting = settings_find_descriptor("mods.dir") ? settings_get_string("mods.dir") : "";
    if (setting[0]) {
        g_mods_dir = setting;
    } else {
        std::string root = paths_root();
        // No separator is added, so the root has to end in one. An empty root gives "./mods".
        g_mods_dir = (root.empty() ? std::string("./") : root) + "mods";
    }
    // Applies to both sources: a setting of D:\mods becomes D:/mods.
    for (char& c : g_mods_dir)
        if (c == '\\') c = '/';
    return g_mods_dir.c_str();
}

const char* hash_cache_path() {
    g_hash_cache_path = std::string(paths_default_cache_folder()) + "hash_cache.txt";
    return g_hash_cache_path.c_str();
}

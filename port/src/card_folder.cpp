/*
 * Offers the card folder setting and picks the folder from it: the first candidate that is not an
 * empty string wins, and nothing here checks that it exists.
 */
#include "port/src/card_folder.h"

#include "port/src/paths.h"
#include "port/src/settings.h"

namespace {

const SettingDesc kCardDirSetting = {
    .key = "card.dir", .type = SettingType::Text, .section = "Memory card", .label = "Memory card folder",
    .help = "empty = the user folder next to the game (or your per-user folder when the game's folder cannot be "
            "written); a folder here (created if missing) holds the memory card of both slots and Platform's other "
            "per-user files instead. Test runs use this so that they never touch a real save. Read when the game "
            "starts"};

}  // namespace

void card_register_settings() {
    settings_register(&kCardDirSetting);
}

const char* card_user_dir() {
    const char* dir = settings_get_string("card.dir");
    if (dir[0]) return dir;
    const char* user = paths_user_folder();
    if (user[0]) return user;
    // The last resort is returned untested, so an empty string from it would reach the caller.
    return paths_per_user_folder();
}

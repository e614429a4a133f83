#include "port/src/card/card_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>

#include "platform/card/card_api.h"
#include "platform/os/os_files.h"
#include "platform/start/platform.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_write_notice.h"
#include "port/src/overlay/notices.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/src/system/write_refusal.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kCardDirSetting = {
    .key = "card.dir", .type = SettingType::Text, .section = "Memory card", .label = "Memory card folder",
    .help = "empty = the user folder in the game's data folder (the program's folder or the --data-dir folder), or "
            "your per-user folder when the program's folder cannot be written (--print-paths names it); a folder "
            "here (created if missing) holds the memory card of both slots and the program's other per-user files "
            "instead. Test runs use this so that they never touch a real save. Read when the game "
            "starts"};

// The SDK layer keeps the pointers until it copies them at its start.
std::string g_cache_folder, g_user_folder;
// What the start found about writing to slot A's folder, for the menu; empty when it can.
std::string g_unwritable_note;

void make_folder(const std::string& folder) {
    if (!os_make_dirs(folder.c_str()))
        std::fprintf(stderr, "[card] cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
}

// What the player does about a folder the system refuses a new file in, as a card
// save's failure tells it: only a permission is mended by making the folder writable.
const char* unwritable_remedy(int error) {
    switch (write_refusal_of(error)) {
        case WriteRefusal::disk_full:
            return "The disk holding it is full, or has no room for another file: free some space on it, or give "
                   "another folder with --card-dir";
        case WriteRefusal::quota:
            return "This user's disk quota is used up: free some of this user's space on that disk, or give "
                   "another folder with --card-dir";
        case WriteRefusal::read_only_disk: return "The disk holding it is read-only: give a folder on another disk with --card-dir";
        case WriteRefusal::permission: return "Make the folder writable, or give another with --card-dir";
        case WriteRefusal::other: break;
    }
    return "Give another folder with --card-dir";
}

// A folder the player may not write plays on and fails at the first save: said at
// start, so that the game's "could not be saved" is no surprise and the card is not
// taken for a damaged one. made: slot A's folder is there; else it could not be made
// (error is mkdir's), and the game finds no card in slot A.
void say_unwritable(const char* folder, int error, bool made) {
    g_unwritable_note = std::string(made ? "Saves cannot be written to this folder (" : "This folder cannot be made (") +
                        std::strerror(error) + ")";
    std::fprintf(stderr, "[card] slot A's folder %s cannot be %s (%s): saves cannot be written there, and the game will %s. %s\n",
                 folder, made ? "written" : "made", std::strerror(error),
                 made ? "say that it could not save" : "find no memory card in slot A", unwritable_remedy(error));
    // The console is not where a player looks: the same news shows over the game.
    PathText notice;
    notice.add("Slot A's memory card folder ").add_path(folder);
    notice.add(std::string(made ? " cannot be written (" : " cannot be made (") + std::strerror(error) +
               "): the game cannot save there. " + unwritable_remedy(error));
    menu_notice_path(notice, kCardNoticeSeconds);
}

void say_when_unwritable(const char* folder) {
    g_unwritable_note.clear();
    const int error = platform::os::new_file_error(folder);
    if (error != 0) say_unwritable(folder, error, true);
}

// --card-dir given the folder that holds a save, which is where slot A's saves lie
// ("USA/Card A" inside it): the game finds none and says only that, so the start says
// where the save it passed over is.
void say_when_a_save_lies_above(const char* slot_a) {
    const std::string dir = card_dir_setting();
    if (dir.empty()) return;
    const std::string above = dir + (dir.back() == '/' ? "" : "/") + kCardSaveFileName;
    const std::string below = std::string(slot_a) + "/" + kCardSaveFileName;
    if (os_path_kind(above.c_str()) != OsPathKind::file || os_path_kind(below.c_str()) != OsPathKind::missing) return;
    std::fprintf(stderr,
                 "[card] the memory card folder %s holds a save itself (%s), but the game reads slot A's saves from "
                 "%s, two folders below it: move the save there, or give --card-dir the folder that holds USA/Card "
                 "A\n",
                 dir.c_str(), kCardSaveFileName, slot_a);
    PathText notice;
    notice.add("The memory card folder ").add_path(dir).add(" holds a save itself, but the game reads saves from ");
    notice.add_path(slot_a).add(", two folders below it: move the save there, or give --card-dir the folder that "
                                "holds USA/Card A.");
    menu_notice_path(notice, kCardNoticeSeconds);
}

}  // namespace

void card_fill_platform_config(PlatformConfig* config) {
    card_install_write_notice();
    g_cache_folder = paths_cache_folder();
    if (paths_cache_dir_given() || paths_user_folder()[0]) {
        make_folder(g_cache_folder);
        config->cachePath = g_cache_folder.c_str();
        std::printf("[card] cache folder: %s\n", g_cache_folder.c_str());
    }
    g_user_folder = settings_get_string("card.dir");
    if (g_user_folder.empty()) g_user_folder = paths_user_folder();
    if (g_user_folder.empty()) return;
    make_folder(g_user_folder);
    config->userPath = g_user_folder.c_str();
    std::printf("[card] user folder (memory card, controller mappings): %s\n", g_user_folder.c_str());
}

bool card_dir_check(PathText* error) {
    const char* dir = card_dir_setting();
    if (!dir[0]) return true;
    const OsPathKind kind = os_path_kind(dir);
    if (kind == OsPathKind::file) {
        *error = PathText().add("The memory card folder ").add_path(dir).add(
            " is a file, not a folder (--card-dir / card.dir).");
        return false;
    }
    if (kind == OsPathKind::other) {
        *error = PathText().add("The memory card folder ").add_path(dir).add(
            " is a pipe, a device or a socket, not a folder (--card-dir / card.dir).");
        return false;
    }
    if (kind == OsPathKind::missing && !os_make_dirs(dir)) {
        *error = PathText()
                     .add("The memory card folder ")
                     .add_path(dir)
                     .add(std::string(" cannot be made (") + std::strerror(errno) + ") (--card-dir / card.dir).");
        return false;
    }
    return true;
}

void card_register_settings() {
    settings_register(&kCardDirSetting);
}

const char* card_user_dir() {
    const char* dir = settings_get_string("card.dir");
    if (dir[0]) return dir;
    const char* user = paths_user_folder();
    if (user[0]) return user;
    return paths_per_user_folder();
}

const char* card_dir_setting() { return settings_get_string("card.dir"); }

bool card_slot_a_folder(char* buffer, int32_t size) {
    if (size <= 0) return false;
    buffer[0] = '\0';
    const size_t needed = platform_card_path("GQWE", 1, 0, buffer, static_cast<size_t>(size));
    return needed > 1 && needed <= static_cast<size_t>(size) && buffer[0] != '\0';
}

bool card_slot_a_ensure() {
    char folder[kCardFolderBytes];
    if (!card_slot_a_folder(folder, sizeof folder)) return false;
    say_when_a_save_lies_above(folder);
    SDL_PathInfo info{};
    if (SDL_GetPathInfo(folder, &info) && info.type == SDL_PATHTYPE_DIRECTORY) {
        say_when_unwritable(folder);
        return true;
    }
    g_unwritable_note.clear();
    if (!os_make_dirs(folder)) {
        say_unwritable(folder, errno, false);
        return false;
    }
    if (platform_card_reload(0)) {
        std::printf("[card] slot A had no folder (a card in slot B only?): an empty card was made at %s; the game "
                    "saves to and loads from slot A only\n",
                    folder);
        return true;
    }
    std::fprintf(stderr, "[card] slot A's folder %s was created but could not be opened\n", folder);
    return false;
}

const char* card_slot_a_unwritable_note() { return g_unwritable_note.c_str(); }

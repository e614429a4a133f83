#include "port/src/app/folder_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "port/src/card/card_folder.h"
#include "port/src/app/command_line.h"
#include "port/src/system/exit_codes.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_check.h"
#include "port/src/disc/disc_files.h"
#include "port/src/disc/disc_verify.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/mods/data_dump.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"
#include "port/src/replay/replay_options.h"

namespace {

constexpr size_t kSetItemBytes = 600;
constexpr size_t kDiscToolErrorBytes = 1600;

const char* mode_explanation(int mode) {
    switch (mode) {
        case kPathsDataDir: return "everything in the --data-dir folder";
        case kPathsPerUser: return "the program's folder cannot be written: the per-user folder";
        default: return "everything in the program's folder";
    }
}

// The report runs before crash handling is installed, so it works the folder out itself.
const char* crash_folder_text() {
    const char* env = platform::env_switch(platform::EnvSwitch::CrashDir);
    return (env && env[0]) ? env : paths_crash_folder();
}

bool is(const char* arg, const char* option) {
    return std::strcmp(arg, option) == 0;
}

}  // namespace

void port_print_paths(int argc, char** argv) {
    port_register_settings();
    if (const char* path = port_settings_prescan(argc, argv)) settings_set_file_path(path);
    settings_load();
    settings_apply_environment();
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        const char* value = argv[i + 1];
        if (is(arg, "--card-dir")) {
            port_set_option_as("--card-dir", "card.dir", value);
        } else if (is(arg, "--mods-dir")) {
            port_set_option_as("--mods-dir", "mods.dir", value);
        } else if (is(arg, "--set")) {
            char item[kSetItemBytes];
            std::snprintf(item, sizeof item, "%s", value);
            if (char* eq = std::strchr(item, '=')) {
                *eq = '\0';
                port_set_option(item, eq + 1);
            }
        } else if (!is(arg, "--disc") && !is(arg, "--settings") && !is(arg, "--data-dir") &&
                   !is(arg, "--cache-dir")) {
            continue;
        }
        ++i;
    }

    std::printf("mode: %s (%s)\n", paths_mode_name(), mode_explanation(paths_mode()));
    std::printf("program: %s\n", paths_program_folder());
    std::printf("root: %s\n", paths_root());
    std::printf("settings: %s\n", settings_file_path());
    std::printf("mods: %s\n", mods_dir());
    const char* user = card_user_dir();
    std::printf("user: %s\n", user);
    size_t user_len = std::strlen(user);
    if (user_len == 0) std::printf("saves: %s%sUSA/Card A\n", "", "");
    else if (user[user_len - 1] == '\\') std::printf("saves: %sUSA\\Card A\n", user);
    else std::printf("saves: %s%sUSA/Card A\n", user, user[user_len - 1] == '/' ? "" : "/");
    std::printf("cache: %s\n", paths_cache_folder());
    std::printf("disc hash cache: %s\n", hash_cache_path());
    std::printf("crash: %s\n", crash_folder_text());
    std::printf("replays: %s\n", replay_dir());
    const char* shots = settings_get_string("dev.screenshot_dir");
    if (shots[0]) {
        std::printf("screenshots: %s\n", shots);
        std::printf("flight: %s%sflight\n", shots, path_has_trailing_separator(shots) ? "" : "/");
    } else {
        std::printf("screenshots: %sscreenshots\n", paths_writable_root());
        std::printf("flight: %sflight\n", paths_writable_root());
    }
}

namespace {

// --verify-disc: the header, the start's checks, the files of its table as the game
// would read them, then the whole image hashed and compared with the retail disc. An
// image the start would refuse, or with a file the game cannot use, ends with 1
// whatever its digest says: a player checks a dump with this before playing from it.
// The last line is the one the Help page's Verify disc shows.
int verify_disc_tool(const char* path) {
    char error[kDiscToolErrorBytes];
    char id[kDiscIdBytes];
    char title[kDiscTitleBytes];
    if (!disc_read_header(path, id, title, error, sizeof error)) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    bool usa = disc_check_region(id, title, error, sizeof error) != 0;
    std::printf("[disc] header: %.6s%s\n", id, usa ? " (the USA version)" : "");
    if (error[0]) std::printf("[disc] %s\n", error);
    std::fflush(stdout);
    DiscCheckFindings found;
    if (!usa) found.refusal = error;
    if (usa) {
        if (disc_open_game_files(path, error, sizeof error)) {
            dvd_close_disc();
            std::printf("[disc] the start-up checks pass: header, file table and game data\n");
        } else {
            // Said once, in the last line: a file table the start refuses is the files' fault too.
            found.refusal = error;
        }
    }
    // Without a digest to compare with, these are what can tell a damaged image; an
    // image the start refuses is not played, whatever its files.
    DiscFilesCheck files;
    found.files = &files;
    if (found.refusal.empty()) {
        char files_error[kDiscToolErrorBytes];
        found.files_checked = disc_check_files(path, &files, files_error, sizeof files_error);
        if (!found.files_checked) {
            found.files_error = files_error;
        } else if (files.faults.empty()) {
            std::printf("[disc] the files pass their checks: %zu files, each read whole, %zu of them of the size the "
                        "game knows\n",
                        files.files, files.sized);
        } else {
            for (const DiscFileFault& fault : files.faults)
                std::fprintf(stderr, "[disc] file %s: the game cannot go on where it needs it\n",
                             disc_file_fault_text(fault).c_str());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    auto result = std::make_unique<DiscVerifyResult>();
    const DiscVerifyStatus status = disc_verify_now(path, result.get());
    found.digest = result.get();
    const bool read_whole = status == kDiscVerifyMatches || status == kDiscVerifyDiffers;
    if (read_whole) {
        // A padded last block cannot be told from the disc's own bytes in such a form:
        // the line says so, so that a player compares the digest with the right one.
        const std::string note = disc_verify_padding_note(*result);
        std::printf("[disc] SHA-256 %s (%llu bytes%s%s)\n", result->sha256_text,
                    static_cast<unsigned long long>(result->hashed), note.empty() ? "" : "; ", note.c_str());
        // The mod manager's check of this image then needs no second pass over it.
        hash_cache_store_disc(path, hash_cache_path(), result->sha256_text, result->sha1_text, result->hashed,
                              status == kDiscVerifyMatches ? 1 : 0);
    }
    const DiscCheckOutcome outcome = disc_check_outcome(found);
    const bool fault = outcome.verdict == DiscCheckVerdict::refused || outcome.verdict == DiscCheckVerdict::damaged ||
                       outcome.verdict == DiscCheckVerdict::error;
    // The read's own failure first, where the last word is another's.
    if (!read_whole && outcome.verdict != DiscCheckVerdict::error)
        std::fprintf(stderr, "[disc] verify: ERROR: %s\n", result->message);
    std::fprintf(fault ? stderr : stdout, "[disc] verify: %s: %s\n", outcome.label, outcome.text.c_str());
    switch (outcome.verdict) {
        case DiscCheckVerdict::match: return kExitOk;
        case DiscCheckVerdict::not_compared: return kExitVerifyNotCompared;
        case DiscCheckVerdict::differs: return kExitVerifyDiffers;
        default: return kExitStartFailed;
    }
}

int dump_data_tool(const char* path, const char* folder) {
    char message[1600];
    NodHandle* disc = nullptr;
    if (!disc_open_image(path, 0, &disc, message, sizeof message)) {
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    nod_free(disc);
    char reason[256];
    if (!dvd_open_disc(path, reason, sizeof reason)) {
        // The start's sentence, reason and all: a cut image is told as such.
        std::fprintf(stderr, "Cannot open the game disc image: %s. %s\n", path, reason);
        return 1;
    }
    // A main.dol whose tables cannot be used writes nothing: the dump would not be the game's data.
    doldata_reload();
    events_reload();
    // Nothing is written, not even the folder, when a table fails its check: a
    // folder with some of the tables would pass for a whole dump.
    if (!doldata_verdict_text(message, sizeof message)) {
        std::fprintf(stderr, "%s\n", message);
        dvd_close_disc();
        std::printf("[mods] wrote nothing (no folder made): the disc's tables cannot be used\n");
        return 1;
    }
    int32_t files = dump_game_tables(folder);
    if (files > 0 && dump_mod_tables(folder) > 0) ++files;
    dvd_close_disc();
    if (files < 0) files = 0;
    std::printf("[mods] wrote %d file(s) to %s\n", files, folder);
    return files > 0 ? 0 : 1;
}

}  // namespace

int port_tool_mode(int argc, char** argv) {
    const char* disc_arg = nullptr;
    const char* dump_dir = nullptr;
    const char* mods_dir_arg = nullptr;
    bool verify = false, no_mods = false;
    std::vector<const char*> sets;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool has_value = i + 1 < argc;
        if (is(arg, "--disc") && has_value) disc_arg = argv[++i];
        else if (is(arg, "--set") && has_value) sets.push_back(argv[++i]);
        else if (is(arg, "--settings") && has_value) settings_set_file_path(argv[++i]);
        else if (is(arg, "--dump-data") && has_value) dump_dir = argv[++i];
        else if (is(arg, "--mods-dir") && has_value) mods_dir_arg = argv[++i];
        else if (is(arg, "--verify-disc")) verify = true;
        else if (is(arg, "--no-mods")) no_mods = true;
    }

    // Every setting is known, so that a --set for any of them is checked as a start checks it;
    // those of the mods (mods.disabled) change what a dump writes.
    port_register_settings();
    settings_load();
    settings_apply_environment();
    if (mods_dir_arg && !port_set_option_as("--mods-dir", "mods.dir", mods_dir_arg)) return kExitBadCommandLine;
    for (const char* item : sets) {
        const char* eq = std::strchr(item, '=');
        if (eq == nullptr) {
            std::fprintf(stderr, "--set expects key=value\n");
            return kExitBadCommandLine;
        }
        if (!port_set_option(std::string(item, static_cast<size_t>(eq - item)).c_str(), eq + 1))
            return kExitBadCommandLine;
    }
    const char* env_mods = platform::env_switch(platform::EnvSwitch::Mods);
    if (no_mods || (env_mods && std::strcmp(env_mods, "0") == 0)) port_set_option("mods.enabled", "false");

    const char* tool = dump_dir ? "--dump-data" : "--verify-disc";
    int source = kDiscSourceNone;
    const char* path = disc_image_pick(disc_arg, std::getenv("TALVOR_DISC"), &source);
    if (!path) {
        std::fprintf(stderr,
                     "Cannot open the game disc image. %s needs --disc <GQWEZ9 image> (or TALVOR_DISC, or disc.path in "
                     "%s): the program has no game data of its own.\n",
                     tool, settings_file_path());
        return 1;
    }
    std::printf("[disc] %s (from %s)\n", path, disc_source_name(source));
    if (verify) return verify_disc_tool(path);
    return dump_data_tool(path, dump_dir);
}

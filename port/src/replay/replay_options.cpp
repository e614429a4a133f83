/*
 * Keeps what the replay command-line options said in file-scope globals and hands it out through
 * small getters. The parser looks at one argument position per call and writes the globals, so the
 * getters are meaningful only after parsing. The strings they return point into those globals and
 * last until the next change to them.
 */
#include "port/src/replay/replay_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"

namespace {

const SettingDesc kReplaySetting = {
    .key = "versus.replays_kept", .type = SettingType::Int, .section = "Versus", .label = "Replays kept",
    .int_default = 20, .int_min = 1, .int_max = 500,
    .help = "online versus matches are recorded; this many recent replays are kept (saved ones are never deleted)"};

bool g_replay = false, g_replay_quit = false;
std::string g_replay_file, g_replay_shots;
std::string g_replay_dir;

}  // namespace

void replay_register_settings() {
    settings_register(&kReplaySetting);
}

int replay_parse_option(int argc, char** argv, int* index) {
    const char* option = argv[*index];
    if (std::strcmp(option, "--replay") == 0) {
        if (*index + 1 >= argc) {
            std::fprintf(stderr, "--replay needs a file\n");
            return -1;
        }
        g_replay = true;
        // The index is left on the value, not past it: with the option at 3 and its file at 4, it
        // comes back as 4.
        g_replay_file = argv[++*index];
        return 1;
    }
    if (std::strcmp(option, "--replay-quit") == 0) {
        g_replay_quit = true;
        return 1;
    }
    if (std::strcmp(option, "--replay-shots") == 0) {
        if (*index + 1 >= argc) {
            std::fprintf(stderr, "--replay-shots needs a folder\n");
            return -1;
        }
        g_replay_shots = argv[++*index];
        return 1;
    }
    return 0;
}

int replay_requested() {
    return g_replay ? 1 : 0;
}

const char* replay_file() { return g_replay_file.c_str(); }
int replay_quit_at_end() { return g_replay_quit ? 1 : 0; }
const char* replay_shots_dir() { return g_replay_shots.c_str(); }

const char* replay_dir() {
    // Rebuilt on each call, so an earlier pointer must not be kept across a new one. No separator
    // is added, so the root has to end in one.
    g_replay_dir = std::string(paths_writable_root()) + "replays";
    return g_replay_dir.c_str();
}

void replay_options_reset() {
    g_replay = g_replay_quit = false;
    g_replay_file.clear();
    g_replay_shots.clear();
}

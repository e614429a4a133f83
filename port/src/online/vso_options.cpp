/*
 * Turns the online versus arguments into three process-wide values, which the parser writes and
 * the getters hand to the session code, and separately registers the settings table. Each parser
 * call handles one option, a repeated option replaces the earlier value, and until one is parsed
 * the getters give no lobby, an empty file and -1.
 */
#include "port/src/online/vso_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "port/src/settings/settings.h"
#include "port/src/system/whole_number.h"

namespace {

// The session code finds these by key string, such as "versus.delay", so a key renamed here must
// change there too.
const SettingDesc kVsoSettings[] = {
    {.key = "versus.name", .type = SettingType::Text, .section = "Versus", .label = "Player name",
     .help = "the name the other player sees in an online versus session"},
    {.key = "versus.port", .type = SettingType::Int, .section = "Versus", .label = "Port", .int_default = 7777,
     .int_min = 1024, .int_max = 65535, .help = "the UDP port a hosted online versus session listens on"},
    {.key = "versus.delay", .type = SettingType::Int, .section = "Versus", .label = "Input delay", .int_min = 0,
     .int_max = 8, .help = "input delay of online versus in ticks; 0 = measured automatically"},
    {.key = "versus.address", .type = SettingType::Text, .section = "Versus", .label = "Address",
     .help = "the address of the last online versus session joined"},
    {.key = "versus.upnp", .type = SettingType::Bool, .section = "Versus", .label = "UPnP",
     .help = "ask the router to open the port of a hosted session (UPnP)"},
};

bool g_lobby = false;
std::string g_vs_auto_file;
int32_t g_vs_auto_again = -1;

}  // namespace

void vso_register_settings() {
    for (const auto& desc : kVsoSettings) settings_register(&desc);
}

// On success *index rests on the last argument taken: with "--vs-auto run.txt" at 3 and 4 it ends
// at 4, so the caller still has to step past it.
int vso_parse_option(int argc, char** argv, int* index) {
    const char* option = argv[*index];
    if (std::strcmp(option, "--versus-lobby") == 0) {
        g_lobby = true;
        return 1;
    }
    if (std::strcmp(option, "--vs-auto") == 0) {
        if (*index + 1 >= argc) {
            std::fprintf(stderr, "--vs-auto needs a file\n");
            return -1;
        }
        // An automation file implies the lobby, so --versus-lobby need not be given as well.
        g_lobby = true;
        g_vs_auto_file = argv[++*index];
        return 1;
    }
    if (std::strcmp(option, "--vs-auto-again") == 0) {
        if (*index + 1 >= argc || !read_whole_number(argv[*index + 1], &g_vs_auto_again)) {
            std::fprintf(stderr, "--vs-auto-again needs a count\n");
            return -1;
        }
        // Advances only once the number was accepted; a bad count leaves *index on the option.
        ++*index;
        return 1;
    }
    return 0;
}

int vso_lobby_requested() {
    return g_lobby ? 1 : 0;
}

// The pointer belongs to the stored string and may dangle after another --vs-auto or a reset.
const char* vso_auto_file() { return g_vs_auto_file.c_str(); }
int32_t vso_auto_again_option() { return g_vs_auto_again; }

void vso_options_reset() {
    g_lobby = false;
    g_vs_auto_again = -1;
    g_vs_auto_file.clear();
}

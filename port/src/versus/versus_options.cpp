/*
 * Registers the versus settings and holds what the command line asked for about online play, the
 * lobby and replays. The three parsers share one contract: 0 means the option is not theirs, 1
 * means it was taken with index on the last argument used, and -1 means an error already printed
 * to stderr. They write into globals that the small accessors read afterwards, so parsing has to
 * come before the questions. Settings and command line stay separate here; neither overwrites the
 * other.
 */
#include "port/src/versus/versus_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"

namespace {

const char* const kOffOn[] = {"off", "on", nullptr};

// The descriptors are registered by address, so they are constants that live as long as the
// program.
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

const SettingDesc kReplaySetting = {
    .key = "versus.replays_kept", .type = SettingType::Int, .section = "Versus", .label = "Replays kept",
    .int_default = 20, .int_min = 1, .int_max = 500,
    .help = "online versus matches are recorded; this many recent replays are kept (saved ones are never deleted)"};

const SettingDesc kVersusViewSettings[] = {
    {.key = "versus.bottom_side", .type = SettingType::Bool, .section = "Versus", .label = "Show my side at the bottom",
     .int_default = 1,
     .help = "online, as the guest: your own plates at the bottom of the battle screen, where the host sees its own "
             "(presentation only)"},
    {.key = "versus.mirror", .type = SettingType::Choice, .section = "Versus", .label = "Turn the arena for the guest",
     .int_default = 1, .choices = kOffOn,
     .help = "online, as the guest: the battle drawn from your own end of the arena, left and right swapped to match "
             "(presentation only; docs/online-versus.md)"},
    {.key = "versus.free_camera", .type = SettingType::Bool, .section = "Versus", .label = "Free camera",
     .int_default = 1,
     .help = "in a versus battle or a replay: hold Z (Tab) and move the C-stick (I J K L) to look around, L and R (Q "
             "and E) to zoom; the view eases back when Z is let go, a tap of Z resets it. Your own screen only "
             "(docs/online-versus.md)"},
};

NetCommandLine g_net;
std::string g_net_version;
bool g_lobby = false;
std::string g_vs_auto_file;
bool g_replay = false, g_replay_quit = false;
std::string g_replay_file, g_replay_shots;
std::string g_replay_dir;

// Accepts a whole decimal number only: "80x" and an empty text are refused. A number too large for
// strtol comes back as its limit and fails the range test. On failure out keeps its old value.
bool read_number(const char* option, const char* text, int low, int high, int* out) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < low || n > high) {
        std::fprintf(stderr, "%s: expected a number from %d to %d, got '%s'\n", option, low, high, text);
        return false;
    }
    *out = static_cast<int>(n);
    return true;
}

// A name that does not occur, or has no digits after it, gives 0. In "lat=80,jitter=10,loss=5"
// each number ends at the comma, so the fields may come in any order.
int sim_field(const char* text, const char* name) {
    const char* at = std::strstr(text, name);
    return at ? std::atoi(at + std::strlen(name)) : 0;
}

}  // namespace

void vso_register_settings() {
    for (const auto& desc : kVsoSettings) settings_register(&desc);
}

void replay_register_settings() {
    settings_register(&kReplaySetting);
}

void versus_view_register_settings() {
    for (const auto& desc : kVersusViewSettings) settings_register(&desc);
}

void net_set_version(const char* text) {
    g_net_version = text ? text : "";
}

const char* net_version() {
    return g_net_version.c_str();
}

// Claims everything that starts with --net-, so an unknown name there is an error and not left to
// another parser. Each of these options takes a value, and that is tested before the name is
// looked at. The caller's index moves only on success.
int net_parse_option(int argc, char** argv, int* index) {
    const char* option = argv[*index];
    if (std::strncmp(option, "--net-", 6) != 0) return 0;
    if (*index + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", option);
        return -1;
    }
    const char* value = argv[*index + 1];
    std::string name = option;
    bool ok = true;
    // Hosting is requested only if the port was valid.
    if (name == "--net-host") ok = read_number(option, value, 1, 65535, &g_net.host_port), g_net.host = ok;
    else if (name == "--net-join") g_net.join = value, g_net.joining = true;
    else if (name == "--net-code") g_net.code = value;
    else if (name == "--net-name") g_net.name = value;
    else if (name == "--net-bind") g_net.bind = value;
    else if (name == "--net-delay") ok = read_number(option, value, 1, 8, &g_net.delay);
    else if (name == "--net-timeout") ok = read_number(option, value, 100, 600000, &g_net.timeout);
    else if (name == "--net-stall-timeout") ok = read_number(option, value, 100, 3600000, &g_net.stall_timeout);
    else if (name == "--net-log") g_net.log = value;
    else if (name == "--net-report") g_net.report = value;
    else if (name == "--net-test-desync") ok = read_number(option, value, 0, 100000000, &g_net.test_desync);
    else if (name == "--net-sim") {
        g_net.sim_given = true;
        g_net.sim_latency = sim_field(value, "lat=");
        g_net.sim_jitter = sim_field(value, "jitter=");
        g_net.sim_loss = sim_field(value, "loss=");
        if (g_net.sim_loss < 0 || g_net.sim_loss > 90 || g_net.sim_latency < 0 || g_net.sim_jitter < 0) {
            std::fprintf(stderr, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got '%s'\n", value);
            ok = false;
        }
    } else {
        std::fprintf(stderr, "unknown option %s\n", option);
        return -1;
    }
    if (!ok) return -1;
    ++*index;
    return 1;
}

// Hands out the live record, so versus_options_reset changes what a kept reference shows.
const NetCommandLine& net_command_line() { return g_net; }

int net_session_requested() {
    return (g_net.host || g_net.joining) ? 1 : 0;
}

// A code from the command line wins over the environment switch; with neither the result is empty.
std::string net_join_code() {
    if (!g_net.code.empty()) return g_net.code;
    const char* env = platform::env_switch(platform::EnvSwitch::NetCode);
    return env ? env : "";
}

// Asking for an automatic run also requests the lobby, so --versus-lobby is not needed beside it.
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
        g_lobby = true;
        g_vs_auto_file = argv[++*index];
        return 1;
    }
    return 0;
}

int vso_lobby_requested() {
    return g_lobby ? 1 : 0;
}

// Points into a global string: the pointer is good until the option is parsed again or the options
// are reset. The same holds for the replay file and the shots folder.
const char* vso_auto_file() { return g_vs_auto_file.c_str(); }

// Only --replay requests a replay; the quit and shots options are remembered but start nothing by
// themselves, and the three may come in any order.
int replay_parse_option(int argc, char** argv, int* index) {
    const char* option = argv[*index];
    if (std::strcmp(option, "--replay") == 0) {
        if (*index + 1 >= argc) {
            std::fprintf(stderr, "--replay needs a file\n");
            return -1;
        }
        g_replay = true;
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

// Built anew on each call and kept in a global so that the pointer outlives the return; the next
// call may invalidate it. The folder name is appended directly, so the root has to bring its own
// trailing separator.
const char* replay_dir() {
    g_replay_dir = std::string(paths_writable_root()) + "replays";
    return g_replay_dir.c_str();
}

// Forgets what the command line set, so that a second parse starts from nothing. The version text
// stays, since it comes from net_set_version and not from an option, and registered settings are
// not touched.
void versus_options_reset() {
    g_net = NetCommandLine{};
    g_lobby = false;
    g_vs_auto_file.clear();
    g_replay = g_replay_quit = false;
    g_replay_file.clear();
    g_replay_shots.clear();
}

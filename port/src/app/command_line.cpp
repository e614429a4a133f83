/*
 * Goes over the command line ahead of the main option loop: it answers help and version requests,
 * hands two folder options to the path code, finds the settings file's path and has the modules
 * register their settings. The help text is joined once from two tables here and from the switch
 * and trace channel tables, and is then kept. The remaining helpers serve the option loop, turning
 * an option's text into screenshot frames or a setting and wording the refusal when it does not
 * fit. Each pass walks argv by itself from index 1 and leaves it unchanged.
 */
#include "port/src/app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/env_switches.h"
#include "port/src/audio/audio_output.h"
#include "port/src/card/card_folder.h"
#include "platform/base/trace_channels.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/display/display_settings.h"
#include "port/src/settings/effects_settings.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/flight/flight.h"
#include "port/src/frame/game_run.h"
#include "port/src/settings/framegen_settings.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"
#include "port/src/display/shader_message.h"
#include "port/src/online/vso_options.h"
#include "port/src/replay/replay_options.h"
#include "port/src/versus/versus_view.h"

// The two literals are joined at compile time, so TALVOR_VERSION must itself be a string literal.
// The header's extern declaration gives this const pointer external linkage; without it the name
// would be private to this file.
const char* const kPortVersionText = "v" TALVOR_VERSION;

namespace {

constexpr size_t kHelpColumn = 25;  // help texts begin at the 26th character
// With two spaces of indent and a gap of at least two, a name of up to 24 characters still keeps
// its help text on this column.
constexpr size_t kSwitchHelpColumn = 28;  // after the longest switch name

struct UsageLine {
    const char* option;  // null: a heading or a line of its own
    // Null: the option fills the row by itself. A line with a null option must have a text,
    // because append_line then appends it directly.
    const char* text;
};

// Printed in this order. A row whose option is an empty string, not null, still gets the indent
// and the padding, so its text lines up on the help column, as the menu script's lists of
// operations do.
const UsageLine kUsage[] = {
    {nullptr, "Usage: talvor_qz [options]"},
    {nullptr, ""},
    {nullptr, "Talvor! The Marrowgate Kingdom for the PC. It needs your own disc image of the USA version (GQWEZ9)."},
    {nullptr, "None of the options is needed for a normal run. Every setting of the settings file can also be given with --set."},
    {nullptr, ""},
    {nullptr, "Playing:"},
    {"--disc <path>", "the disc image (else TALVOR_DISC, the setting disc.path, then a file dialog)"},
    {"--set key=value", "any setting of talvor_qz.ini, for this run only (not written to the file)"},
    {"--no-mods", "run without mods"},
    {"--verify-disc", "check the disc image as a start does and each of its files as the game reads it, print its "
                     "digests and exit (no window, no dialog)"},
    {"--dump-data <dir>",
     "write the disc's tables, text and mission scripts for a mod to start from (and what the installed mods add) "
     "and exit"},
    {nullptr, ""},
    {nullptr, "Files (by default everything is in the program's folder; see --print-paths):"},
    {"--data-dir <dir>", "keep everything the game writes in this folder instead (PORT_DATA_DIR; created if missing)"},
    {"--settings <path>", "the settings file (default talvor_qz.ini in the game's folder)"},
    {"--mods-dir <dir>", "the mods folder (default mods)"},
    {"--card-dir <dir>", "the memory card folder (default user)"},
    {"--cache-dir <dir>", "the shader cache folder (default cache; PORT_CACHE_DIR)"},
    {"--print-paths", "print the mode and every folder and file the game would use, then exit (creates nothing)"},
    {nullptr, ""},
    {nullptr, "Display and sound:"},
    {"--windowed, --fullscreen", "a window, or borderless fullscreen"},
    {"--window WxH", "the window's size"},
    {"--window-pos X,Y", "the window's position (PORT_WINDOW_POS)"},
    {"--aspect 4:3|wide|stretch", "pillarbox, widescreen or stretched"},
    {"--hud-anchor edges|center", "the HUD in widescreen"},
    {"--gpu-backend auto|d3d12|vulkan|d3d11", "the graphics API tried first"},
    {"--mute", "no sound"},
    {"--mouse, --no-mouse", "the experimental mouse on or off"},
    {nullptr, ""},
    {nullptr, "Testing:"},
    {"--minimized", "start with the window minimized, without taking the focus (PORT_WINDOW_MINIMIZED=1)"},
    {"--offscreen", "start with the window beyond the desktop's right edge (PORT_WINDOW_MINIMIZED=offscreen)"},
    {"--selftest", "run the self test and exit"},
    {"--selftest-versus", "the versus determinism soak (an AI best of 3, unpaced) and exit"},
    {"--frames <n>", "stop after n game frames (30 a second)"},
    {"--seconds <s>", "stop after s seconds"},
    {"--log-every <n>", "a status line every n game frames (default 60, 0 = never)"},
    {"--start-mission <m>[,opt...]", "start mission a05, v12, l03 ... from the title (checked once the disc is read)"},
    {"    its options: levels=auto|keep|N, rewards=0|1, cleared=0..7, side=0|1, map=0|1 (1: on to its map at once)",
     nullptr},
    {"--start-battle <a>[,opt...]", "start a battle on arena <a> from the title (checked once the disc and the mods are read)"},
    {"    its options: time=day|evening|night, mission=<m> (whose army fights), levels=auto|keep|N, enemy=0..7", nullptr},
    {"--autoplay", "the bot plays (pressing through menus and battles)"},
    {"--input-script <s>", "scripted pad input, FRAME:INPUTS[/HOLD],..."},
    {"--scripted-clamp sdk|platform", "the stick clamp of scripted input"},
    {"--settings-script <s>", "settings changed at game frames, FRAME:key=value,..."},
    {"--menu-script <s>", "the settings menu driven at game frames, FRAME:op[=arg],... (docs/menu-script.md):"},
    {"", "open close toggle tab= panel= scroll= search= key= vpad= mouse= capture= cancel toast= shot"},
    {"", "click= clickon= wheel= wheelto= text= cheat= debugmenu= disc= versus= vscheck="},
    {"--shot-dir <dir>", "the folder of --shot's screenshots (default: the screenshots folder of --print-paths)"},
    {"--shot <f,...>", "screenshots at these game frames"},
    {"--audio-wav <path>", "write the game's sound to a WAV file"},
    {"--movie-file <path>", "the cut-scene movie file to play (PORT_MOVIE_FILE)"},
    {"--effects c|stub", "the game's effects (default) or none"},
    {nullptr, ""},
    {nullptr, "Developer:"},
    {"--developer", "show the settings menu's Developer tab"},
    {"--debug-menu", "start in the game's own debug menu"},
    {"--debug-clear", "clear the screen to blue instead of black"},
    {"--debug-prims", "draw test rectangles through the game's prim functions"},
    {"--debug-models", "cycle through every monster model"},
    {"--skip-prim-flush", "draw no prims"},
    {"--skip-text", "skip the \"now loading\" text"},
    {"--framegen-offline <args>", "re-pair a flight recording (first option only; --ticks, --no-inst), no window"},
    {nullptr, ""},
    {nullptr, "Versus:"},
    {"--versus <file>", "a local versus series from a session file"},
    {"--versus-online <file>", "the online session process with a session file"},
    {"--versus-lobby", "the online versus session process (Host / Join)"},
    {"--vs-auto <file>", "a scripted online versus player (test hook)"},
    {"--vs-auto-again <n>", "its sessions left, given by the copy before (test hook)"},
    {"--replay <file>", "play a versus replay;  --replay-quit  exit at its end;  --replay-shots <dir>  its screenshots"},
    {"--net-host <port>, --net-join <addr:port>, --net-code <c>, --net-name <n>, --net-bind <addr>, --net-delay <1-8>,", nullptr},
    {"--net-timeout <ms>, --net-stall-timeout <ms>, --net-sim lat=,jitter=,loss=, --net-log <f>, --net-report <f>,", nullptr},
    {"--net-test-desync <tick>   online versus test hooks: two programs in lockstep from the first tick", nullptr},
};

// After the environment switches.
const UsageLine kUsageEnd[] = {
    {nullptr, ""},
    {"--help, -h", "this text"},
    {"--version", "the program's version"},
};

// Puts the newline before a line, not after it, so the finished text has none at its end and
// whoever prints it adds one. A blank line therefore shows only once something stands in out,
// which the usage heading ensures.
void append_line(std::string& out, const UsageLine& line, size_t column = kHelpColumn) {
    if (!out.empty()) out += '\n';
    if (!line.option) {
        out += line.text;
        return;
    }
    std::string row = "  ";
    row += line.option;
    if (line.text) {
        // Pads up to the column but keeps at least two spaces after a long option. With column 25,
        // "--mute" makes a row of 8 characters and gets 17 spaces; "--aspect 4:3|wide|stretch"
        // makes 27 and gets 2, so its text starts further right.
        size_t pad = row.size() + 2 > column ? 2 : column - row.size();
        row.append(pad, ' ');
        row += line.text;
    }
    out += row;
}

// The environment switches after the whole list of options: the switch table, the trace channels
// and the settings' own variables.
void append_switches(std::string& out) {
    append_line(out, {nullptr, ""});
    append_line(out, {nullptr, "Environment switches (tests and diagnostics):"});
    // say_environment_left_out tests names against this same table and the channels below, so a
    // new entry there is both listed and recognised.
    for (const platform::EnvSwitchInfo& s : platform::env_switch_table())
        append_line(out, {s.name, s.help}, kSwitchHelpColumn);
    for (int32_t c = 0; c < kTraceChannels; ++c) {
        const TraceChannelInfo* channel = trace_channel_info(c);
        append_line(out, {channel->variable, channel->help}, kSwitchHelpColumn);
    }
    // One row gives the pattern for every setting, so the help text can be built before any
    // setting is registered.
    append_line(out, {"PORT_<KEY>", "any setting, its key in capitals with _ for . (PORT_DISPLAY_FULLSCREEN=false)"},
                kSwitchHelpColumn);
}

std::string build_usage() {
    std::string out;
    for (const auto& line : kUsage) append_line(out, line);
    for (const auto& line : kUsageEnd) append_line(out, line);
    append_switches(out);
    return out;
}

bool is_help_word(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "-?") == 0 ||
           std::strcmp(arg, "/?") == 0;
}

// The argument after one of these is free text and must not count as a request: in "--disc --help"
// the second word is the disc's path. Names are compared whole.
bool skips_value_in_help_scan(const char* arg) {
    static const char* const kValueOptions[] = {"--disc", "--settings", "--set", "--data-dir",
                                                "--cache-dir", "--card-dir", "--mods-dir"};
    for (const char* option : kValueOptions)
        if (std::strcmp(arg, option) == 0) return true;
    return false;
}

}  // namespace

// The text is built at the first call and stays in the static, so the pointer remains valid
// afterwards and the caller must not free it.
const char* port_usage_text() {
    static const std::string text = build_usage();
    return text.c_str();
}

// Stops at the first request it meets, so "--version --help" prints only the version. It prints on
// standard output and leaves ending the program to the caller.
int port_handle_help_version(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (skips_value_in_help_scan(argv[i])) {
            // Together with the loop's own step this passes over the option and its value. If the
            // option is the last argument, i goes past argc and the loop ends.
            ++i;
            continue;
        }
        if (is_help_word(argv[i])) {
            std::printf("%s\n", port_usage_text());
            return 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("talvor_qz %s\n", kPortVersionText);
            return 1;
        }
    }
    return 0;
}

// Reads on after --print-paths, since a folder option behind it must still count. Both folder
// setters run whether or not the report is wanted, so the call matters for a normal run too.
int port_wants_print_paths(int argc, char** argv) {
    int wanted = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // False for the last argument, which keeps argv[++i] below inside the list. A folder
        // option without its value is passed over here with no message.
        bool has_value = i + 1 < argc;
        if (std::strcmp(arg, "--print-paths") == 0) {
            wanted = 1;
        } else if (std::strcmp(arg, "--data-dir") == 0 && has_value) {
            paths_set_data_dir(argv[++i]);
        } else if (std::strcmp(arg, "--cache-dir") == 0 && has_value) {
            paths_set_cache_dir(argv[++i]);
        } else if ((std::strcmp(arg, "--disc") == 0 || std::strcmp(arg, "--settings") == 0 ||
                    std::strcmp(arg, "--set") == 0) && has_value) {
            // Steps over the value, so that a path or a setting's text spelt like one of these
            // options is not taken for it.
            ++i;
        }
    }
    return wanted;
}

const char* port_settings_prescan(int argc, char** argv) {
    const char* path = nullptr;
    // There is no break, so "--settings a.ini --settings b.ini" gives b.ini. The result points
    // into argv and is not a copy.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--settings") == 0) path = argv[i + 1];
    return path;
}

// Has to run before code that looks settings up by key. check_given_folders, for one, takes a key
// without a descriptor as unregistered and skips its test of that folder setting;
// say_environment_left_out also expects to come later.
void port_register_settings() {
    display_register_settings();
    shader_message_register_settings();
    card_jumps_register_settings();
    framegen_register_settings();
    card_register_settings();
    audio_register_settings();
    menu_sounds_register_settings();
    input_register_settings();
    mouse_register_settings();
    ff_register_settings();
    menu_register_settings();
    port_flight_register_settings();
    mods_register_settings();
    effects_register_settings();
    debug_menu_register_settings();
    disc_register_settings();
    vso_register_settings();
    replay_register_settings();
    versus_view_register_settings();
}

// Numbers are collected in a local array and copied over only at the end, so a list refused
// halfway leaves options as it was. Null counts as an empty list, which is refused. Repeated
// numbers are kept and each takes a place.
bool port_add_shot_frames(PortRunOptions* options, const char* text, char* error, size_t error_size) {
    const std::string list = text ? text : "";
    // A list built in a loop may end with one comma ("4,8,").
    const size_t end = !list.empty() && list.back() == ',' ? list.size() - 1 : list.size();
    int32_t frames[kMaxShotFrames];
    int count = 0;
    // The test is <= so that an empty last item is still seen: an empty list, "," and "4,," are
    // all refused. "4,8," has end 3, gives 4 and 8, and stops once at is 4.
    for (size_t at = 0; at <= end;) {
        // For the last item find answers npos, which min turns into end.
        const size_t comma = std::min(list.find(',', at), end);
        const std::string item = list.substr(at, comma - at);
        // Checked whole: read up to its first non-number, "5x" would shoot at 5 and
        // "abc" nowhere, without a word.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) {
            std::snprintf(error, error_size,
                          "--shot expects game frame numbers (0 or more) separated by commas, not \"%s\".",
                          list.c_str());
            return false;
        }
        // strtoll sets errno only on failure, so an older ERANGE has to be cleared first. The
        // digit test lets no sign through, so only the upper limit matters: 2147483647 is taken
        // and 2147483648 refused.
        errno = 0;
        const long long frame = std::strtoll(item.c_str(), nullptr, 10);
        if (errno == ERANGE || frame > INT32_MAX) {
            std::snprintf(error, error_size, "--shot: '%s' holds a frame number that does not fit (at most %d)",
                          list.c_str(), INT32_MAX);
            return false;
        }
        // A frame past the list's room would never be taken.
        if (options->shot_count + count >= kMaxShotFrames) {
            std::snprintf(error, error_size, "--shot: more than %d frames in all (every --shot adds to one list)",
                          kMaxShotFrames);
            return false;
        }
        // The test above also counts the frames options already holds. With 30 held, two more fit
        // and a third is refused, as 30 + 2 reaches the limit of 32.
        frames[count++] = static_cast<int32_t>(frame);
        at = comma + 1;
    }
    for (int i = 0; i < count; ++i) options->shot_frames[options->shot_count++] = frames[i];
    return true;
}

// Passing the key as the option too makes a refusal print the setting's sentence unchanged.
int port_set_option(const char* key, const char* text) {
    return port_set_option_as(key, key, text);
}

int port_set_option_as(const char* option, const char* key, const char* text) {
    char error[kOptionErrorBytes];
    if (settings_set_from_text(key, text, SettingSource::CommandLine, error, sizeof error)) return 1;
    // The setting's sentence begins with its key; the user typed the option.
    const size_t key_length = std::strlen(key);
    // For --aspect and display.aspect, a sentence "display.aspect: ..." loses its first 14
    // characters and prints as "--aspect: ...", the colon being the sentence's own. Any other
    // sentence gets the option put in front of it whole. error[key_length] is read only once the
    // key has matched, so it is at most the terminator.
    if (std::strcmp(option, key) == 0)
        std::fprintf(stderr, "%s\n", error);
    else if (std::strncmp(error, key, key_length) == 0 && error[key_length] == ':')
        std::fprintf(stderr, "%s%s\n", option, error + key_length);
    else
        std::fprintf(stderr, "%s: %s\n", option, error);
    return 0;
}

// Goes by way of text so that a number takes the same path, and meets the same refusal, as a typed
// value. The longest int, -2147483648, needs 12 bytes with its terminator.
int port_set_option_int(const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return port_set_option(key, text);
}

// Start-up in its fixed order; each step sets the phase text that a crash report
// shows, so that a report says how far the program got.
#include "port/src/app/startup.h"


#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/gpu/gpu_device.h"
#include "platform/os/os_memory.h"
#include "port/src/system/exit_codes.h"
#include "port/src/audio/audio_output.h"
#include "port/src/card/card_folder.h"
#include "platform/dvd/dvd_file.h"
#include "port/src/system/os_services.h"
#include "port/src/app/command_line.h"
#include "port/src/app/device_lost.h"
#include "port/src/app/crash_box.h"
#include "port/src/app/environment_check.h"
#include "port/src/app/folder_checks.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/display/display.h"
#include "port/src/display/window_start.h"
#include "port/src/display/display_settings.h"
#include "port/src/app/folder_report.h"
#include "port/src/frame/game_run.h"
#include "port/src/flight/flight.h"
#include "port/src/framegen/framegen.h"
#include "port/src/framegen/offline.h"
#include "port/src/input/input_script.h"
#include "port/src/settings/input_settings.h"
#include "port/src/app/log_callback.h"
#include "port/src/input/input.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/system/paths.h"
#include "port/src/system/console.h"
#include "port/src/system/message_box.h"
#include "port/src/system/relaunch.h"
#include "platform/window/window.h"
#include "platform/window/x11_errors.h"
#include "port/src/system/whole_number.h"
#include "port/src/mods/manifest.h"
#include "port/src/mods/mods_services.h"
#include "port/src/session/versus_links.h"
#include "port/src/crash/phase.h"
#include "port/src/settings/settings.h"
#include "port/src/display/shader_message.h"
#include "port/src/app/start_refusals.h"
#include "port/src/app/start_requests.h"
#include "port/src/trace/traces.h"
#include "port/src/mods/game_data.h"
#include "port/src/online/vso_options.h"
#include "port/src/replay/replay_options.h"
#include "port/src/session/net_options.h"

namespace {

constexpr const char* kTitle = "Talvor! The Marrowgate Kingdom";
constexpr size_t kScriptErrorBytes = 200;
constexpr size_t kInputScriptErrorBytes = 160;
constexpr uint32_t kMainMemoryBytes = 64u << 20;
constexpr uint32_t kAramBytes = 16u << 20;

// What main keeps of the command line beside the options record.
struct StartLocals {
    const char* disc_arg = nullptr;
    const char* env_disc = nullptr;
    const char* window_pos = nullptr;
    const char* input_script = nullptr;
    const char* audio_wav = nullptr;
    bool mute = false;
    bool selftest_versus = false;
    const char* env_start_mission = nullptr;
    const char* env_start_battle = nullptr;
    const char* start_mission = nullptr;
    const char* start_battle = nullptr;
    const char* versus_file = nullptr;
    bool versus_local = false;
    bool movie_given = false;
};

// The one line a start without a window prints: a video driver chosen by
// SDL_VIDEO_DRIVER that cannot show one is the user's own setting, display or
// not; otherwise what is missing, and how to run anyway.
void print_no_display(PlatformDisplay display) {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    const std::string chosen = std::string("SDL_VIDEO_DRIVER=") + (driver ? driver : "");
    const char* driver_fault = nullptr;
    if (display == PlatformDisplay::driver_unknown)
        driver_fault = " names no video driver of this build";
    else if (display == PlatformDisplay::driver_screenless)
        driver_fault = " chooses a video driver without a screen";
    else if (display == PlatformDisplay::driver_not_started)
        driver_fault = " starts no video driver: SDL starts its drivers without a screen only when the value is one "
                       "of their names alone, in lower case";
    if (driver_fault) {
        std::fprintf(stderr, "talvor_qz cannot open its window: %s%s; unset it or set it to x11\n", chosen.c_str(),
                     driver_fault);
        return;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string named;
    if (x11 && *x11) named = std::string("DISPLAY=") + x11;
    if (wayland && *wayland) named += (named.empty() ? "" : " and ") + std::string("WAYLAND_DISPLAY=") + wayland;
    const std::string why = named.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : named + " cannot be reached";
    std::fprintf(stderr,
                 "talvor_qz needs a display for its window and found none (%s): start it from a desktop session, or "
                 "with tools/run.sh, which runs it in a virtual X server (Xvfb) when there is no display\n",
                 why.c_str());
}

const char* folder_mode_text() {
    switch (paths_mode()) {
        case kPathsDataDir: return "data folder (--data-dir)";
        case kPathsPerUser: return "the executable's folder cannot be written: per-user folder";
        default: return "portable (the executable's folder)";
    }
}

// A value the setting refuses is said with the variable that gave it.
void apply_environment_switch(platform::EnvSwitch which, const char* key, const char* text) {
    char error[kScriptErrorBytes];
    if (!settings_set_from_text(key, text, SettingSource::Environment, error, sizeof error))
        std::fprintf(stderr, "[port] %s=%s: %s, so the switch is left out\n", platform::env_switch_info(which).name,
                     text, error);
}

// Switches of the environment that are not settings of their own.
void apply_environment_switches(StartLocals& locals) {
    locals.env_start_mission = platform::env_switch_nonempty(platform::EnvSwitch::StartMission);
    locals.env_start_battle = platform::env_switch_nonempty(platform::EnvSwitch::StartBattle);
    const char* mods = platform::env_switch(platform::EnvSwitch::Mods);
    if (mods && std::strcmp(mods, "0") == 0)
        apply_environment_switch(platform::EnvSwitch::Mods, "mods.enabled", "false");
    const char* mouse = platform::env_switch(platform::EnvSwitch::Mouse);
    if (mouse && (std::strcmp(mouse, "1") == 0 || std::strcmp(mouse, "0") == 0))
        apply_environment_switch(platform::EnvSwitch::Mouse, "mouse.enabled", mouse[0] == '1' ? "true" : "false");
    const char* debug_menu = platform::env_switch(platform::EnvSwitch::DebugMenu);
    if (debug_menu && (std::strcmp(debug_menu, "1") == 0 || std::strcmp(debug_menu, "0") == 0))
        apply_environment_switch(platform::EnvSwitch::DebugMenu, "dev.debug_menu_boot",
                                 debug_menu[0] == '1' ? "true" : "false");
    if (const char* effects = platform::env_switch_nonempty(platform::EnvSwitch::Effects))
        apply_environment_switch(platform::EnvSwitch::Effects, "effects.mode", effects);
}

bool is(const char* arg, const char* option) {
    return std::strcmp(arg, option) == 0;
}

// Digits, with a minus sign or none, all of the text: a number, whether it fits or not.
bool is_whole_number(const char* text) {
    const char* digits = text[0] == '-' ? text + 1 : text;
    return digits[0] != '\0' && std::strspn(digits, "0123456789") == std::strlen(digits);
}

// A whole number that fits an int, sign allowed: a frame limit or status interval
// of 0 or less means none. Read whole, not with atoi, which takes "10x" as 10 and
// "ten" as 0, no limit, without a word.
bool parse_signed_count(const char* text, int* out) { return read_signed_whole_number(text, out); }

// "WxH": two whole numbers that fit an int, all of the text.
bool parse_window_size(const char* text, int* width, int* height) {
    const char* x = std::strchr(text, 'x');
    return x != nullptr && read_whole_number(std::string(text, static_cast<size_t>(x - text)).c_str(), width) &&
           read_whole_number(x + 1, height);
}

// A whole number that fits an int, with a minus sign or none, all of the text.
bool parse_int(const std::string& text, int* out) { return read_signed_whole_number(text.c_str(), out); }

// "X,Y": two whole numbers that fit an int, all of the text.
bool parse_window_position(const char* text, int* x, int* y) {
    const char* comma = std::strchr(text, ',');
    return comma != nullptr && parse_int(std::string(text, static_cast<size_t>(comma - text)), x) &&
           parse_int(comma + 1, y);
}

// A finite number of seconds, all of the text: atof would take "1.5s" as 1.5 and
// "nan" as a limit that never comes.
bool parse_seconds(const char* text, double* out) {
    // A sign is allowed: 0 or less means no limit.
    const char* digits = text && text[0] == '-' ? text + 1 : text;
    if (!digits || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) return false;
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(number)) return false;
    *out = number;
    return true;
}

// The option loop. Answers 0 to go on, or the exit code of a refusal.
int read_options(int argc, char** argv, PortRunOptions& options, StartLocals& locals) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int taken = 0;
        if (std::strncmp(arg, "--net-", 6) == 0) {
            taken = net_parse_option(argc, argv, &i);
        } else if (std::strncmp(arg, "--replay", 8) == 0) {
            taken = replay_parse_option(argc, argv, &i);
        } else if (is(arg, "--versus-lobby") || is(arg, "--vs-auto") || is(arg, "--vs-auto-again")) {
            taken = vso_parse_option(argc, argv, &i);
        }
        if (taken < 0) return kExitBadCommandLine;
        if (taken > 0) continue;

        // Options without a value.
        if (is(arg, "--no-mods")) port_set_option("mods.enabled", "false");
        else if (is(arg, "--windowed")) port_set_option("display.fullscreen", "false");
        else if (is(arg, "--fullscreen")) port_set_option("display.fullscreen", "true");
        else if (is(arg, "--mute")) locals.mute = true;
        else if (is(arg, "--mouse")) port_set_option("mouse.enabled", "true");
        else if (is(arg, "--no-mouse")) port_set_option("mouse.enabled", "false");
        else if (is(arg, "--minimized")) window_start_mode_set(1);
        else if (is(arg, "--offscreen")) window_start_mode_set(2);
        else if (is(arg, "--selftest")) options.self_test = 1, trace_set_developer_mode(1);
        else if (is(arg, "--selftest-versus")) {
            platform::env_switch_set(platform::EnvSwitch::Turbo, "1");
            locals.mute = true;
            locals.selftest_versus = true;
        } else if (is(arg, "--autoplay")) autoplay_enable();
        else if (is(arg, "--developer")) trace_set_developer_mode(1);
        else if (is(arg, "--debug-menu")) port_set_option("dev.debug_menu_boot", "true");
        else if (is(arg, "--debug-clear")) options.debug_clear = 1;
        else if (is(arg, "--debug-prims")) options.debug_prims = 1;
        else if (is(arg, "--debug-models")) options.debug_models = 1;
        else if (is(arg, "--skip-prim-flush")) options.skip_prim_flush = 1;
        else if (is(arg, "--skip-text")) options.skip_text = 1;
        else if (!value) continue;  // a value option given last is not recognised
        // Options with a value: each takes the next argument.
        else if (is(arg, "--disc")) locals.disc_arg = argv[++i];
        else if (is(arg, "--set")) {
            ++i;
            const char* eq = std::strchr(value, '=');
            if (!eq) {
                std::fprintf(stderr, "--set expects key=value\n");
                return kExitBadCommandLine;
            }
            std::string key(value, static_cast<size_t>(eq - value));
            if (!port_set_option(key.c_str(), eq + 1)) return kExitBadCommandLine;
        } else if (is(arg, "--dump-data") || is(arg, "--data-dir") || is(arg, "--settings") ||
                   is(arg, "--cache-dir")) {
            ++i;  // taken by the pre-passes
        } else if (is(arg, "--mods-dir") || is(arg, "--card-dir") || is(arg, "--aspect") ||
                   is(arg, "--hud-anchor") || is(arg, "--gpu-backend") || is(arg, "--effects")) {
            static const char* const kKeys[][2] = {{"--mods-dir", "mods.dir"},         {"--card-dir", "card.dir"},
                                                   {"--aspect", "display.aspect"},     {"--hud-anchor", "display.hud_anchor"},
                                                   {"--gpu-backend", "graphics.backend"}, {"--effects", "effects.mode"}};
            ++i;
            for (const auto& pair : kKeys)
                if (is(arg, pair[0]) && !port_set_option_as(arg, pair[1], value)) return kExitBadCommandLine;
        } else if (is(arg, "--window")) {
            ++i;
            int width = 0, height = 0;
            if (!parse_window_size(value, &width, &height) || width < 640 || height < 480) {
                std::fprintf(stderr, "bad window size '%s' (expected WxH, at least 640x480)\n", value);
                return kExitBadCommandLine;
            }
            port_set_option_int("display.width", width);
            port_set_option_int("display.height", height);
        } else if (is(arg, "--window-pos")) locals.window_pos = argv[++i];
        else if (is(arg, "--frames") || is(arg, "--log-every")) {
            ++i;
            int count = 0;
            if (!parse_signed_count(value, &count)) {
                if (is_whole_number(value))
                    std::fprintf(stderr, "%s: '%s' is a number of game frames that does not fit (%s %d)\n", arg,
                                 value, value[0] == '-' ? "at least" : "at most", value[0] == '-' ? INT_MIN : INT_MAX);
                else
                    std::fprintf(stderr, "%s expects a whole number of game frames, not \"%s\".\n", arg, value);
                return kExitBadCommandLine;
            }
            (is(arg, "--frames") ? options.frame_limit : options.status_interval) = count;
        } else if (is(arg, "--seconds")) {
            ++i;
            if (!parse_seconds(value, &options.seconds_limit)) {
                std::fprintf(stderr, "--seconds expects a number of seconds, not \"%s\".\n", value);
                return kExitBadCommandLine;
            }
        }
        else if (is(arg, "--start-mission")) locals.start_mission = argv[++i];
        else if (is(arg, "--start-battle")) locals.start_battle = argv[++i];
        else if (is(arg, "--input-script")) locals.input_script = argv[++i];
        else if (is(arg, "--scripted-clamp")) {
            ++i;
            if (is(value, "sdk")) input_set_scripted_clamp_sdk(1);
            else if (is(value, "platform")) input_set_scripted_clamp_sdk(0);
            else {
                std::fprintf(stderr, "--scripted-clamp: expected sdk or platform, got \"%s\"\n", value);
                return kExitBadCommandLine;
            }
        } else if (is(arg, "--settings-script") || is(arg, "--menu-script")) {
            ++i;
            char error[kScriptErrorBytes];
            int rc = is(arg, "--settings-script") ? settings_script_parse(value, error, sizeof error)
                                                  : menu_script_parse(value, error, sizeof error);
            if (rc != 0) {
                std::fprintf(stderr, "%s\n", error);
                return kExitBadCommandLine;
            }
        } else if (is(arg, "--shot-dir")) options.shot_folder = argv[++i];
        else if (is(arg, "--shot")) {
            ++i;
            char error[kOptionErrorBytes];
            if (!port_add_shot_frames(&options, value, error, sizeof error)) {
                std::fprintf(stderr, "%s\n", error);
                return kExitBadCommandLine;
            }
        }
        else if (is(arg, "--audio-wav")) locals.audio_wav = argv[++i];
        else if (is(arg, "--movie-file")) options.movie_file = argv[++i], locals.movie_given = true;
        else if (is(arg, "--versus")) locals.versus_file = argv[++i], locals.versus_local = true;
        else if (is(arg, "--versus-online")) locals.versus_file = argv[++i], locals.versus_local = false;
    }
    return kExitOk;
}

// The input script's events; a refusal prints its sentence.
bool parse_input_script(const char* text) {
    char error[kInputScriptErrorBytes];
    if (input_script_parse(text, error, sizeof error) == 0) return true;
    std::fprintf(stderr, "%s\n", error);
    return false;
}

// Reads the command line and its input script as the start-up does later, in a
// settings registry and records of its own, and forgets them: only a refusal counts
// here. Every other effect of an option is one that reading it again repeats.
int check_command_line(int argc, char** argv) {
    if (argc <= 1) return kExitOk;
    port_register_settings();
    PortRunOptions options;
    std::memset(&options, 0, sizeof options);
    StartLocals locals;
    int rc = read_options(argc, argv, options, locals);
    if (rc == kExitOk && locals.input_script && !parse_input_script(locals.input_script)) rc = kExitBadCommandLine;
    settings_clear();
    return rc;
}

// The window position: a bad text is reported and the start goes on.
// --window-pos's text, else PORT_WINDOW_POS as the switch table read it.
void apply_window_position(const char* text) {
    int x = 0, y = 0;
    if (!text) {
        if (double xy[2]; platform::env_switch_numbers(platform::EnvSwitch::WindowPos, xy, 2) == 2) {
            port_set_option_int("window.x", static_cast<int>(xy[0]));
            port_set_option_int("window.y", static_cast<int>(xy[1]));
        }
        return;
    }
    if (parse_window_position(text, &x, &y)) {
        port_set_option_int("window.x", x);
        port_set_option_int("window.y", y);
    } else {
        std::fprintf(stderr, "bad window position '%s' (expected X,Y)\n", text);
    }
}

// The lock files that keep a second copy of the program off this run's folders.
constexpr int kFolderLocks = 3;
int g_folder_locks[kFolderLocks] = {kOsLockUnavailable, kOsLockUnavailable, kOsLockUnavailable};
constexpr const char* kFolderLockName = "talvor_qz.lock";

std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void unlock_folders() {
    for (int& lock : g_folder_locks) {
        os_unlock_file(lock);
        lock = kOsLockUnavailable;
    }
}

// exit_code: the code the start ends with, also when the display goes away under the box.
void say_start_refused(const PathText& text, int exit_code = kExitStartFailed) {
    std::fprintf(stderr, "%s\n", text.text.c_str());
    if (!platform::env_switch_not_zero(platform::EnvSwitch::NoMessageBox))
        message_box_show_error(kTitle, text, nullptr, exit_code);
}

// Two copies on one folder would each save over the other's settings, memory card and
// caches: the second one refuses to start, and says how to run two. The data folder,
// the memory card folder (card.dir may put it elsewhere, or two data folders may share
// it) and the settings file's folder (--settings) each hold a lock. A read-only folder,
// which cannot hold a lock file, is not guarded; a lock file that cannot be taken for
// any other reason stops the start: the copy would run unguarded where it saves.
bool lock_folders() {
    std::string settings_folder = settings_file_path();
    const size_t slash = settings_folder.rfind('/');
    // A file named without a folder (--settings my.ini) lies in the working folder.
    settings_folder = slash == std::string::npos ? std::string("./") : settings_folder.substr(0, slash + 1);
    const bool card_dir_given = card_dir_setting()[0] != '\0';
    const bool settings_named = settings_file_path() != std::string(paths_root()) + "talvor_qz.ini";
    const struct {
        std::string folder;
        const char* advice;
        bool follows_data;  // another --data-dir moves it too
    } folders[kFolderLocks] = {
        {with_separator(paths_writable_root()), "--data-dir <another folder>", true},
        {with_separator(card_dir_given ? card_dir_setting() : paths_user_folder()),
         "--card-dir <another card folder>", !card_dir_given},
        // The settings file lies in the data folder unless it was named.
        {settings_folder, "--settings <another file>", !settings_named},
    };
    std::string locked[kFolderLocks];
    std::vector<std::string> in_use;
    bool advise[kFolderLocks] = {};
    for (int i = 0; i < kFolderLocks; ++i) {
        const std::string& folder = folders[i].folder;
        if (folder.empty() || !os_make_dirs(folder.c_str()) || !os_real_path(folder.c_str(), locked[i])) continue;
        // One folder is locked once, however it is spelt: a second lock of the same file
        // would be refused by this process's own first one. When that folder is in use,
        // the option that named this one has to move it too.
        int same = -1;
        for (int j = 0; j < i && same < 0; ++j)
            if (locked[j] == locked[i]) same = j;
        if (same >= 0) {
            if (g_folder_locks[same] == kOsLockHeld && !folders[i].follows_data) advise[i] = true;
            continue;
        }
        const std::string lock_path = locked[i] + "/" + kFolderLockName;
        int error_number = 0;
        g_folder_locks[i] = os_lock_file(lock_path.c_str(), &error_number);
        if (g_folder_locks[i] == kOsLockFailed) {
            say_start_refused(lock_not_taken_text(lock_path, error_number, locked[i]));
            unlock_folders();
            return false;
        }
        if (g_folder_locks[i] != kOsLockHeld) continue;
        // A folder inside a data folder in use goes with it: the data folder names both.
        if (folders[i].follows_data && i > 0 && advise[0]) continue;
        // A folder spelt relative to the working folder is named as it really is.
        in_use.push_back(folder[0] == '/' ? folder : locked[i] + "/");
        advise[folders[i].follows_data ? 0 : i] = true;
    }
    if (in_use.empty()) return true;
    std::vector<std::string> advice;
    for (int i = 0; i < kFolderLocks; ++i)
        if (advise[i]) advice.push_back(folders[i].advice);
    say_start_refused(folders_in_use_text(in_use, advice));
    unlock_folders();
    return false;
}


// What a run that got as far as the disc has to undo.
struct ShutdownScope {
    bool mods_started = false;
    bool remember_window = false;
    int exit_code = kExitOk;  // what the run ends with
};

// Its new copy would find no display to open its window on.
constexpr const char* kNoRelaunchWithoutDisplay =
    "talvor_qz: the display went away, so the program does not start the game again by itself: start it again "
    "once the display is back";

// The one way out after the port's layers started: background threads are joined
// before any layer they use goes away, and before the process's static destructors run.
void shut_down(const ShutdownScope& scope) {
    platform::gpu::stop_presenting();
    port_flight_shutdown();
    disc_verify_stop();
    manifest_build_wait();
    mouse_unregister_source();
    menu_close();
    if (scope.mods_started) mods_shutdown();
    // The disc worker may still be reading for the game's last frame: it is stopped here,
    // while everything its callbacks reach still stands.
    dvd_close_disc();
    if (scope.remember_window) display_remember_window();
    platform::gpu::leave_device_to_process_end();
    // The run's end is decided: an X server that ends under the teardown ends the
    // process with it, and the relaunch due is not made.
    platform::window::end_process_when_x11_lost(scope.exit_code,
                                                relaunch_kind() != kRelaunchNone ? kNoRelaunchWithoutDisplay : nullptr);
    platform_shutdown();
}

// For a test to see which process ends through the exit handlers (and the static
// destructors after them): a copy forked to show a message box must not.
void say_exit_handlers_run() {
    std::fprintf(stderr, "[exit] process %d runs its exit handlers; the disc worker %s\n", os_process_id(),
                 platform::dvd::dvd_worker_running() ? "still runs" : "has stopped");
}

}  // namespace

int port_main(int argc, char** argv) {
    // Environment texts first: later steps and the disc choice read them.
    StartLocals locals;
    locals.env_disc = std::getenv("TALVOR_DISC");
    console_attach();
    if (platform::env_switch_on(platform::EnvSwitch::ExitMark)) std::atexit(say_exit_handlers_run);

    if (port_handle_help_version(argc, argv)) return kExitOk;

    // A crashed copy's box, shown by a copy of its own (the crashed one cannot).
    if ((argc == 3 || argc == 4) && is(argv[1], "--crash-notice"))
        return crash_box_main(argv[2], argc == 4 ? argv[3] : nullptr);

    // The offline frame-generation tool owns the rest of the line.
    if (argc > 1 && is(argv[1], "--framegen-offline")) return framegen_offline_main(argc - 1, argv + 1);

    // The folder report creates nothing, so it runs before the folders are made.
    const bool print_paths = port_wants_print_paths(argc, argv);
    // A folder past the system's limit is refused as a bad value is, before the report,
    // the tool modes or a run name or make it: one kept cut short would be another folder.
    PathText too_long;
    if (!paths_folders_fit(&too_long)) {
        std::fprintf(stderr, "%s\n", too_long.text.c_str());
        return kExitBadCommandLine;
    }
    if (print_paths) {
        port_print_paths(argc, argv);
        return kExitOk;
    }

    // Tool modes run without crash handling, settings menu or window.
    bool tool_mode = false;
    for (int i = 1; i < argc; ++i)
        tool_mode = tool_mode || is(argv[i], "--verify-disc") || (is(argv[i], "--dump-data") && i + 1 < argc);

    // A run that needs a window refuses a bad option, then one without a display ends,
    // before it makes any folder: each says its own reason on any machine.
    if (!tool_mode) {
        const int refused = check_command_line(argc, argv);
        if (refused != kExitOk) return refused;
        const PlatformDisplay display = platform_probe_display();
        if (display != PlatformDisplay::found) {
            print_no_display(display);
            return kExitNoDisplay;
        }
    }

    PathText paths_error;
    if (!paths_init(&paths_error)) {
        say_start_refused(paths_error);
        return kExitStartFailed;
    }
    if (tool_mode) return port_tool_mode(argc, argv);

    crash_install();
    crash_set_version(kPortVersionText);
    // The display was found above; a player who sees the window vanish is told why.
    if (!platform::env_switch_not_zero(platform::EnvSwitch::NoMessageBox)) {
        std::string program;
        if (os_executable_path(program)) crash_set_notice_program(program.c_str());
    }
    crash_set_phase("reading the settings and the command line");

    // Settings: registration, the file, then the environment over the file.
    PortRunOptions options;
    std::memset(&options, 0, sizeof options);
    options.status_interval = 60;
    port_register_settings();
    if (const char* path = port_settings_prescan(argc, argv)) settings_set_file_path(path);
    settings_load();
    settings_apply_environment();

    std::printf("[paths] %s: folder %s, settings %s, cache %s, crash reports %s\n", folder_mode_text(), paths_root(),
                settings_file_path(), paths_cache_folder(), crash_get_folder());

    // Environment switches, then the command line, which wins over both.
    apply_environment_switches(locals);
    say_environment_left_out();
    if (argc > 1) {
        int rc = read_options(argc, argv, options, locals);
        if (rc != kExitOk) return rc;
    } else {
        locals.versus_local = true;
    }

    PathText card_dir_error;
    if (!card_dir_check(&card_dir_error)) {
        say_start_refused(card_dir_error);
        return kExitStartFailed;
    }
    PathText folder_error;
    const GivenFolders folders = check_given_folders(&folder_error);
    if (folders != GivenFolders::fine) {
        const int code = folders == GivenFolders::value_refused ? kExitBadCommandLine : kExitStartFailed;
        say_start_refused(folder_error, code);
        return code;
    }
    if (!lock_folders()) return kExitStartFailed;
    // The first start leaves the settings file the documents send the player to; a
    // self-test leaves the folder as it found it.
    if (!options.self_test && !locals.selftest_versus) settings_write_first();

    net_set_version(kPortVersionText);
    if (!locals.movie_given) options.movie_file = platform::env_switch_nonempty(platform::EnvSwitch::MovieFile);

    audio_configure(locals.mute || options.self_test || locals.selftest_versus, locals.audio_wav);

    PlatformConfig config{};
    config.appName = kTitle;
    config.logCallback = port_platform_log;
    config.logLevel = kPlatformLogInfo;
    config.mem1Size = kMainMemoryBytes;
    config.mem2Size = kAramBytes;
    apply_window_position(locals.window_pos);
    display_fill_platform_config(&config);
    card_fill_platform_config(&config);
    gpu_pipeline_seed_option(&config);
    menu_fill_platform_config(&config);

    if (locals.input_script) {
        if (!parse_input_script(locals.input_script)) return kExitBadCommandLine;
        std::printf("[port] input script: %d events\n", input_script_event_count());
    }

    // A run that nobody watches never waits on a file dialog.
    const bool unattended = locals.input_script || options.self_test || locals.selftest_versus || autoplay_active() ||
                            options.frame_limit > 0 || options.seconds_limit > 0 ||
                            platform::env_switch_not_zero(platform::EnvSwitch::NoDialog);
    // A start that cannot ask for the disc checks it before the window and the device
    // are made, so that its refusal is not buried under their set-up's lines.
    const bool disc_first = !disc_choice_may_ask(locals.disc_arg, locals.env_disc, !unattended);
    if (disc_first) {
        crash_set_phase("opening the disc image and reading the game data from its main.dol");
        const DiscStartResult disc = disc_choose_and_open(locals.disc_arg, locals.env_disc, !unattended, nullptr);
        if (disc == DiscStartResult::NoneChosen) return kExitOk;
        if (disc != DiscStartResult::Opened) return kExitStartFailed;
    }

    crash_set_phase(
        "starting Platform: window, graphics device and swapchain (Platform, Dawn and the GPU driver; the only port "
        "code here is the log callback and, at the end, the settings menu's ImGui setup)");
    PlatformInfo platform_info = platform_initialize(argc, argv, &config);
    if (platform_info.window == nullptr) {
        print_no_display(platform_display_state());
        return kExitNoDisplay;
    }
    gpu_pipeline_wait_option();

    crash_set_phase("starting the port's layers: display, input, mouse, settings menu, flight recorder");
    display_apply_at_start();
    input_init();
    versus_links_install();
    framegen_install_hooks();
    port_flight_init();
    mouse_register_source();
    mouse_set_injected_only(locals.input_script ? 1 : autoplay_active());
    menu_init();

    // The shader notice would be drawn into the screenshots and logs of runs nobody watches.
    shader_message_suppress(unattended || options.shot_count > 0 ||
                            platform::env_switch(platform::EnvSwitch::FxGallery) != nullptr);
    if (!disc_first) {
        crash_set_phase("opening the disc image and reading the game data from its main.dol");
        const DiscStartResult disc =
            disc_choose_and_open(locals.disc_arg, locals.env_disc, !unattended, platform_info.window);
        if (disc == DiscStartResult::NoneChosen) {
            crash_set_phase("shutting down: no disc image was chosen");
            shut_down({});
            return kExitOk;
        }
        if (disc != DiscStartResult::Opened) {
            crash_set_phase("shutting down after the disc image could not be used");
            shut_down({.exit_code = kExitStartFailed});
            return kExitStartFailed;
        }
    }

    crash_set_phase("running the game: mods, OSInit, game_init, then the frame loop (the game frame says how far it got)");
    mods_init(options.self_test);
    // The start requests check mission counts and arenas against the installed tables.
    gamedata_init_once();
    const int refused = start_requests_apply({.env_mission = locals.env_start_mission,
                                              .mission = locals.start_mission,
                                              .env_battle = locals.env_start_battle,
                                              .battle = locals.start_battle,
                                              .selftest_versus = locals.selftest_versus,
                                              .versus_file = locals.versus_file,
                                              .versus_local = locals.versus_local});
    if (refused != kExitOk) {
        shut_down({.mods_started = true, .exit_code = refused});
        return refused;
    }
    OSInit();
    int result = port_run_game(&options);
    menu_run_end(port_run_ended_by_close());

    crash_set_phase("shutting down after the game ended");
    shut_down({.mods_started = true,
               .remember_window = !options.self_test,
               .exit_code = port_exit_code(result, 0, platform_device_loss() == PlatformDeviceLoss::of_its_own)});
    // The copy started next takes the folders over.
    unlock_folders();
    // Said once everything is saved: the box waits for the player. A relaunch asked for
    // before the loss still starts; the new copy opens a device of its own.
    const bool device_lost = platform_device_loss() == PlatformDeviceLoss::of_its_own;
    // A display lost under the box ends the run with the code it has without a relaunch.
    const bool starts_again = relaunch_kind() != kRelaunchNone;
    if (device_lost &&
        !say_device_lost(kTitle, platform_device_loss_words(), starts_again, port_exit_code(result, 0, true)) &&
        starts_again) {
        // Its new copy would find no display to open its window on.
        std::fprintf(stderr,
                     "talvor_qz: the display went away while the message box waited, so the program does not start "
                     "the game again by itself after all: start it again once the display is back\n");
        return port_exit_code(result, 0, true);
    }
    if (starts_again && platform::window::display_gone_now()) {
        std::fprintf(stderr, "%s\n", kNoRelaunchWithoutDisplay);
        return port_exit_code(result, 0, device_lost);
    }
    return port_exit_code(result, relaunch_run(), device_lost);
}

int port_exit_code(int run_result, int relaunch_result, bool device_lost) {
    if (run_result != 0) return run_result;
    if (device_lost) return kExitDeviceLost;
    return relaunch_result < 0 ? kExitStartFailed : kExitOk;
}

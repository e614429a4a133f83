// Relaunch (see relaunch.h). Main thread only.
#include "port/src/system/relaunch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/base/env_switches.h"
#include "port/src/system/command_options.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kReplayPathBytes = 1024;
// The smallest limit --seconds still sets (0 would set none).
constexpr double kLeastSecondsLeft = 0.001;

int g_kind = kRelaunchNone;
std::string g_replay_path;
std::string g_disc_path;
RelaunchRunUsed g_used;
std::vector<std::string> g_test_args;

// The arguments this process was started with, as the kernel keeps them.
bool read_own_arguments(std::vector<std::string>& out) {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.empty()) return false;
    out.clear();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// What is left of a run-length limit once `used` of it has run; a value that sets no
// limit, or one the program would refuse, goes on unchanged.
std::string length_left(const std::string& option, const std::string& value, const RelaunchRunUsed& used) {
    char* end = nullptr;
    if (option == "--frames") {
        const long long frames = std::strtoll(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0' || frames <= 0) return value;
        return std::to_string(std::max<long long>(frames - used.frames, 1));
    }
    const double seconds = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !(seconds > 0) || used.seconds <= 0) return value;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::max(seconds - used.seconds, kLeastSecondsLeft));
    return text;
}

const char* kind_text(int kind) {
    switch (kind) {
        case kRelaunchLobby: return "an online versus session";
        case kRelaunchReplay: return "a replay's playback";
        case kRelaunchGame: return g_disc_path.empty() ? "the game" : "the game on the disc image chosen";
        default: return "the game";
    }
}

}  // namespace

void relaunch_request(int kind) {
    g_kind = kind;
    g_disc_path.clear();  // a role of its own plays the run's disc
}

void relaunch_set_test_args(std::vector<std::string> args) { g_test_args = std::move(args); }

int relaunch_kind() {
    return g_kind;
}

void relaunch_set_replay_path(const char* path) {
    g_replay_path = path ? path : "";
    if (g_replay_path.size() > kReplayPathBytes - 1) g_replay_path.resize(kReplayPathBytes - 1);
}

void relaunch_with_disc(const char* path) {
    g_disc_path = path ? path : "";
    g_kind = kRelaunchGame;
}

bool relaunch_disc_change_due() { return g_kind == kRelaunchGame && !g_disc_path.empty(); }

void relaunch_note_run(const RelaunchRunUsed& used) { g_used = used; }

RelaunchCommand relaunch_build_command(const std::string& executable, const std::vector<std::string>& old_args,
                                       int kind, const std::string& replay_path, const RelaunchRunUsed& used,
                                       const std::string& disc_path) {
    RelaunchCommand command;
    command.argv.push_back(executable);
    for (size_t i = 1; i < old_args.size(); ++i) {
        const CommandOption* option = command_option_find(old_args[i]);
        // What the program does not know as an option it ignores, and so does the next copy.
        if (!option) continue;
        const bool has_value = option->takes_value && i + 1 < old_args.size();
        // A value option given last is ignored: there is nothing to carry.
        if (option->takes_value && !has_value) continue;
        const bool other_disc = !disc_path.empty() && old_args[i] == "--disc";
        if (option->kind == OptionKind::Run && !other_disc) {
            command.argv.push_back(old_args[i]);
            const bool length = old_args[i] == "--frames" || old_args[i] == "--seconds";
            if (has_value)
                command.argv.push_back(length ? length_left(old_args[i], old_args[i + 1], used) : old_args[i + 1]);
        }
        if (has_value) ++i;
    }
    for (const CommandOption& option : command_options())
        if (option.kind != OptionKind::Run && option.env != kNoEnvSwitch)
            command.env_taken.emplace_back(platform::env_switch_info(option.env).name);
    if (!disc_path.empty()) {
        command.argv.push_back("--disc");
        command.argv.push_back(disc_path);
    }
    if (kind == kRelaunchReplay) {
        command.argv.push_back("--replay");
        command.argv.push_back(replay_path);
    } else if (kind == kRelaunchLobby) {
        command.argv.push_back("--versus-lobby");
    }
    return command;
}

int relaunch_run() {
    if (g_kind == kRelaunchNone) return 0;
    std::vector<std::string> old_args;
    std::string executable;
    if (!read_own_arguments(old_args) || !os_executable_path(executable)) {
        std::fprintf(stderr, "[relaunch] the command line could not be read\n");
        return -1;
    }
    RelaunchCommand command = relaunch_build_command(executable, old_args, g_kind, g_replay_path, g_used, g_disc_path);
    command.argv.insert(command.argv.end(), g_test_args.begin(), g_test_args.end());
    int error_number = 0;
    long pid = os_spawn(executable, command.argv, command.env_taken, &error_number);
    if (pid < 0) {
        std::fprintf(stderr, "[relaunch] the program could not be started again (error %lu)\n",
                     static_cast<unsigned long>(error_number));
        return -1;
    }
    std::printf("[relaunch] started %s (process %lu)\n", kind_text(g_kind), static_cast<unsigned long>(pid));
    std::fflush(stdout);
    return 0;
}

void relaunch_quote_arg(std::string& line, const std::string& arg) {
    // Room counts the terminator of a fixed buffer of kRelaunchLineChars characters.
    constexpr size_t kFullAt = kRelaunchLineChars - 2;
    constexpr size_t kKeepFree = 4;
    if (line.size() >= kFullAt) return;
    if (!line.empty()) line += ' ';
    line += '"';
    const auto room_for = [&line](size_t n) { return line.size() + n + kKeepFree <= kRelaunchLineChars; };
    for (size_t i = 0; i < arg.size();) {
        size_t backslashes = 0;
        while (i + backslashes < arg.size() && arg[i + backslashes] == '\\') ++backslashes;
        const size_t after = i + backslashes;
        // Before a quote each backslash doubles and the quote gets one of its own; at
        // the end they double so that the closing quote stays a quote.
        const bool at_end = after == arg.size();
        const bool before_quote = !at_end && arg[after] == '"';
        const size_t slashes = before_quote ? 2 * backslashes + 1 : (at_end ? 2 * backslashes : backslashes);
        const size_t need = slashes + (at_end ? 0 : 1);
        // A run and what follows it go in whole or not at all: part of a run could
        // leave an odd count of backslashes that escapes the closing quote.
        if (!room_for(need)) break;
        line.append(slashes, '\\');
        if (!at_end) line += arg[after];
        i = after + (at_end ? 0 : 1);
        if (at_end) break;
    }
    line += '"';
}

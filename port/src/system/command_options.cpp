#include "port/src/system/command_options.h"

namespace {

constexpr OptionKind kRun = OptionKind::Run;
constexpr OptionKind kStart = OptionKind::Start;
constexpr OptionKind kTest = OptionKind::Test;
using enum platform::EnvSwitch;

constexpr CommandOption kOptions[] = {
    // Playing and files.
    {"--disc", true, kRun},
    {"--set", true, kRun},
    {"--no-mods", false, kRun},
    {"--verify-disc", false, kStart},
    {"--dump-data", true, kStart},
    {"--data-dir", true, kRun},
    {"--settings", true, kRun},
    {"--mods-dir", true, kRun},
    {"--card-dir", true, kRun},
    {"--cache-dir", true, kRun},
    {"--print-paths", false, kStart},
    // Display and sound.
    {"--windowed", false, kRun},
    {"--fullscreen", false, kRun},
    {"--window", true, kRun},
    {"--window-pos", true, kRun},
    {"--aspect", true, kRun},
    {"--hud-anchor", true, kRun},
    {"--gpu-backend", true, kRun},
    {"--mute", false, kRun},
    {"--mouse", false, kRun},
    {"--no-mouse", false, kRun},
    // Testing. The window's start and the run's length and log hold for every copy of
    // the run: a relaunched copy of a test is given what is left of --frames and
    // --seconds, so that it ends where the test said the run ends.
    {"--minimized", false, kRun},
    {"--offscreen", false, kRun},
    {"--selftest", false, kStart},
    {"--selftest-versus", false, kStart},
    {"--frames", true, kRun},
    {"--seconds", true, kRun},
    {"--log-every", true, kRun},
    {"--start-mission", true, kStart, StartMission},
    {"--start-battle", true, kStart, StartBattle},
    {"--autoplay", false, kTest},
    {"--input-script", true, kTest},
    {"--scripted-clamp", true, kTest},
    {"--settings-script", true, kTest},
    {"--menu-script", true, kTest},
    {"--shot-dir", true, kTest},
    {"--shot", true, kTest},
    {"--audio-wav", true, kTest, AudioWav},  // the next copy would write over this run's sound
    {"--movie-file", true, kRun},
    {"--effects", true, kRun},
    // Developer.
    {"--developer", false, kRun},
    {"--debug-menu", false, kStart},
    {"--debug-clear", false, kRun},
    {"--debug-prims", false, kRun},
    {"--debug-models", false, kRun},
    {"--skip-prim-flush", false, kRun},
    {"--skip-text", false, kRun},
    {"--framegen-offline", true, kStart},
    // Versus. The --net- options are the two-process harness's session, a start of its own.
    {"--versus", true, kStart},
    {"--versus-online", true, kStart},
    {"--versus-lobby", false, kStart},
    {"--vs-auto", true, kTest},
    {"--vs-auto-again", true, kTest},
    {"--replay", true, kStart},
    {"--replay-quit", false, kStart},
    {"--replay-shots", true, kTest},
    {"--net-host", true, kStart},
    {"--net-join", true, kStart},
    {"--net-code", true, kStart},
    {"--net-name", true, kStart},
    {"--net-bind", true, kStart},
    {"--net-delay", true, kStart},
    {"--net-timeout", true, kStart},
    {"--net-stall-timeout", true, kStart},
    {"--net-sim", true, kStart},
    {"--net-log", true, kStart},
    {"--net-report", true, kStart},
    // A test's: a relaunched copy keeps it, so that the session the menu starts gets it too.
    {"--net-test-desync", true, kRun},
    // Answered before anything runs.
    {"--help", false, kStart},
    {"-h", false, kStart},
    {"--version", false, kStart},
};

}  // namespace

std::span<const CommandOption> command_options() { return kOptions; }

const CommandOption* command_option_find(std::string_view name) {
    for (const CommandOption& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

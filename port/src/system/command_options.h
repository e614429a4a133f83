#pragma once
// Every option of the program's command line, with what kind of choice it is: the
// list a relaunch reads to know what the next copy keeps. A new option is added
// here as well as to the usage text (a test holds the two together).
#include <span>
#include <string_view>

#include "platform/base/env_switches.h"

enum class OptionKind : int {
    // A choice for the whole run: the disc, the folders, the settings file, the
    // window and display, sound, mods, the developer's switches and the run's length.
    // A relaunched copy keeps it.
    Run,
    // Picks a mode or a start: a versus series, an online session, a replay, a battle
    // or a mission from the title, the self tests, the tool modes. A relaunched copy
    // is given its own mode instead.
    Start,
    // Drives or records one run for a test: scripts, screenshots, the bot, the scripted
    // online player. A relaunched copy would repeat it on a mode it was not written for.
    Test,
};

// An option with no environment switch of its own.
inline constexpr platform::EnvSwitch kNoEnvSwitch = platform::EnvSwitch::Count;

struct CommandOption {
    const char* name;
    bool takes_value;  // the next argument is its value
    OptionKind kind;
    // The environment switch that makes the same choice: a relaunched copy, which
    // inherits the environment, is given it only where it keeps the option.
    platform::EnvSwitch env = kNoEnvSwitch;
};

std::span<const CommandOption> command_options();
// The entry of this name, or null.
const CommandOption* command_option_find(std::string_view name);

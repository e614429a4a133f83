#pragma once
// Starting the program again in another role at the very end of a run (replay
// playback, back to the game, back to the online lobby). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

enum RelaunchKind : int { kRelaunchNone = 0, kRelaunchLobby = 1, kRelaunchGame = 2, kRelaunchReplay = 3 };

void relaunch_request(int kind);
int relaunch_kind();
void relaunch_set_replay_path(const char* path);
// Ends the run at once to start the game again on another disc image: the next copy
// plays `path` in place of the run's own --disc.
void relaunch_with_disc(const char* path);
// Whether relaunch_with_disc asked for the run to end.
bool relaunch_disc_change_due();
// Arguments the next copy gets after its role's own: the online test automation's,
// which the relaunch would otherwise drop as a test's, when it plays on there.
void relaunch_set_test_args(std::vector<std::string> args);
// 0 when nothing was requested or the new process started, -1 when it failed.
int relaunch_run();

// What the run that ends used of the length its --frames and --seconds gave it,
// noted when its frame loop ends: the next copy is given what is left.
struct RelaunchRunUsed {
    int64_t frames = 0;
    double seconds = 0;
};
void relaunch_note_run(const RelaunchRunUsed& used);

struct RelaunchCommand {
    std::vector<std::string> argv;       // argv[0] is the executable's path
    std::vector<std::string> env_taken;  // environment switches the new process does not inherit
};

// Builds the new process's arguments from the current ones (old_args[0] is skipped):
// the choices made for the whole run are kept, every option that picks a mode or a
// start or that drives a test is dropped (the command-line option table says which),
// and the new role's own options are added. A kept option keeps its value. The
// environment switches of the dropped options (a battle or a mission from the title,
// the sound's file) are taken out of the environment the new process inherits.
// A limit of --frames or --seconds becomes what is left of it after `used` (at least
// one frame, a thousandth of a second), so that the copies together end where the
// first was told to; a value that sets no limit (0 or less) is kept as it is. A
// disc_path given takes the place of the run's --disc.
RelaunchCommand relaunch_build_command(const std::string& executable, const std::vector<std::string>& old_args,
                                       int kind, const std::string& replay_path, const RelaunchRunUsed& used = {},
                                       const std::string& disc_path = {});

// The longest command line, terminator included, as the system's own launcher takes it.
constexpr size_t kRelaunchLineChars = 32768;

// Appends one argument to a one-line command line, quoted so that the usual
// splitter (backslashes double only before a quote) gives it back exactly: the
// printable form of an argument list. Every argument is quoted; a line of 32,766
// characters or more takes nothing, and an argument is cut where fewer than four
// characters would stay free, so that its closing quote always fits.
void relaunch_quote_arg(std::string& line, const std::string& arg);

#pragma once
// Command-line options and settings of versus play, replays and online sessions.
// The parsers take argv at *index and may advance it past a value; they answer 1
// when they took the option, 0 when it is not theirs, -1 after printing an error.
// Main thread only.
#include <string>

void vso_register_settings();
void replay_register_settings();
void versus_view_register_settings();

void net_set_version(const char* text);
const char* net_version();
int net_parse_option(int argc, char** argv, int* index);
// The --net- options as given (zero values where absent; test_desync -1 when off).
struct NetCommandLine {
    int host_port = 0;
    std::string join, code, name, bind, log, report;
    int delay = 0, timeout = 0, stall_timeout = 0, test_desync = -1;
    bool host = false, joining = false, sim_given = false;
    int sim_latency = 0, sim_jitter = 0, sim_loss = 0;
};
const NetCommandLine& net_command_line();
// Whether --net-host or --net-join was given.
int net_session_requested();
// --net-code, else PORT_NET_CODE (how a relaunched process receives the code
// without showing it in the process list); empty when neither is given.
std::string net_join_code();

int vso_parse_option(int argc, char** argv, int* index);
int vso_lobby_requested();
// The --vs-auto file, empty when none was given.
const char* vso_auto_file();

int replay_parse_option(int argc, char** argv, int* index);
int replay_requested();
// The --replay file, --replay-quit and the --replay-shots folder (empty for none).
const char* replay_file();
int replay_quit_at_end();
const char* replay_shots_dir();
// The replays folder: "replays" under the writable root.
const char* replay_dir();

// Forgets every parsed option, for tests.
void versus_options_reset();

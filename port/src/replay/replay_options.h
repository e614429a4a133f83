#pragma once
// The replay options: --replay <file>, --replay-quit and --replay-shots <folder>,
// the replays folder and the setting of how many replays are kept. The parser
// takes argv at *index and may advance it past a value; it answers 1 when it took
// the option, 0 when it is not one of these, -1 after printing an error.
// Main thread only.

void replay_register_settings();

int replay_parse_option(int argc, char** argv, int* index);
int replay_requested();
// The --replay file, --replay-quit and the --replay-shots folder (empty for none).
const char* replay_file();
int replay_quit_at_end();
const char* replay_shots_dir();
// The replays folder: "replays" under the writable root.
const char* replay_dir();

// Forgets the parsed options, for tests.
void replay_options_reset();

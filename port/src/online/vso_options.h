#pragma once
// The online versus session's options and settings: --versus-lobby, --vs-auto
// <file>, and the player name, port, input delay, address and UPnP settings. The
// parser takes argv at *index and may advance it past a value; it answers 1 when
// it took the option, 0 when it is not one of these, -1 after printing an error.
// Main thread only.
#include <cstdint>

void vso_register_settings();

int vso_parse_option(int argc, char** argv, int* index);
int vso_lobby_requested();
// The --vs-auto file, empty when none was given.
const char* vso_auto_file();
// --vs-auto-again: the sessions the automation has left when a copy before this one
// started it (its file's again counts from the first copy), -1 when not given.
int32_t vso_auto_again_option();

// Forgets the parsed options, for tests.
void vso_options_reset();

#pragma once
// The buffer the game reads a whole scene archive into (a stage's or an arena's
// scenery, laid out by the disc or by mods): one block for the whole run.
// Main thread only.
#include <cstdint>

// The scene buffer (kSceneBufferBytes, 64-byte aligned), allocated and zeroed on
// first use; a failed allocation ends the program.
uint8_t* port_scene_buffer();

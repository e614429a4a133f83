#pragma once
// The sentence with which a run ends whose graphics device was lost for a reason of
// its own (a driver reset, a GPU that stopped): on standard error and in a message
// box. No state.
#include <string>

// "talvor_qz: the graphics device stopped working while the game ran (<words>): ..."
// The last sentence says that the program starts again by itself when starts_again.
std::string device_lost_text(const char* words, bool starts_again);
// Says it, on standard error and, unless PORT_NO_MESSAGE_BOX, in a message box; a
// display lost under the box ends the process with exit_code. False when the box's
// display went away under it.
bool say_device_lost(const char* title, const char* words, bool starts_again, int exit_code);

#pragma once
// A text from a mod's file as a message may show it: a control byte (a line break, an
// escape code, a NUL) becomes \xNN, so that the message shows what the file holds.
#include <string>

std::string mods_printable(const std::string& text);

#pragma once
// The one reader of a count typed by the user (a frame number, a frame limit, a window
// size): atoi would read "10x" as 10 and "ten" as 0 without a word.
#include <cstdint>

// A whole number from 0 to INT32_MAX written as decimal digits alone, all of the text
// (no sign, blank or anything after it). False for any other text, a number too large
// among them, and *out is then left as it was.
bool read_whole_number(const char* text, int32_t* out);

// The same with one minus sign allowed before the digits, from INT32_MIN to INT32_MAX;
// leading zeros are taken on either side of zero.
bool read_signed_whole_number(const char* text, int32_t* out);

#pragma once
// Whether a written text file (a settings file under test) holds a whole line.

// 1 when some line of the file, without its line end, is exactly text; 0 when
// none is or the file cannot be read.
bool selftest_file_has_line(const char* path, const char* text);

#pragma once
// Window screenshots. Reading the window's picture back is not in this build, so
// every capture fails. Main thread only.
#include <cstdint>

// 1 when the PNG file was written.
int screenshot_save_png(const char* path);
// RGBA pixels, rows top to bottom, at most max_width wide; the caller frees them. Null on failure.
uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t max_width);

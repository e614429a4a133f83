#pragma once
// Window screenshots: what the player sees, read from the X server's copy of the
// game window (not read back from the GPU), saved as 24-bit RGB PNG files or
// handed over scaled down in memory. The callers choose the file names.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <ctime>

struct SDL_Window;

// A window whose client area is 64 pixels or less on a side is taken as minimised.
constexpr int32_t kScreenshotMinSide = 64;
constexpr size_t kScreenshotPathBytes = 512;

// 1 when the PNG file of the game window was written. PORT_SHOT_DELAY_MS, a
// positive whole number, first sleeps that long to let the window finish drawing.
int screenshot_save_png(const char* path);
// RGBA pixels (alpha 255), rows top to bottom, at most max_width wide; the caller
// frees them with free(). Null on failure.
uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t max_width);

// The same for any window of this process; 0 when it is hidden, minimised or unreadable.
int screenshot_save_window_png(SDL_Window* window, const char* path);

// The smallest power of two d with width / d <= max_width; 1 when max_width is 0 or less.
int32_t screenshot_scale_step(int32_t width, int32_t max_width);
// PORT_SHOT_DELAY_MS's text as milliseconds: a positive whole number, else 0.
int32_t screenshot_delay_ms(const char* text);
// "<folder>/talvor_qz_YYYYMMDD_HHMMSS.png" for a screenshot taken at local time `when`;
// false when the name does not fit the buffer.
bool screenshot_timestamped_path(const char* folder, const std::tm& when, char* out, size_t out_size);

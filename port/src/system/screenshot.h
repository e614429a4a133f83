#pragma once
// Screenshots: the picture the window shows, read back from the GPU (the SDK's
// frame capture), saved as 24-bit RGB PNG files or handed over scaled down in
// memory. The callers choose the file names. Main thread only.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/gfx/frame_capture.h"

constexpr size_t kScreenshotPathBytes = 512;
// Room for the sentence that says why a screenshot failed.
constexpr size_t kScreenshotErrorBytes = 320;

// 1 when the PNG file of the window's picture was written; otherwise 0, and `why`
// (when given) holds a sentence. PORT_SHOT_DELAY_MS, a positive whole number,
// first sleeps that long to let the window finish drawing.
int screenshot_save_png(const char* path, char* why = nullptr, size_t why_size = 0);
// RGBA pixels (alpha 255), rows top to bottom, at most max_width wide; the caller
// frees them with free(). Null on failure.
uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t max_width);

// A window whose picture is this many pixels or fewer across or down (a
// minimised one) gives no screenshot.
constexpr uint32_t kScreenshotTooSmallSide = 64;

// The two calls above after the capture: the frame saved as a PNG file, or
// handed over scaled down; a frame of a too small window gives neither.
int screenshot_save_frame(const char* path, const platform::gpu::CapturedFrame& frame, char* why, size_t why_size);
uint8_t* screenshot_scale_frame(const platform::gpu::CapturedFrame& frame, int32_t max_width, int32_t* width,
                                int32_t* height);

// RGBA pixels written as a 24-bit RGB PNG file (alpha dropped), rows unfiltered
// in stored deflate blocks; false with a sentence, and no half-written file
// left behind.
bool screenshot_write_png(const char* path, const uint8_t* rgba, int32_t width, int32_t height, char* why,
                          size_t why_size);

// The smallest power of two d with width / d <= max_width; 1 when max_width is 0 or less.
int32_t screenshot_scale_step(int32_t width, int32_t max_width);
// PORT_SHOT_DELAY_MS's text as milliseconds: a positive whole number, else 0.
int32_t screenshot_delay_ms(const char* text);
// "<folder>/talvor_qz_YYYYMMDD_HHMMSS.png" for a screenshot taken at local time `when`;
// false when the name does not fit the buffer.
bool screenshot_timestamped_path(const char* folder, const std::tm& when, char* out, size_t out_size);

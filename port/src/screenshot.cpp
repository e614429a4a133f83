/*
 * Stubs for a build without screenshots: every call reports failure.
 */
#include "port/src/screenshot.h"

// Answers 0, meaning no file was written.
int screenshot_save_png(const char*) { return 0; }

uint8_t* screenshot_capture_scaled(int32_t* width, int32_t* height, int32_t) {
    *width = 0;
    *height = 0;
    return nullptr;
}

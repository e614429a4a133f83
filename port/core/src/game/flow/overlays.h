#pragma once
// What the game draws over a frozen or changing scene: the disc-error messages,
// the pause message, and the loading text or mark of a scene change.
// Main thread only.
#include <cstdint>

// The message of a disc drive state through the disc-error table; -1 for none.
int32_t dvd_error_message_for_state(int32_t state);
int32_t dvd_error_message_id();
// The last screen capture (copy target 0) over the whole screen, as it was
// captured; nothing when no capture target exists.
void frozen_picture_draw();
// The half-dark shade over the whole screen under the pause and disc-error windows.
void screen_shade_draw();
void dvd_error_draw(int32_t message);
void pause_message_draw();
void fade_text_draw();

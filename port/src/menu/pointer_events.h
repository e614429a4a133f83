#pragma once
// Mouse events pushed into the window's queue as the mouse makes them, for the menu
// script and the versus screens' test presses. Main thread only.

namespace menu {

// The pointer moved to a point of the window, in its pixels.
void pointer_motion_push(float x, float y);
// The left button going down or up at a point of the window.
void pointer_button_push(float x, float y, bool down);
// The wheel turned this many notches at a point of the window: up the page for a
// positive number, down it for a negative one, as SDL counts them.
void pointer_wheel_push(float x, float y, float notches);

}  // namespace menu

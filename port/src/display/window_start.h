#pragma once
// Window placement for unattended test runs: minimized without the focus
// (--minimized, PORT_WINDOW_MINIMIZED=1) or beyond the desktop's right edge
// (--offscreen, PORT_WINDOW_MINIMIZED=offscreen). Main thread only.
struct SDL_Window;

// 1 minimized, 2 beyond the desktop.
void window_start_mode_set(int mode);
// The stored mode, else the one PORT_WINDOW_MINIMIZED asks for, else 0.
int window_start_mode();
// The window's X for the start configuration: x itself for a normal start, when
// fullscreen or when x or y is negative; otherwise the answer lies beyond the
// desktop's right edge.
int window_start_x(int x, int y, int fullscreen);
// After the window exists: reports the test-run placement. Both modes leave the
// window beyond the desktop: an iconified window would pause the run here.
void window_apply_start_mode(SDL_Window* window);
// Whether (x, y) lies on one of the current displays; true when no display is known.
bool window_position_on_a_display(int x, int y);
// Forgets the mode, for tests.
void window_start_reset();

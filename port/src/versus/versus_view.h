#pragma once
// The versus view: what the online guest sees of a battle that both machines run
// with the host's side near. It turns the drawn arena half a turn about its
// vertical axis, swaps left and right of the local pad where the controls act on
// the field, and can put the guest's plates at the bottom. Only the matrices
// handed to GX, the view the models are culled, sorted and shadowed by, the
// battle's screen markers and the local pad change; the game computes with its
// own camera. Main thread only (the matrix hooks run inside the game's drawing
// calls).
#include <cstdint>

struct PadStatus;

using VsMtx = float[3][4];

// The half turn about the world's up axis (V's second column) through the world's
// origin, for a viewing matrix V. Its own inverse.
void vsview_half_turn(const VsMtx v, VsMtx out);
// out = a x b for rigid 3 x 4 matrices.
void vsview_concat(const VsMtx a, const VsMtx b, VsMtx out);

// The view's settings: my side at the bottom, the guest's turned arena, the free camera.
void versus_view_register_settings();

// The per-tick step, run first in the versus driver's step, with or without a session.
void vsview_frame();
// With PORT_VS_VIEW_SHOTS: a screenshot named after what it shows, numbered with the view's own.
void vsview_test_screenshot(const char* name);
// A position matrix load: 1 when out is to be loaded instead of m.
int vsview_pos_mtx_hook(const VsMtx m, VsMtx out, int slot);
// A normal matrix load: 1 when out is to be loaded instead of m.
int vsview_nrm_mtx_hook(const VsMtx m, VsMtx out, int slot);
// A light's position in view space, by the drawn view's turn W: 1 when changed.
int vsview_transform_point(float* x, float* y, float* z);
// A light's direction in view space, by W's rotation: 1 when changed.
int vsview_transform_dir(float* x, float* y, float* z);
// W x m in a buffer of this module while the drawn view differs from the game's, else m.
float (*vsview_drawn_matrix(float (*m)[4]))[4];
// The view the game's models are culled, sorted and picked for shadows by: W x m, in a buffer of its own, when m
// is the battle's main camera's viewing matrix and the drawn view differs, else m.
const float (*vsview_model_view(const float (*m)[4]))[4];
// The inverse of the drawn view, for texture matrices built from the camera (the
// SDK layer asks it through its post-transform hook): 1 with it in `out` while the
// battle's main camera is drawn turned or moved, else 0 with `out` left as it was.
int versus_free_camera_inv_view(float out[3][4]);
// The local pad's read: left and right exchanged while the swap is on.
void vsview_pad_filter(PadStatus* pad);
// The screen-space matrix of the game's 2D prims, diag(1, -1, -1): never turned.
int vsview_is_screen_space(const VsMtx m);
// Phases in which left and right act on the field (the camera grid and the target choice).
int vsview_swap_phase(int phase);
// Exchanges the D-pad's left and right and negates the stick's x; 1 when the read counts as swapped.
int vsview_swap_pad(PadStatus* pad);
int vsview_turned();
int vsview_bottom_side();
// The drawn view differs from the game's this tick.
int vsview_active();

#pragma once
// The menu's drawing over the game outside its window: the queued toasts and
// notices, the fast-forward indicator, the shader preparation box and the card
// jump overlay. Main thread only, inside the menu frame.

struct CardJumpsOverlay;
struct ShaderMessageOutput;

// Stacks the toasts from the bottom-right corner, above a shader box whose top is
// shader_top (0: none shown).
void menu_draw_toasts(float shader_top);
void menu_draw_ff_indicator();
// The shader preparation box; answers its top, 0 when it is not shown.
float menu_draw_shader_progress();
// The box for one state of the shader message; answers its top, 0 when not drawn.
float menu_draw_shader_box(const ShaderMessageOutput& state);
void menu_draw_card_jump_overlay();
// The card-jump boxes for a window of window_w x window_h pixels (nothing without a size).
void menu_draw_card_jump_boxes(const CardJumpsOverlay& o, float window_w, float window_h);

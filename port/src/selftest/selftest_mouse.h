#pragma once
// The mouse group's sub-steps that live in files of their own. Main thread only.
#include "platform/input/pad.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/input/mouse_play.h"
#include "port/src/selftest/selftest_report.h"

// The group's shared operations: a setting set as the program would (a refusal is
// printed); one tick of the mouse layer at `frame` in a screen's context, read back
// as port 0's pad; and one tick of the whole mouse frame (hit tests included).
void selftest_mouse_set(const char* key, const char* text);
PadStatus selftest_mouse_pad_with(int32_t frame, const MousePadContext& ctx);
PadStatus selftest_mouse_frame_read(int32_t frame);

// A pointer record at a pixel of a 640 x 480 picture, a move each call; click adds a
// new press and holds the button.
MousePointer selftest_mouse_pointer_at(float x, float y, bool click = false);
MouseHitResult selftest_mouse_hit_with(const MousePointer& p);
MouseHitResult selftest_mouse_hit(float x, float y, bool click = false);
// A click `inset` pixels inside the top left corner of an element of the army screen.
MouseHitResult selftest_mouse_click_card(MouseCardMenuKind kind, int32_t index, float inset);

// The hit tests of the game's screens and the click latch.
void selftest_mouse_hits(SelftestReporter& r);
// The map's unit list, the pause screen, fading plates, the build window and the
// army screen's header icons, arrows and 3-D preview.
void selftest_mouse_hits_lists(SelftestReporter& r);
// The side buttons and their settings, a right click's override, and the battle
// camera driven by the wheel and by middle drags.
void selftest_mouse_side_battle(SelftestReporter& r);
// The mouse items of input scripts.
void selftest_mouse_script(SelftestReporter& r);
// The mouse settings in the settings file; the file in force is never written.
void selftest_mouse_settings_file(SelftestReporter& r);

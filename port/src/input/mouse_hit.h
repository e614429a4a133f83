#pragma once
// Hit testing of the game's screens: which item of the current screen lies under
// the pointer, selecting it on hover, and which pad buttons a click on it stands
// for. The game's drawing registers its button prompt rows and battle markers
// while a frame is drawn; the fixed layouts are known here. Screen units are
// 640 x 480 with y downward. Main thread only.
#include <cstdint>

#include "port/src/input/mouse_play.h"

struct MouseHitRow {
    float x, y, width, height;
    int32_t button;
    int32_t solid;
    int32_t opacity;
};

struct MouseHitMarker {
    int32_t side, slot;
    float x, y;
};

struct MouseHitResult {
    int32_t known;         // the screen has a layout known here
    int32_t no_item;       // the pointer is on no item of it: a left click presses nothing
    int32_t buttons;       // what a left click presses instead of mouse.left
    int32_t has_buttons;
    int32_t busy;          // the screen moves: new presses wait
    int32_t right_buttons; // what a right click presses instead of mouse.right (0 none)
};

// The army screen's elements, by kind, for mouse_card_menu_rect.
enum MouseCardMenuKind : int32_t {
    kCardMenuMarshalTile = 0,
    kCardMenuSlotTile,
    kCardMenuAbilityRow,
    kCardMenuSkillSlot,
    kCardMenuSkillListRow,
    kCardMenuGridCell,
    kCardMenuHeaderL,
    kCardMenuHeaderR,
    kCardMenuSortKey,
    kCardMenuArrowLeft,
    kCardMenuArrowRight,
};

inline constexpr int32_t kMouseHitRows = 32;
inline constexpr int32_t kMouseHitMarkers = 8;

// How far a window anchored to the left (1) or right (2) edge moves on a picture whose
// 4:3 share of the width is `share`; 0 for the middle (0) or a share of 0.01 or less.
float mouse_layout_anchor_shift(int32_t anchor, float share);
// The rectangle of element `index` of a kind of the army screen, in picture pixels;
// 0 for an unknown kind.
int mouse_card_menu_rect(int32_t kind, int32_t index, float* x, float* y, float* width, float* height);

// The pad mask of a prompt row's button code; 0 for none.
int32_t mouse_hit_button_mask(int32_t code);

void mouse_hit_add_row(int32_t list, int32_t column, int32_t row, int32_t x, int32_t y, int32_t width,
                       int32_t button, int32_t solid, int32_t opacity);
// x and y from the screen's centre.
void mouse_hit_add_battle_unit(int32_t side, int32_t slot, int32_t x, int32_t y);
void mouse_hit_begin_frame(uint32_t frame);
void mouse_hit_test(const MousePointer* pointer, MouseHitResult* out);
// The map's free cursor, where a click is A at the pointer (mode 999 not counted).
int mouse_map_cursor_active();
// The title's menus select the item under a moving pointer (before the scene update).
void mouse_title_hover(uint32_t frame);
// The same for a given pointer.
void mouse_title_hover_at(const MousePointer* pointer, uint32_t frame);
// The frame of the tick being tested, for the traces.
uint32_t mouse_hit_frame();
// The click decision's count of presses held back while the map pointer is placed starts again.
void mouse_frame_reset_map_hold();
// Read-outs of what the hit tests see, for the --autoplay state line. Anchors are the
// HUD's: 0 centre, 1 left, 2 right.
// Formation slot 0, ability row 0, the left and the right arrow of the army screen.
void mouse_hit_team_anchors(int32_t out[4]);
// The map's menu, list and unit info windows, the build window's upper and lower
// arrows and the first garrison tile.
void mouse_hit_map_anchors(int32_t out[6]);
// Row n of the map's shown button panel: code, x, y, width, anchor, opacity; 0 when
// n > 5, the panel is hidden or the row is empty.
int mouse_hit_panel_row(int32_t n, int32_t out[6]);
// The unit list's row pitch, the current tab's unit count, and the anchors of the tab
// strip, the first row and the monster window.
void mouse_hit_list_info(int32_t out[5]);
// Row n of the prompt rows registered in the frame being drawn: code, x, y, width,
// opacity, anchor; 0 past the last.
int mouse_hit_row_info(int32_t n, int32_t out[6]);
// Marker n registered in the frame being drawn: side, slot, x, y and anchor 4 (the
// markers follow the 3-D view); 0 past the last.
int mouse_hit_marker_info(int32_t n, int32_t out[5]);
// Forgets the registered items and the hover memory (tests).
void mouse_hit_reset();

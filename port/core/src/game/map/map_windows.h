#pragma once
// The map's HUD windows: the mini-map panel, the unit list, the unit window, the
// base window, the status window and the message window. The input handler opens
// and closes them by flag bits; their motions run in the HUD pass and each motion
// holds the input guard (MapState.hud_counter) from its start to its arrival.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"

// Shared window bits.
constexpr uint32_t kWinShown = 1u << 0;
constexpr uint32_t kBoxMoving = 1u << 1;  // cursor flags: a cursor-box move runs

// Minimap.flags
constexpr uint32_t kMiniSlideIn = 1u << 10, kMiniSlideOut = 1u << 11;
constexpr uint32_t kMiniGrow = 1u << 12, kMiniShrink = 1u << 13;
constexpr uint32_t kMiniFadeIn = 1u << 14, kMiniFadeOut = 1u << 15;

// UnitList.flags
constexpr uint32_t kListSpread = 1u << 12, kListClose = 1u << 13;
constexpr uint32_t kListFadeIn = 1u << 14, kListFadeOut = 1u << 15;
constexpr uint32_t kListCardOn = 1u << 20, kListCardOff = 1u << 21;

// UnitInfo.flags
constexpr uint32_t kInfoOpening = 1u << 14, kInfoClosing = 1u << 15, kInfoCursorSetup = 1u << 19;

// BaseWindow.flags
constexpr uint32_t kBaseOpening = 1u << 10, kBaseClosing = 1u << 11, kBaseCursorSetup = 1u << 19;
constexpr uint32_t kBaseLayout = 1u << 20, kBaseWidthMotion = 1u << 21, kBaseHeightMotion = 1u << 22;
constexpr uint32_t kBaseSortieSeen = 1u << 25, kBasePay = 1u << 26, kBaseDeliver = 1u << 27;

// StatusWindow.flags
constexpr uint32_t kStatusLeaveLeft = 1u << 9, kStatusEnter = 1u << 10, kStatusLeaveDown = 1u << 11;
constexpr uint32_t kStatusExpand = 1u << 12, kStatusShrink = 1u << 13;

// MapUnit.flags: chosen in the unit list.
constexpr uint32_t kUnitSelected = 1u << 9;

// The unit list's corner: its rows stand at its x and its side tabs at its y; its
// header window and the card that flies from the header onto the selection stack
// are placed from it.
constexpr float kUnitListX = 302.0f, kUnitListY = 72.0f;

constexpr int32_t kListSides = 3;
constexpr uint8_t kSideBases = 2;
constexpr int32_t kSelectionMax = 8;

struct Minimap {
    uint32_t flags;
    int32_t x, y;
    float fx;
    float w, h;
    uint8_t alpha;
    uint8_t pulse;
    bool large_dots;
    // The unit list row's mark on the large map; kept, so its texture scrolls on.
    HudStrip mark;
    Vec mark_points[kHudBoxPoints];
};

struct UnitList {
    uint32_t flags;
    uint8_t alpha, blink;
    int32_t spacing;
    float card_x, card_y, card_w, card_h;
    uint8_t sel_side, sel_unit;
    int32_t list_last;
    uint8_t sel_count;
    uint8_t sel_list[kSelectionMax];
    // The cursor outlines around the side's tab and the row; kept, so their
    // textures scroll on from frame to frame.
    HudStrip tab_outline, row_outline;
    Vec tab_points[kHudBoxPoints], row_points[kHudBoxPoints];
};

struct UnitInfo {
    uint32_t flags;
    uint8_t page, monster, row, target;
    uint32_t used;
    int32_t timer;
    uint8_t alpha, blink, desc_alpha;
    int32_t x, y;
    uint32_t cursor_flags;
    uint8_t cursor_alpha;
    HudBox cursor;
};

struct BaseWindow {
    uint32_t flags;
    uint32_t reserved;
    uint32_t picks;
    int32_t gold_left;
    uint8_t base, kind, slot, sub, mmon;
    uint8_t alpha, cmd_alpha, head_alpha, gold_alpha, stock_alpha, blink;
    int32_t x, y, w, h;
    float fx, fy, fw, fh;
    int32_t cmd_x, cmd_y, cmd_w, cmd_h;
    float cmd_fx, cmd_fy, cmd_fw, cmd_fh;
    uint32_t cursor_flags;
    uint8_t cursor_alpha;
    HudBox cursor;
    HudSprite pic_head;  // the facility picture of the command window
};

struct StatusWindow {
    uint32_t flags;
    uint32_t reserved;
    uint8_t page, tile;
    int32_t x, y, w, h;
    float fx, fy, fw, fh;
    uint8_t portrait_alpha, swatch_alpha;
    // The chosen monster tile's outline: kept from tick to tick so its texture scrolls.
    HudStrip outline;
    Vec outline_points[kHudBoxPoints];
};

// The map's three-line message window: shown (bit 0) with one message.
struct MapMessageWindow {
    uint32_t flags;
    HudMessageWindow text;
};

Minimap& map_minimap();
UnitList& map_unit_list();
UnitInfo& map_unit_info();
BaseWindow& map_base_window();
StatusWindow& map_status_window();
MapMessageWindow& map_message_window();

// The input guard: a window motion starts (+1) or arrives (-1). The reason names
// the motion on the map trace channel.
void map_guard_start(const char* motion);
void map_guard_end(const char* motion);
// A cursor-box move: start rectangle := target rectangle, the move bit, +1 guard.
void map_box_move_start(uint32_t& cursor_flags, HudBox& box, const char* motion);
// One step of a running move toward `target` (x, y, w, h); the arrival clears the
// move bit and releases the guard.
void map_box_move_step(uint32_t& cursor_flags, HudBox& box, const int32_t target[4], const char* motion);

// Moves a box's current rectangle toward its target by a fifth of the distance
// from its start rectangle per call: non-zero while moving.
int hud_rect_anim_step(HudBox* box);
// A closed five-point rectangle for a line strip.
void hud_rect_outline_set(Vec* points, float x0, float x1, float y0, float y1);

// One tagged line on the map trace channel for a window that opens or closes.
void map_window_trace(const char* window, const char* event, int32_t index);

// A five-point outline strip over `points` (a scrolling line texture), its colour
// and points set when drawn.
void map_outline_init(HudStrip& strip, Vec* points);
// Draws a kept outline around the rectangle x0..x1, y0..y1 (HUD coordinates
// centred on the screen); its scroll goes on from the last frame.
void map_outline_strip_draw(HudStrip& strip, Vec* points, float x0, float x1, float y0, float y1, const uint8_t* colour);

// The mini-map panel back at its starting place (its size and flags kept).
void map_minimap_home();

// The mini-map closed, small and in place.
void map_minimap_init();

// The windows as map_enter and map_reset_windows leave them: all closed.
void map_windows_init();

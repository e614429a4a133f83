/*
 * Owns the one instance of each map window, puts them into their closed starting state, and
 * supplies the motion and drawing helpers for cursor boxes and outlines. A box move starts with
 * map_box_move_start, which takes one count of MapState.hud_counter, and then needs
 * map_box_move_step until the box arrives and the count is given back. A HudBox keeps its rect and
 * target in pixels from the top left, but its pos from the screen centre.
 */
#include "port/core/src/game/map/map_windows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_state.h"

namespace {

constexpr int32_t kBoxSteps = 5;
constexpr int32_t kInfoBoxX = 118, kInfoBoxY = 350, kInfoBoxSize = 76;
constexpr int32_t kInfoPanelX = 16, kInfoPanelY = 16;
// The panel's corner: its stage picture sits 5 in, at (-299, -219) from the screen centre,
// and a slide-in ends at y = -219 + 235.
constexpr float kMiniX = 16.0f, kMiniY = 16.0f, kMiniSmall = 90.0f, kMiniInPlace = -219.0f;
constexpr float kCardX = 62.0f, kCardW = 128.0f, kCardH = 96.0f;

Minimap g_minimap;
UnitList g_list;
UnitInfo g_info;
BaseWindow g_base;
StatusWindow g_status;
MapMessageWindow g_message;

// Five fifths of a distance do not add up to it in floats (four fifths of 87 leave a
// hair more than a fifth): what is left within this much of one step is the last step.
constexpr float kBoxStepSlack = 0.01f;

// Moves `value` toward `target` by `step`, stopping there: true while moving.
bool approach(float& value, float target, float step) {
    if (std::fabs(target - value) <= std::fabs(step) + kBoxStepSlack) {
        // The call that lands still reports movement; the next one, finding value at the target,
        // returns false. From 0 to 100 in steps of 20, calls one to five return true and call six
        // returns false.
        const bool moving = value != target;
        value = target;
        return moving;
    }
    // The direction comes from where the target lies, not from the sign of step, so a value that
    // starts on the far side of the target still closes in on it.
    value += target > value ? std::fabs(step) : -std::fabs(step);
    return true;
}

}  // namespace

Minimap& map_minimap() { return g_minimap; }
UnitList& map_unit_list() { return g_list; }
UnitInfo& map_unit_info() { return g_info; }
BaseWindow& map_base_window() { return g_base; }
StatusWindow& map_status_window() { return g_status; }
MapMessageWindow& map_message_window() { return g_message; }

void map_guard_start(const char* motion) {
    MapState& m = map_get_state();
    ++m.hud_counter;
    if (trace_level(kTraceMap) >= 2) std::fprintf(stderr, "[map] guard %d: %s starts\n", m.hud_counter, motion);
}

void map_guard_end(const char* motion) {
    MapState& m = map_get_state();
    if (m.hud_counter <= 0) {
        // An arrival without its start would let the guard go negative and lock the pad for good.
        if (trace_level(kTraceMap) >= 1)
            std::fprintf(stderr, "[map] guard: %s arrived without holding the guard\n", motion);
        m.hud_counter = 0;
        return;
    }
    --m.hud_counter;
    if (trace_level(kTraceMap) >= 2) std::fprintf(stderr, "[map] guard %d: %s arrives\n", m.hud_counter, motion);
}

void map_window_trace(const char* window, const char* event, int32_t index) {
    if (trace_level(kTraceMap) < 1) return;
    if (index >= 0) std::fprintf(stderr, "[map] %s %s: %d\n", window, event, index);
    else std::fprintf(stderr, "[map] %s %s\n", window, event);
}

void map_box_move_start(uint32_t& cursor_flags, HudBox& box, const char* motion) {
    if (cursor_flags & kBoxMoving) return;  // one move at a time holds one count
    cursor_flags |= kBoxMoving;
    // The place the box was last sent to becomes the start of the new move; map_box_move_step then
    // writes the new destination into target. Copying after that write would make start and target
    // equal, and the box would jump.
    std::memcpy(box.rect, box.target, sizeof box.rect);
    map_guard_start(motion);
}

int hud_rect_anim_step(HudBox* box) {
    // Only x and y shift to the centred origin; width and height are the same in both systems.
    const float target[4] = {float(box->target[0]) - kHudHalfWidth, float(box->target[1]) - kHudHalfHeight,
                             float(box->target[2]), float(box->target[3])};
    const float start[4] = {float(box->rect[0]) - kHudHalfWidth, float(box->rect[1]) - kHudHalfHeight,
                            float(box->rect[2]), float(box->rect[3])};
    float* current[4] = {&box->pos[0], &box->pos[1], &box->size[0], &box->size[1]};
    bool moving = false;
    for (int32_t k = 0; k < 4; ++k) {
        const float step = (target[k] - start[k]) / float(kBoxSteps);
        // A value whose start equals its target is set outright. With a step of 0, approach would
        // never close a larger gap and would keep reporting movement, so the guard would never be
        // released.
        if (step == 0.0f) *current[k] = target[k];
        else moving |= approach(*current[k], target[k], step);
    }
    return moving ? 1 : 0;
}

void map_box_move_step(uint32_t& cursor_flags, HudBox& box, const int32_t target[4], const char* motion) {
    if ((cursor_flags & kBoxMoving) == 0) return;
    std::memcpy(box.target, target, sizeof box.target);
    if (hud_rect_anim_step(&box)) return;
    // With start and target equal again the box rests: a further hud_rect_anim_step gets zero
    // steps and leaves it in place.
    std::memcpy(box.rect, box.target, sizeof box.rect);
    cursor_flags &= ~kBoxMoving;
    map_guard_end(motion);
}

void hud_rect_outline_set(Vec* points, float x0, float x1, float y0, float y1) {
    const float xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    for (int32_t k = 0; k < 5; ++k) points[k] = Vec{xs[k], ys[k], 0.0f};
}

// The strip keeps the pointer to points, so the array must live as long as the strip. Everything
// set earlier in the strip is lost, so a caller's own colour or scroll speed has to follow this
// call.
void map_outline_init(HudStrip& strip, Vec* points) {
    strip = HudStrip{};
    strip.flags = kHudScrolling;
    strip.count = kHudBoxPoints;
    strip.line_width = 48;
    strip.blend = 1;
    strip.tile = 8.0f;
    strip.uv[3] = 1.0f;
    hud_rect_outline_set(points, 0, 0, 0, 0);
    strip.points = points;
}

void map_outline_strip_draw(HudStrip& strip, Vec* points, float x0, float x1, float y0, float y1, const uint8_t* colour) {
    strip.texture = draw_asset_image(kAssetSystem, 1, 4);
    std::memmove(strip.color, colour, 4);
    hud_rect_outline_set(points, x0, x1, y0, y1);
    strip.points = points;
    hud_draw_strip_2d(&strip);
}

void map_minimap_home() {
    g_minimap.x = int32_t(kMiniX);
    g_minimap.y = int32_t(kMiniY);
    g_minimap.fx = kMiniInPlace;
}

void map_minimap_init() {
    g_minimap = Minimap{};
    map_minimap_home();
    g_minimap.w = g_minimap.h = kMiniSmall;
    g_minimap.alpha = 128;
    g_minimap.pulse = 128;
    map_outline_init(g_minimap.mark, g_minimap.mark_points);
    static constexpr uint8_t kMarkColour[4] = {128, 96, 16, 128};
    std::memcpy(g_minimap.mark.color, kMarkColour, 4);
}

// Wipes running motions along with their flags but does not touch hud_counter, so counts they hold
// are not given back here.
void map_windows_init() {
    map_minimap_init();

    g_list = UnitList{};
    g_list.blink = 128;
    g_list.card_x = kCardX;
    g_list.card_y = kUnitListY + 64.0f - kHudHalfHeight;
    g_list.card_w = kCardW;
    g_list.card_h = kCardH;
    map_outline_init(g_list.tab_outline, g_list.tab_points);
    map_outline_init(g_list.row_outline, g_list.row_points);

    g_info = UnitInfo{};
    g_info.monster = 1;
    g_info.blink = 128;
    g_info.x = kInfoPanelX;
    g_info.y = kInfoPanelY;
    hud_box_init(&g_info.cursor, kInfoBoxX, kInfoBoxY, kInfoBoxSize, kInfoBoxSize);

    g_base = BaseWindow{};
    g_base.mmon = 1;
    g_base.blink = 128;
    // The right edge is at -280 + 280 = 0, so the window waits just off the left side; the
    // whole-number and float rectangles start out equal.
    g_base.x = -280, g_base.y = 16, g_base.w = 280, g_base.h = 448;
    g_base.fx = -280.0f, g_base.fy = 16.0f, g_base.fw = 280.0f, g_base.fh = 448.0f;
    g_base.cmd_x = -280, g_base.cmd_y = 88, g_base.cmd_w = 136, g_base.cmd_h = 156;
    g_base.cmd_fx = -280.0f, g_base.cmd_fy = 88.0f, g_base.cmd_fw = 136.0f, g_base.cmd_fh = 156.0f;
    // The cursor sits 8 in from the command window's corner, at (-272, 96); its width of 120
    // leaves the same 8 on the right of the window's 136.
    hud_box_init(&g_base.cursor, g_base.cmd_x + 8, g_base.cmd_y + 8, 120, 24);

    g_message = MapMessageWindow{};

    g_status = StatusWindow{};
    g_status.tile = 1;
    g_status.x = 16, g_status.y = 480, g_status.w = 280, g_status.h = 162;
    g_status.fx = 16.0f, g_status.fy = 480.0f, g_status.fw = 280.0f, g_status.fh = 162.0f;
    HudStrip& o = g_status.outline;
    map_outline_init(o, g_status.outline_points);
    o.scroll = 0.1f;
    o.color[0] = 16, o.color[1] = 128, o.color[2] = 16, o.color[3] = 128;
}

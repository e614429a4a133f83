#pragma once
// HUD anchoring: with widescreen correction the 2-D HUD is split into groups of
// prims that belong together, and each group is pinned to the left edge, the
// centre or the right edge; screen-covering prims stretch and markers over 3-D
// objects follow the view. Groups and items of the previous HUD pass keep anchors
// from flickering. Main thread only.
#include <cstdint>

struct HudItem {
    float x0, y0, x1, y1;
    uint32_t kind;
    uint32_t flags;
    uint32_t vertex_count;
    uint32_t layers;
    uint32_t textured;
    uint32_t tex_width, tex_height, tex_format;
    uint32_t tex_source;  // 0 none, 1 a texture, 2 an EFB copy target
    uint32_t matrix_slot;
    uint64_t caller;
    uint32_t over_3d;
    uint32_t cursor;
    uint32_t placed;         // drawn in a place scope: the analysis gives it placed_anchor
    int32_t placed_anchor;
};

struct HudStats {
    uint32_t anchored_passes;
    uint32_t groups;
    uint32_t anchor_changes;
    uint32_t prims_held;
};

constexpr int32_t kHudGroupsMax = 256;
constexpr int32_t kHudItemsMax = 2048;

void display_hud_pass(int32_t pass);  // 0 none, 1 scene 3D, 2 HUD camera, 3 HUD
void display_set_hud_scene(int32_t scene);
int hud_analysis_active();
void hud_item_describe(const void* prim, HudItem* out, uint64_t caller);
void hud_place_batch(const HudItem* items, int32_t count, int32_t* anchors);
void hud_item_anchor_now(const HudItem* item);
void hud_set_anchor(int32_t anchor);
void hud_restore_anchor();
void hud_anchor_scope_begin(int32_t anchor);
void hud_anchor_scope_end();
// What is drawn between enter and leave stays in the HUD batch but takes the given
// anchor: windows that belong together without touching keep their places. Unlike
// an anchored scope it does not flush the batch, so the windows drawn before and
// after it are still grouped together. Where the HUD is not anchored by edges its
// prims are centred with the rest.
void hud_place_scope_enter(int32_t anchor);
void hud_place_scope_leave();
void hud_cursor_scope_enter();
void hud_cursor_scope_leave();
int hud_cursor_scope_active();
void hud_mark_last_over_3d(float x0, float y0, float x1, float y1);
// What is drawn between enter and leave lies over a 3-D object (a number over a
// monster, drawn where its model is on the screen): it follows the 3-D view.
void hud_over_3d_scope_enter();
void hud_over_3d_scope_leave();
int32_t display_hud_anchor_at(float x0, float y0, float x1, float y1);
void display_get_hud_stats(HudStats* out);
// Logs the HUD prims of game frames first..last, in place of PORT_TRACE_HUD's range.
void display_set_hud_trace(int32_t first, int32_t last);
void hud_trace_note(const char* text);
// The position rule for a group's x range and its previous anchor (-1 none).
int32_t hud_anchor_rule(float x0, float x1, int32_t previous);
// Forgets the remembered groups, items and counters (tests).
void hud_anchor_reset();

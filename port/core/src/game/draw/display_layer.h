#pragma once
// The display layer between the game's viewport, scissor and projection calls and
// GX: widescreen correction of the 3-D view and the HUD, viewport snapping to
// whole framebuffer pixels, and offscreen passes. Main thread only.
#include <cstdint>

enum HudAnchor : int32_t { kAnchorCentre = 0, kAnchorLeft = 1, kAnchorRight = 2, kAnchorStretch = 3, kAnchorTrack = 4 };
constexpr int32_t kHudProjectionRing = 16;
constexpr int32_t kSubViewportsMax = 8;

struct DisplayState {
    int32_t frame = 0;
    int wide = 0;
    int edges = 0;
    int correction = 0;
    float share = 1.0f;
    uint32_t fb_width = 0, fb_height = 0;
    float projection[4][4] = {};
    uint32_t projection_type = 0;
    int projection_set = 0;
    float viewport[6] = {};
    int viewport_set = 0;
    int full = 0;
    uint32_t scissor[4] = {0, 0, 640, 480};
    int scissor_set = 0;
    int fb_scissor_sent = 0;
    uint32_t fb_scissor[4] = {};  // the framebuffer scissor sent last
    int32_t anchor = kAnchorTrack;
    int anchor_flag = 0;
    int32_t pass = 0;
    int32_t scene = -1;
    int snap = 1;
    int offscreen = 0;
    uint32_t offscreen_width = 0, offscreen_height = 0;
    int offscreen_reported = 0;
    int defer = -1;
    float sub_viewports[kSubViewportsMax][4] = {};
    int32_t sub_viewport_count = 0;
    float hud_projections[kHudProjectionRing][6] = {};
    int32_t hud_projection_next = 0;
    int32_t hud_projection_count = 0;
};

DisplayState& display_state();
// Back to the state at start (tests).
void display_layer_reset();

void display_set_widescreen(int32_t frame, int wide, int edges);
// The same with a given framebuffer size.
void display_apply_widescreen(int32_t frame, int wide, int edges, uint32_t fb_width, uint32_t fb_height);
float display_get_43_share();
void display_set_projection(const float (*matrix)[4], uint32_t type);
void display_get_projection(float out[7]);
void display_set_viewport(float x, float y, float width, float height, float near_z, float far_z);
void display_set_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void display_gx_begin(uint8_t primitive, uint8_t format, uint16_t count);
void display_begin_offscreen(int32_t width, int32_t height);
void display_end_offscreen();
int display_offscreen_open();
void display_end_frame_check();
void display_set_anchor(int32_t anchor, int flag);
// Whether the six orthographic values (x scale, x offset, y scale, y offset, z
// scale, z offset) equal an entry of the HUD projection ring.
int display_is_hud_projection(const float values[6]);
const char* display_anchor_name(int32_t anchor);

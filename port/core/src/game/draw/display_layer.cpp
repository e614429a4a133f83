// The display layer: keeps what the game asked of the viewport, scissor and
// projection, and corrects what it sends when the window is wider than 4:3.
// Main thread only.
#include "port/core/src/game/draw/display_layer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/sbl/gx_trace.h"
#include "platform/base/env_switches.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "platform/base/trace_channels.h"

namespace {

// Slightly above 4:3, so a window whose size was rounded to whole pixels does not switch the
// correction on.
constexpr float kWideThreshold = 1.3433334f;
constexpr float kFourThirds = 1.3333334f;
// A viewport counts as full when it is at least this wide and starts no further right than
// kFullMaxX; only full viewports get a corrected projection.
constexpr float kFullWidth = 600.0f;
constexpr float kFullMaxX = 20.0f;
constexpr float kSnapEpsilon = 0.001f;
constexpr uint32_t kOrthographic = 1;

DisplayState g_display;

// The corrected projection: the game's own matrix scaled for the HUD anchor.
void apply_projection() {
    DisplayState& d = g_display;
    if (!d.projection_set) return;
    Mtx44 m;
    std::memcpy(m, d.projection, sizeof m);
    // Works on a copy, so the game's matrix in the state stays as it was given and can be
    // corrected again when the anchor, viewport or window changes.
    if (d.correction && d.full) {
        if (d.projection_type != kOrthographic) {
            // Scaling x by the 4:3 share keeps shapes from being stretched by the wider window and
            // lets more of the scene in at the sides.
            const float c = d.anchor == kAnchorStretch ? 1.0f : d.share;
            m[0][0] *= c;
            m[0][2] *= c;
        } else {
            float c = d.share, offset = 0.0f;
            // With a share of 0.75, x from -1 to 1 becomes -0.75 to 0.75. The left anchor then
            // shifts by -0.25 to reach -1 to 0.5, the right anchor by 0.25 to reach -0.5 to 1.
            // Other anchors stay centred, and stretch fills the width.
            if (d.anchor == kAnchorLeft) offset = -(1.0f - d.share);
            else if (d.anchor == kAnchorRight) offset = 1.0f - d.share;
            else if (d.anchor == kAnchorStretch) c = 1.0f;
            m[0][0] = c * m[0][0];
            m[0][3] = c * m[0][3] + offset;
        }
    }
    // Orthographic projections of pass 3 are remembered in the form they are sent, after
    // correction, so that display_is_hud_projection can recognise them later.
    if (d.projection_type == kOrthographic && d.pass == 3) {
        const float values[6] = {m[0][0], m[0][3], m[1][1], m[1][3], m[2][2], m[2][3]};
        if (!display_is_hud_projection(values)) {
            std::memcpy(d.hud_projections[d.hud_projection_next], values, sizeof values);
            // When the ring is full the oldest entry is overwritten, while the count stays at the
            // ring size.
            d.hud_projection_next = (d.hud_projection_next + 1) % kHudProjectionRing;
            if (d.hud_projection_count < kHudProjectionRing) ++d.hud_projection_count;
        }
    }
    GXSetProjection(m, d.projection_type);
}

// Sends the game's rectangle as it is, then the same rectangle in target pixels with the
// correction applied. It depends on the projection type, anchor and full flag, so it has to run
// again when any of them changes.
void apply_scissor() {
    DisplayState& d = g_display;
    const uint32_t x = d.scissor[0], y = d.scissor[1], w = d.scissor[2], h = d.scissor[3];
    sbl_gx_trace("GXSetScissor %u %u %u %u", x, y, w, h);
    GXSetScissor(x, y, w, h);
    // Once a target scissor has been sent, later calls keep replacing it even with the correction
    // off.
    if (!d.correction && !d.fb_scissor_sent) return;
    uint32_t limit_w = d.fb_width, limit_h = d.fb_height;
    float sx = static_cast<float>(d.fb_width) / kFrameWidth, sy = static_cast<float>(d.fb_height) / kFrameHeight;
    // An offscreen target is addressed in its own pixels, so nothing is scaled and its own size is
    // the limit.
    if (d.offscreen) {
        sx = sy = 1.0f;
        limit_w = d.offscreen_width;
        limit_h = d.offscreen_height;
    }
    // Left and top round down, right and bottom round up, so a partly covered pixel stays inside.
    auto x0 = static_cast<int64_t>(std::floor(static_cast<float>(x) * sx));
    auto x1 = static_cast<int64_t>(std::ceil(static_cast<float>(x + w) * sx));
    auto y0 = static_cast<int64_t>(std::floor(static_cast<float>(y) * sy));
    auto y1 = static_cast<int64_t>(std::ceil(static_cast<float>(y + h) * sy));
    if (d.correction && d.anchor == kAnchorCentre && d.full && d.projection_type == kOrthographic) {
        // Keeps centred HUD drawing inside the 4:3 area: at 1280 pixels and a share of 0.75 the
        // margin is 160, leaving x from 160 to 1120.
        const auto c = static_cast<int64_t>(std::floor((1.0f - d.share) * static_cast<float>(d.fb_width) * 0.5f + 0.5f));
        if (x0 < c) x0 = c;
        if (x1 > static_cast<int64_t>(d.fb_width) - c) x1 = static_cast<int64_t>(d.fb_width) - c;
    }
    if (x1 > static_cast<int64_t>(limit_w)) x1 = limit_w;
    if (y1 > static_cast<int64_t>(limit_h)) y1 = limit_h;
    // A rectangle wholly outside the limits gets size 0 rather than a negative one that would wrap
    // when made unsigned.
    const int64_t sw = x1 > x0 ? x1 - x0 : 0, sh = y1 > y0 ? y1 - y0 : 0;
    const uint32_t sent[4] = {static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(sw),
                              static_cast<uint32_t>(sh)};
    GXSetTargetScissor(sent[0], sent[1], sent[2], sent[3]);
    std::memcpy(d.fb_scissor, sent, sizeof sent);
    d.fb_scissor_sent = 1;
}

}  // namespace

DisplayState& display_state() { return g_display; }
void display_layer_reset() { g_display = DisplayState{}; }

const char* display_anchor_name(int32_t anchor) {
    static const char* const kNames[5] = {"center", "left", "right", "stretch", "track"};
    return (anchor >= 0 && anchor < 5) ? kNames[anchor] : "-";
}

void display_set_widescreen(int32_t frame, int wide, int edges) {
    DisplayState& d = g_display;
    // The switch is looked at on frame 0 only, and only a value beginning with 0 turns snapping
    // off.
    if (frame == 0 && d.snap == 1) {
        const char* value = platform::env_switch(platform::EnvSwitch::ViewportSnap);
        if (value != nullptr && value[0] == '0') d.snap = 0;
    }
    uint32_t width = 0, height = 0;
    platform_get_render_size(&width, &height);
    display_apply_widescreen(frame, wide, edges, width, height);
}

void display_apply_widescreen(int32_t frame, int wide, int edges, uint32_t fb_width, uint32_t fb_height) {
    DisplayState& d = g_display;
    d.frame = frame;
    d.wide = wide;
    d.edges = edges;
    d.fb_width = fb_width;
    d.fb_height = fb_height;
    const int before = d.correction;
    if (wide && d.fb_width != 0 && d.fb_height != 0) {
        d.correction = static_cast<float>(d.fb_width) / static_cast<float>(d.fb_height) > kWideThreshold ? 1 : 0;
        d.share = d.correction ? static_cast<float>(d.fb_height) * kFourThirds / static_cast<float>(d.fb_width) : 1.0f;
    } else {
        d.correction = 0;
        d.share = 1.0f;
    }
    if (d.correction != before && trace_level(kTraceDisplay)) {
        std::printf("[display] widescreen correction %s (framebuffer %ux%u, 4:3 share %.3f)\n",
                    d.correction ? "on" : "off", d.fb_width, d.fb_height, static_cast<double>(d.share));
    }
    d.defer = trace_level(kTraceDeferHud) ? 1 : -1;
}

float display_get_43_share() { return g_display.correction ? g_display.share : 1.0f; }

void display_set_projection(const float (*matrix)[4], uint32_t type) {
    // HUD drawing batched so far belongs to the old projection and must go out before it changes;
    // the other setters flush first for the same reason.
    hud_batch_flush();
    DisplayState& d = g_display;
    std::memcpy(d.projection, matrix, sizeof d.projection);
    d.projection_type = type;
    d.projection_set = 1;
    // Without correction the matrix goes out untouched and is not entered in the ring of HUD
    // projections.
    if (!d.correction) {
        GXSetProjection(matrix, type);
        return;
    }
    apply_projection();
    apply_scissor();
}

// Gives the type followed by six matrix values, as the game set them and not as corrected. Before
// the first set they come from the GX state. The offsets are in column 3 for an orthographic
// matrix and in column 2 for a perspective one.
void display_get_projection(float out[7]) {
    const DisplayState& d = g_display;
    if (!d.projection_set) {
        const GXStateBlock& s = platform::gx::state();
        out[0] = static_cast<float>(s.projection_type);
        std::memcpy(out + 1, s.projection, sizeof s.projection);
        return;
    }
    const float(*m)[4] = d.projection;
    if (d.projection_type == kOrthographic) {
        const float values[7] = {1.0f, m[0][0], m[0][3], m[1][1], m[1][3], m[2][2], m[2][3]};
        std::memcpy(out, values, sizeof values);
    } else {
        const float values[7] = {0.0f, m[0][0], m[0][2], m[1][1], m[1][2], m[2][2], m[2][3]};
        std::memcpy(out, values, sizeof values);
    }
}

void display_set_viewport(float x, float y, float width, float height, float near_z, float far_z) {
    DisplayState& d = g_display;
    const int full = (width >= kFullWidth && x <= kFullMaxX) ? 1 : 0;
    hud_batch_flush();
    // Kept before snapping, so the state holds the game's own numbers.
    const float kept[6] = {x, y, width, height, near_z, far_z};
    std::memcpy(d.viewport, kept, sizeof kept);
    d.viewport_set = 1;
    if (!full && trace_level(kTraceDisplay)) {
        bool known = false;
        for (int32_t i = 0; i < d.sub_viewport_count; ++i) {
            const float* v = d.sub_viewports[i];
            known = known || (v[0] == x && v[1] == y && v[2] == width && v[3] == height);
        }
        // Each distinct sub-viewport is reported once, until the list is full.
        if (!known && d.sub_viewport_count < kSubViewportsMax) {
            float* v = d.sub_viewports[d.sub_viewport_count++];
            v[0] = x, v[1] = y, v[2] = width, v[3] = height;
            std::printf("[display] sub-viewport %g %g %g %g (frame %d, pass %d, scene %d)\n", static_cast<double>(x),
                        static_cast<double>(y), static_cast<double>(width), static_cast<double>(height), d.frame, d.pass,
                        d.scene);
        }
    }
    if (!full && d.snap && !d.offscreen && d.fb_width != 0 && d.fb_height != 0)
        display_snap_viewport(d.fb_width, d.fb_height, &x, &y, &width, &height);
    GXSetViewport(x, y, width, height, near_z, far_z);
    // The correction applies to full viewports only, so crossing between full and partial means
    // sending the projection and scissor again.
    if (full != d.full) {
        d.full = full;
        if (d.correction) {
            apply_projection();
            apply_scissor();
        }
    }
}

void display_snap_viewport(uint32_t window_width, uint32_t window_height, float* x, float* y, float* width,
                           float* height) {
    const float sx = static_cast<float>(window_width) / kFrameWidth;
    const float sy = static_cast<float>(window_height) / kFrameHeight;
    const float x0 = std::floor(*x * sx + kSnapEpsilon), y0 = std::floor(*y * sy + kSnapEpsilon);
    const float x1 = std::ceil((*x + *width) * sx - kSnapEpsilon);
    const float y1 = std::ceil((*y + *height) * sy - kSnapEpsilon);
    *x = x0 / sx;
    *y = y0 / sy;
    *width = (x1 - x0) / sx;
    *height = (y1 - y0) / sy;
}

void display_set_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    hud_batch_flush();
    DisplayState& d = g_display;
    d.scissor[0] = x, d.scissor[1] = y, d.scissor[2] = width, d.scissor[3] = height;
    d.scissor_set = 1;
    apply_scissor();
}

void display_gx_begin(uint8_t primitive, uint8_t format, uint16_t count) {
    hud_batch_flush();
    sbl_gx_trace("GXBegin type %d fmt %d n %u", primitive, format, static_cast<uint32_t>(count));
    GXBegin(primitive, format, count);
}

void display_begin_offscreen(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    hud_batch_flush();
    DisplayState& d = g_display;
    // Passes do not nest; opening a second one closes the first.
    if (d.offscreen) display_end_offscreen();
    GXBeginOffscreenPass(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    d.offscreen = 1;
    d.offscreen_width = static_cast<uint32_t>(width);
    d.offscreen_height = static_cast<uint32_t>(height);
    if (trace_level(kTraceDisplay)) std::printf("[display] offscreen pass %dx%d (frame %d)\n", width, height, d.frame);
}

void display_end_offscreen() {
    DisplayState& d = g_display;
    if (!d.offscreen) return;
    hud_batch_flush();
    GXEndOffscreenPass();
    d.offscreen = 0;
}

int display_offscreen_open() { return g_display.offscreen; }

// Closes a pass the game left open, so that it does not run into the next frame. The message
// appears once until the layer is reset.
void display_end_frame_check() {
    DisplayState& d = g_display;
    if (!d.offscreen) return;
    const uint32_t w = d.offscreen_width, h = d.offscreen_height;
    display_end_offscreen();
    if (!d.offscreen_reported) {
        d.offscreen_reported = 1;
        std::printf("[display] an offscreen pass (%dx%d) was still open at the end of frame %d: closed\n",
                    static_cast<int>(w), static_cast<int>(h), d.frame);
    }
}

void display_set_anchor(int32_t anchor, int flag) {
    hud_batch_flush();
    DisplayState& d = g_display;
    // An unchanged anchor sends nothing again, though the batch has been flushed by then.
    if (d.anchor == anchor && d.anchor_flag == flag) return;
    d.anchor = anchor;
    d.anchor_flag = flag;
    if (d.correction) {
        apply_projection();
        apply_scissor();
    }
}

// Compares bit for bit, so the values must be exactly those sent to GX; even 0 and -0 differ.
int display_is_hud_projection(const float values[6]) {
    const DisplayState& d = g_display;
    for (int32_t i = 0; i < d.hud_projection_count; ++i) {
        if (std::memcmp(d.hud_projections[i], values, sizeof(float) * 6) == 0) return 1;
    }
    return 0;
}

#pragma once
// The HUD's drawing records: the map, the hub and their windows describe what
// they show on top of the 3D world as small records (sprites, rotated sprites,
// gradient quads, fades, line lists, textured strips, unit rings, particle
// clouds, quad fans, outlined boxes) that these routines turn into prims each
// frame. Screen positions are relative to the screen centre (x - 320, y - 240) on
// the plane at depth 633; world positions are map points through the caller's
// view. The callers own and animate the records. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"

inline constexpr uint32_t kHudSpriteFiltered = 1u << 15;
inline constexpr uint32_t kHudAtOnce = 1u << 19;
inline constexpr uint32_t kHudMirrored = 1u << 20;
inline constexpr uint32_t kHudFadeOutDone = 1u << 0;
inline constexpr uint32_t kHudFadingOut = 1u << 14;
inline constexpr uint32_t kHudFadingIn = 1u << 15;
inline constexpr uint32_t kHudGrowing = 1u << 27;
inline constexpr uint32_t kHudScrolling = 1u << 28;  // strips; particles: the cloud spins
inline constexpr uint32_t kHudSpinning = 1u << 28;
inline constexpr uint32_t kHudPaused = 1u << 29;
inline constexpr int32_t kHudRingPoints = 32;
inline constexpr int32_t kHudBoxPoints = 5;

struct HudSprite {
    uint32_t flags;
    int32_t frames;
    const GfxTexture* texture;  // null: copy target 1
    uint8_t blend;
    float uv0[2], uv1[2];
    uint8_t color[4];
    float pos[2];  // top left; the centre for a rotated sprite
    float size[2];
};

struct HudRotSprite : HudSprite {
    float angle;  // radians about the screen axis
};

struct HudQuad {
    uint32_t flags;
    int32_t frames;
    uint8_t blend;
    uint8_t colors[4][4];
    Vec corners[4];
};

struct HudFade {
    uint32_t flags;
    uint8_t color[4];  // its alpha is the fading value
    uint8_t step;
};

struct HudLines {
    uint64_t unused;
    uint16_t count;
    uint8_t line_width;
    uint8_t blend;
    uint8_t color_a[4], color_b[4];
    const Vec* points;
};

struct HudStrip {
    uint32_t flags;
    uint32_t frames;
    const GfxTexture* texture;
    uint16_t count;
    uint8_t line_width;
    uint8_t blend;
    float tile;    // the strip length one texture repeat covers
    float scroll;  // 0 <= scroll < 1
    float uv[4];   // u, v of each segment's first end, then of its second
    uint8_t color[4];
    const Vec* points;
};

struct HudRing {
    uint64_t unused;
    uint8_t blend;
    uint8_t line_width;
    uint8_t color[4];
    Vec points[kHudRingPoints];
};

struct HudParticle {
    float x, y, z;
    uint8_t alpha;
    int16_t age;  // negative: not yet born
};

struct HudParticles {
    uint32_t flags;
    int32_t frames;
    const GfxTexture* texture;
    uint8_t count;
    uint8_t blend;
    float size[2];
    float growth;
    float uv0[2], uv1[2];
    uint8_t color[4];  // its alpha caps the particles'
    Vec* spin;         // Euler angles the cloud turns by each frame
    HudParticle* particles;
};

struct HudQuadFan {
    const GfxTexture* texture;
    int32_t count;
    uint8_t color[4];
    float uv0[2], uv1[2];
    Vec corners[4];
    const Vec* angles;  // count Euler angle triples
};

struct HudBox {
    uint64_t unused;
    float pos[2];  // top left, relative to the screen centre
    float size[2];
    int32_t rect[4], target[4];  // x, y, width, height; moved by the windows
    HudStrip outline;
    Vec points[kHudBoxPoints];
};

void hud_draw_sprite(HudSprite* sprite);
void hud_draw_rot_sprite(HudRotSprite* sprite);
void hud_draw_quad(HudQuad* quad, const float (*view)[4]);
void hud_draw_fade(HudFade* fade);
void hud_draw_screen_tint(const uint8_t* color);
void hud_draw_lines(const HudLines* lines);
void hud_draw_strip_3d(HudStrip* strip, const float (*view)[4]);
void hud_draw_strip_2d(HudStrip* strip);
void hud_draw_ring(const HudRing* ring, const float (*view)[4]);
void hud_draw_particles(HudParticles* cloud, const float (*view)[4]);
void hud_draw_quad_fan(const HudQuadFan* fan, const float (*view)[4]);
void hud_box_init(HudBox* box, int32_t x, int32_t y, int32_t w, int32_t h);
void hud_box_draw(HudBox* box);
// A window frame with a picture inside (monster pictures of kind 1, general pictures of kind 5).
void hud_draw_framed_picture(int32_t style, int32_t kind, int32_t sub, float x, float y, float w, float h,
                             const uint8_t* color);
void hud_draw_icon_cell(float x, float y, uint8_t alpha);
// Pulsing arrows on two sides of a box: orientation 1 left and right, 0 above and below.
void hud_draw_scroll_arrows(int32_t orientation, float x, float y, float w, float h, uint8_t alpha);
void hud_draw_marker_anchored(int32_t orientation, float x, float y, float w, float h, uint8_t alpha);

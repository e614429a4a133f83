/*
 * Turns the HUD's records into prims. Each routine takes a zeroed prim from a preset, copies
 * colour and geometry into it, sets texture, blend and matrix, and hands it on to be drawn at once
 * or put in the main table. Screen records sit on one fixed depth plane; world records go through
 * the caller's view and are left out where its transform fails. Line lists, strips and rings are
 * gathered in a chain of their own between two line width changes. Several routines also step
 * their record (frame counts, scroll, ages, fade alpha), so a second call in a frame speeds up its
 * animation.
 */
#include "port/core/src/game/hud/hud_sprites.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/state/game_state.h"

namespace {

// The prims these records become, each as its preset's tag and program lay it out.
struct PrimLine {
    GfxPrim head;
    uint32_t colour;
    float x0, y0, z0, x1, y1, z1;
    uint16_t blend;
    uint16_t pad;
};
// The prim is handed on as bare memory that its tag and program describe, so the fields must keep
// this order and size; pad fills the two bytes after blend.
static_assert(sizeof(PrimLine) == 0x30);

// One colour serves the whole line. strip_segment fills colour and texture coordinates; the
// positions come later, from the points on screen or from the view transform in the world.
struct PrimTexLine {
    GfxPrim head;
    uint32_t colour;
    struct End {
        float s, t, x, y, z;
    } ends[2];
    GfxPrimTex tex;
};
static_assert(sizeof(PrimTexLine) == 0x48);

// Each corner has its own colour here, unlike the textured quad with a single one, so even a plain
// colour must be written four times.
struct PrimFanQuad {
    GfxPrim head;
    struct Corner {
        uint32_t colour;
        float s, t, x, y, z;
    } corners[4];
    GfxPrimTex tex;
};
static_assert(sizeof(PrimFanQuad) == 0x78);

// A preset belongs to one prim layout, and the pairing is made by hand at each start call: a
// preset used with another struct would have its fields read from the wrong places.
struct Preset {
    uint32_t tag;
    uint64_t program;
};
constexpr Preset kSpritePreset = {0x40807148, 0x0009D9DB};
constexpr Preset kCopySpritePreset = {0x44807148, 0x0009D9DB};
constexpr Preset kRotSpritePreset = {0x40806370, 0x9D9D9D9DBull};
constexpr Preset kPlainRotSpritePreset = {0x00806370, 0x9D9D9D9DBull};
constexpr Preset kQuadPreset = {0x00086358, 0x9B9B9B9B};
constexpr Preset kFadePreset = {0x00007130, 0x0000099B};
constexpr Preset kLinesPreset = {0x40082138, 0x00009B9B};
constexpr Preset kStripPreset = {0x40802148, 0x0009D9DB};
constexpr Preset kRingPreset = {0x00002130, 0x0000099B};
constexpr Preset kParticlePreset = {0x00807148, 0x0009D9DB};
constexpr Preset kFanPreset = {0x00886378, 0x9DB9DB9DB9DBull};
constexpr Preset kArrowPreset = {0x40806370, 0x9D9D9D9DBull};

// Slot 2 goes with positions relative to the screen centre, slot 1 with positions that have been
// through the view transform.
constexpr uint32_t kScreenSlot = 2, kWorldSlot = 1;
constexpr float kDepthBuckets = 4.0f;
constexpr int32_t kLineTexOffset = 5;
constexpr float kScrollStep = 0.1f;
// Full strength of a colour byte or an alpha is 128 here, not 255; a fade in stops at this value.
constexpr uint8_t kOpaque = 128;
constexpr int32_t kTintBlend = 3, kTintTarget = 3, kSpriteCopyTarget = 1;
constexpr int32_t kSystemKind = 0, kIconTexture = 7, kLineTextureSet = 1, kBoxTexture = 4;
constexpr int32_t kGeneralKind = 5, kPictureKind = 1, kNoGeneralPicture = 57, kNoMonster = 0xFFFF;
constexpr float kPictureInset = 4;
// In texels. U0 is larger than U1, so the cell is drawn mirrored left to right; 144 - 96 = 48 and
// 256 - 224 = 32 equal the drawn size, one texel to a unit.
constexpr float kIconCellW = 48, kIconCellH = 32, kIconCellU0 = 144, kIconCellU1 = 96, kIconCellV0 = 224,
                kIconCellV1 = 256;
constexpr float kArrowU0 = 144, kArrowU1 = 160, kArrowAway = 48, kArrowFacing = 64;
constexpr int32_t kArrowPulseFrames = 20, kArrowSmallFrames = 13;
constexpr float kArrowSmall = 16, kArrowLarge = 18;
constexpr float kBoxLineWidth = 48, kBoxTile = 8.0f, kBoxScroll = 0.1f;
constexpr uint8_t kBoxColour[4] = {128, 96, 16, 128};

// Everything but the tag and program starts at zero, and callers rely on it for the fields they do
// not write, such as s0 and t0 of the screen tint's copy.
template <typename Prim>
Prim start(const Preset& preset) {
    Prim p{};
    p.head.tag = preset.tag;
    p.head.program = preset.program;
    return p;
}

// Copies the four bytes in memory order, so the colour keeps its byte sequence on any host and the
// source needs no alignment.
uint32_t word(const uint8_t* bytes) {
    uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

uint32_t grey(uint8_t alpha) {
    const uint8_t bytes[4] = {kOpaque, kOpaque, kOpaque, alpha};
    return word(bytes);
}

// Quarter units of depth, cut towards zero: 10.3 gives bucket 41 and 10.5 gives 42, so prims
// closer together than that can share a bucket.
int32_t depth_bucket(float depth) { return static_cast<int32_t>(depth * kDepthBuckets); }

// For screen prims only: they have no depth to sort by, so without kHudAtOnce they all go to
// bucket 0 of the main table.
void place(const void* prim, uint32_t flags) {
    if (flags & kHudAtOnce) prim_draw(prim);
    else prim_add(prim, prim_get_main_table(), 0);
}

// Leaves positions and matrix to the caller, since the screen and world forms of a quad fill them
// differently.
GfxShadedQuad colour_quad(const HudQuad& q) {
    auto p = start<GfxShadedQuad>(kQuadPreset);
    for (int i = 0; i < 4; ++i) p.corners[i].colour = word(q.colors[i]);
    prim_set_blend(&p, q.blend);
    return p;
}

// A 2-point textured line; the strip's segment i.
PrimTexLine strip_segment(const HudStrip& s, const Vec& a, const Vec& b) {
    auto p = start<PrimTexLine>(kStripPreset);
    p.colour = word(s.color);
    // Along a scrolling strip t follows the length instead of uv: with tile 8, an edge of 80 units
    // runs from scroll to scroll + 10, ten repeats. Each segment starts from scroll again, and
    // tile must not be 0.
    if (s.flags & kHudScrolling) {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        p.ends[0].s = s.uv[0], p.ends[0].t = s.scroll;
        p.ends[1].s = s.uv[2], p.ends[1].t = s.scroll + length / s.tile;
    } else {
        p.ends[0].s = s.uv[0], p.ends[0].t = s.uv[1];
        p.ends[1].s = s.uv[2], p.ends[1].t = s.uv[3];
    }
    return p;
}

// A scrolling strip's t runs past 1 and needs the texture to repeat, so it takes other settings
// than a strip that keeps to its own uv.
void strip_texture(HudStrip* s, PrimTexLine* p) {
    if (s->flags & kHudScrolling) prim_set_tex(p, s->texture, 0, 1, 1, 0, 0);
    else prim_set_tex(p, s->texture, 0, 0, 0, 0, 0);
}

// Runs once per draw, before the segments are built, so that they all share one offset. At 1 the
// scroll drops to 0, a jump of one whole repeat that does not show.
void advance_scroll(HudStrip* s) {
    if (!(s->flags & kHudScrolling) || (s->flags & kHudPaused)) return;
    s->scroll += kScrollStep;
    if (s->scroll >= 1.0f) s->scroll = 0.0f;
}

// Takes the corners' texture coordinates in texels and the position from the screen's top left,
// and converts both. Corners run clockwise from the top left, and u and v must follow that order.
void draw_arrow(const GfxTexture* texture, uint8_t alpha, float x0, float y0, float s, const float (&u)[4],
                const float (&v)[4]) {
    auto q = start<GfxQuadTex>(kArrowPreset);
    q.colour = grey(alpha);
    const float tw = texture->image->width, th = texture->image->height;
    const float xs[4] = {x0, x0 + s, x0 + s, x0}, ys[4] = {y0, y0, y0 + s, y0 + s};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = GfxQuadTex::Corner{u[i] / tw, v[i] / th, xs[i] - kHudHalfWidth, ys[i] - kHudHalfHeight,
                                          kScreenPlaneDepth};
    prim_set_tex(&q, texture, 0, 0, 0, 1, 1);
    prim_set_blend(&q, 0);
    prim_set_matrix(&q, kScreenSlot);
    prim_draw(&q);
}

// The outline's points round the box, from its top left and back.
void box_points(HudBox* box) {
    const float x0 = box->pos[0], y0 = box->pos[1], x1 = x0 + box->size[0], y1 = y0 + box->size[1];
    // Four edges need five points: the first is repeated to close the outline.
    const Vec points[kHudBoxPoints] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    std::memcpy(box->points, points, sizeof points);
    // The strip points into the box itself, so this pointer is renewed with the points; a box that
    // was copied would otherwise draw the outline of its source.
    box->outline.points = box->points;
}

}  // namespace

// The position is already relative to the screen centre. A null texture is a case of its own, not
// a failure: the rectangle then shows copy target 1, with the same uv, colour and blend.
void hud_draw_sprite(HudSprite* sprite) {
    const bool textured = sprite->texture != nullptr;
    auto r = start<GfxRectTex>(textured ? kSpritePreset : kCopySpritePreset);
    r.colour = word(sprite->color);
    r.s0 = sprite->uv0[0], r.t0 = sprite->uv0[1], r.s1 = sprite->uv1[0], r.t1 = sprite->uv1[1];
    r.x0 = sprite->pos[0], r.y0 = sprite->pos[1];
    r.x1 = sprite->pos[0] + sprite->size[0], r.y1 = sprite->pos[1] + sprite->size[1];
    r.z0 = r.z1 = kScreenPlaneDepth;
    const uint32_t filter = (sprite->flags & kHudSpriteFiltered) ? 1 : 0;
    if (textured) prim_set_tex(&r, sprite->texture, 0, 0, 0, filter, filter);
    else prim_set_copy_tex(&r, kSpriteCopyTarget, 0);
    prim_set_blend(&r, sprite->blend);
    prim_set_matrix(&r, kScreenSlot);
    place(&r, sprite->flags);
    ++sprite->frames;
}

// The corners are laid out around zero, turned, and only then moved to pos. Adding pos first would
// swing the sprite round the screen centre instead of its own.
void hud_draw_rot_sprite(HudRotSprite* sprite) {
    const bool textured = sprite->texture != nullptr;
    auto q = start<GfxQuadTex>(textured ? kRotSpritePreset : kPlainRotSpritePreset);
    q.colour = word(sprite->color);
    const float hw = sprite->size[0] / 2, hh = sprite->size[1] / 2;
    const Vec corners[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const float s[4] = {sprite->uv0[0], sprite->uv1[0], sprite->uv1[0], sprite->uv0[0]};
    const float t[4] = {sprite->uv0[1], sprite->uv0[1], sprite->uv1[1], sprite->uv1[1]};
    Mtx turn;
    const Vec angles = {0, 0, sprite->angle};
    mtx_euler_rotation(turn, &angles);
    for (int i = 0; i < 4; ++i) {
        Vec p;
        mtx_mult_vec(turn, &corners[i], &p);
        q.corners[i] = GfxQuadTex::Corner{s[i], t[i], p.x + sprite->pos[0], p.y + sprite->pos[1], kScreenPlaneDepth};
    }
    if (textured) {
        const uint32_t filter = (sprite->flags & kHudSpriteFiltered) ? 1 : 0;
        prim_set_tex(&q, sprite->texture, 0, 0, 0, filter, filter);
        prim_set_blend(&q, sprite->blend);
    }
    prim_set_matrix(&q, kScreenSlot);
    place(&q, sprite->flags);
    ++sprite->frames;
}

// kHudAtOnce chooses the space as well as the time: with it the corners are screen positions,
// their z is ignored and view is not read; without it they are map points sorted by depth.
void hud_draw_quad(HudQuad* quad, const float (*view)[4]) {
    GfxShadedQuad p = colour_quad(*quad);
    if (quad->flags & kHudAtOnce) {
        prim_set_matrix(&p, kScreenSlot);
        for (int i = 0; i < 4; ++i) {
            p.corners[i].x = quad->corners[i].x, p.corners[i].y = quad->corners[i].y;
            p.corners[i].z = kScreenPlaneDepth;
        }
        prim_draw(&p);
        // Only the screen form has a reflection. The same prim is drawn again with its top corners
        // moved: with corner 3 at y 50 and corner 0 at y 10, the new y is 2 * 50 - 10 = 90.
        if (quad->flags & kHudMirrored) {
            // Mirrored about the p3-p2 edge: the top corners go below it.
            p.corners[0].y = 2 * quad->corners[3].y - quad->corners[0].y;
            p.corners[1].y = 2 * quad->corners[2].y - quad->corners[1].y;
            prim_draw(&p);
        }
    } else {
        prim_set_matrix(&p, kWorldSlot);
        float depth = 0;
        if (prim_view_transform(quad->corners, view, &p, &depth))
            prim_add(&p, prim_get_main_table(), depth_bucket(depth));
    }
    ++quad->frames;
}

// The alpha is stepped before the prim is built, so the new value shows in this frame. The
// rectangle is drawn on every call, also when no fade runs, with whatever alpha it has reached.
void hud_draw_fade(HudFade* fade) {
    if (fade->flags & kHudFadingOut) {
        if (!hud_step_down_u8(&fade->color[3], 0, fade->step)) fade->flags &= ~(kHudFadingOut | kHudFadeOutDone);
    }
    // With both fade flags set, both steps run in the same call, down first and then up.
    if (fade->flags & kHudFadingIn) {
        if (!hud_step_up_u8(&fade->color[3], kOpaque, fade->step)) fade->flags &= ~kHudFadingIn;
    }
    auto r = start<GfxRect>(kFadePreset);
    r.colour = word(fade->color);
    r.x0 = -kHudHalfWidth, r.y0 = -kHudHalfHeight, r.x1 = kHudHalfWidth, r.y1 = kHudHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, kScreenSlot);
    prim_draw(&r);
}

// Two full screen passes whose order matters: the colour goes down with the tint blend, then a
// copy target is drawn over the whole screen in plain grey.
void hud_draw_screen_tint(const uint8_t* color) {
    auto r = start<GfxRect>(kFadePreset);
    r.colour = word(color);
    r.x0 = -kHudHalfWidth, r.y0 = -kHudHalfHeight, r.x1 = kHudHalfWidth, r.y1 = kHudHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_blend(&r, kTintBlend);
    prim_set_matrix(&r, kScreenSlot);
    prim_draw(&r);
    auto copy = start<GfxRectTex>(kCopySpritePreset);
    copy.colour = grey(kOpaque);
    copy.x0 = -kHudHalfWidth, copy.y0 = -kHudHalfHeight, copy.x1 = kHudHalfWidth, copy.y1 = kHudHalfHeight;
    copy.z0 = copy.z1 = kScreenPlaneDepth;
    // s0 and t0 are still zero from start, so this spans the whole copy.
    copy.s1 = copy.t1 = 1;
    prim_set_copy_tex(&copy, kTintTarget, 0);
    prim_set_blend(&copy, 0);
    prim_set_matrix(&copy, kScreenSlot);
    prim_draw(&copy);
}

// count points give count - 1 lines, so a list of none or one draws nothing. The points' z is not
// used.
void hud_draw_lines(const HudLines* lines) {
    void* chain = prim_queue_break();
    gxstate_queue_line_width(lines->line_width, kLineTexOffset, nullptr, 0);
    for (int32_t i = 0; i + 1 < lines->count; ++i) {
        auto p = start<GfxShadedLine>(kLinesPreset);
        const Vec& a = lines->points[i];
        const Vec& b = lines->points[i + 1];
        // The colours run from color_a to color_b within each segment, so the gradient starts over
        // at every point.
        p.ends[0] = GfxShadedLine::End{word(lines->color_a), a.x, a.y, kScreenPlaneDepth};
        p.ends[1] = GfxShadedLine::End{word(lines->color_b), b.x, b.y, kScreenPlaneDepth};
        prim_set_blend(&p, lines->blend);
        prim_set_matrix(&p, kScreenSlot);
        prim_draw(&p);
    }
    // Goes in behind the last line and before the chain is linked, so that this list's width does
    // not stay in force for later prims.
    gxstate_queue_line_width(-1, kLineTexOffset, nullptr, 0);
    prim_link_table(chain, prim_get_main_table(), -1);
}

// The segments are world points, yet the strip is linked to the table as one chain, not sorted
// segment by segment: they have to stay between the two width changes.
void hud_draw_strip_3d(HudStrip* strip, const float (*view)[4]) {
    void* chain = prim_queue_break();
    gxstate_queue_line_width(strip->line_width, kLineTexOffset, nullptr, 0);
    advance_scroll(strip);
    for (int32_t i = 0; i + 1 < strip->count; ++i) {
        PrimTexLine p = strip_segment(*strip, strip->points[i], strip->points[i + 1]);
        strip_texture(strip, &p);
        prim_set_blend(&p, strip->blend);
        prim_set_matrix(&p, kWorldSlot);
        float depth = 0;
        // The transform reads two points from here and fills the ends' positions. If it fails,
        // just this segment is missing; the rest of the strip still draws.
        if (prim_view_transform(&strip->points[i], view, &p, &depth)) prim_add(&p, nullptr, 0);
    }
    gxstate_queue_line_width(-1, kLineTexOffset, nullptr, 0);
    prim_link_table(chain, prim_get_main_table(), -1);
    ++strip->frames;
}

// As the 3D strip, but x and y are taken as they are, relative to the screen centre, and the
// points' z counts only in the length that a scrolling strip's t is measured by.
void hud_draw_strip_2d(HudStrip* strip) {
    void* chain = prim_queue_break();
    gxstate_set_line_width(strip->line_width, kLineTexOffset);
    advance_scroll(strip);
    for (int32_t i = 0; i + 1 < strip->count; ++i) {
        const Vec& a = strip->points[i];
        const Vec& b = strip->points[i + 1];
        PrimTexLine p = strip_segment(*strip, a, b);
        p.ends[0].x = a.x, p.ends[0].y = a.y, p.ends[0].z = kScreenPlaneDepth;
        p.ends[1].x = b.x, p.ends[1].y = b.y, p.ends[1].z = kScreenPlaneDepth;
        strip_texture(strip, &p);
        prim_set_blend(&p, strip->blend);
        prim_set_matrix(&p, kScreenSlot);
        prim_draw(&p);
    }
    gxstate_set_line_width(-1, kLineTexOffset);
    prim_link_table(chain, prim_get_main_table(), -1);
    ++strip->frames;
}

// 32 points make 31 segments and no closing one is added, so a closed ring needs its last point
// equal to its first.
void hud_draw_ring(const HudRing* ring, const float (*view)[4]) {
    void* chain = prim_queue_break();
    gxstate_queue_line_width(ring->line_width, kLineTexOffset, nullptr, 0);
    for (int32_t i = 0; i + 1 < kHudRingPoints; ++i) {
        auto p = start<PrimLine>(kRingPreset);
        p.colour = word(ring->color);
        prim_set_blend(&p, ring->blend);
        prim_set_matrix(&p, kWorldSlot);
        float depth = 0;
        if (prim_view_transform(&ring->points[i], view, &p, &depth)) prim_add(&p, nullptr, 0);
    }
    gxstate_queue_line_width(-1, kLineTexOffset, nullptr, 0);
    prim_link_table(chain, prim_get_main_table(), -1);
}

// Draws and ages the cloud in one pass. The turned positions are written back to the particles, so
// the spin adds up from frame to frame and spin holds the turn of one frame.
void hud_draw_particles(HudParticles* cloud, const float (*view)[4]) {
    const bool paused = (cloud->flags & kHudPaused) != 0;
    Mtx turn;
    if ((cloud->flags & kHudSpinning) && cloud->spin != nullptr) mtx_euler_rotation(turn, cloud->spin);
    for (int32_t i = 0; i < cloud->count; ++i) {
        HudParticle& particle = cloud->particles[i];
        // The same test as above the loop: turn is filled only when it holds.
        if ((cloud->flags & kHudSpinning) && cloud->spin != nullptr) {
            Vec at{particle.x, particle.y, particle.z};
            mtx_mult_vec(turn, &at, &at);
            particle.x = at.x, particle.y = at.y, particle.z = at.z;
        }
        // A negative age is a delay: a particle at -5 is first drawn on the sixth call that is not
        // paused, when its age has reached 0.
        if (particle.age >= 0) {
            float grow = 0.1f;
            // Half extents as a share of size. With growth 2, age 30 gives 0.1 + 0.01 * 30 * 2 =
            // 0.7, so a size of 40 reaches 28 to each side; without kHudGrowing it stays at 4.
            if (cloud->flags & kHudGrowing) grow += 0.01f * static_cast<float>(particle.age) * cloud->growth;
            const float hw = grow * cloud->size[0], hh = grow * cloud->size[1];
            const Vec at{particle.x, particle.y, particle.z};
            Vec v;
            float depth = 0;
            // Only the centre is transformed and the extents are added afterwards, which keeps the
            // square facing the viewer however the view is turned.
            if (point_view_transform(&at, view, &v, &depth)) {
                auto r = start<GfxRectTex>(kParticlePreset);
                uint8_t colour[4] = {cloud->color[0], cloud->color[1], cloud->color[2],
                                     particle.alpha < cloud->color[3] ? particle.alpha : cloud->color[3]};
                r.colour = word(colour);
                r.s0 = cloud->uv0[0], r.t0 = cloud->uv0[1], r.s1 = cloud->uv1[0], r.t1 = cloud->uv1[1];
                r.x0 = v.x - hw, r.y0 = v.y - hh, r.x1 = v.x + hw, r.y1 = v.y + hh;
                r.z0 = r.z1 = v.z;
                prim_set_tex(&r, cloud->texture, 0, 0, 0, 0, 0);
                prim_set_blend(&r, cloud->blend);
                prim_set_matrix(&r, kWorldSlot);
                prim_add(&r, prim_get_main_table(), depth_bucket(depth));
            }
        }
        if (!paused) ++particle.age;
    }
    if (!paused) ++cloud->frames;
}

// Draws the same quad count times, each turned by its own angles. The turn is about the corners'
// origin and no position is added, so view has to carry the fan's place in the world.
void hud_draw_quad_fan(const HudQuadFan* fan, const float (*view)[4]) {
    const float s[4] = {fan->uv0[0], fan->uv1[0], fan->uv1[0], fan->uv0[0]};
    const float t[4] = {fan->uv0[1], fan->uv0[1], fan->uv1[1], fan->uv1[1]};
    for (int32_t k = 0; k < fan->count; ++k) {
        Mtx turn;
        mtx_euler_rotation(turn, &fan->angles[k]);
        Vec corners[4];
        for (int i = 0; i < 4; ++i) mtx_mult_vec(turn, &fan->corners[i], &corners[i]);
        auto p = start<PrimFanQuad>(kFanPreset);
        for (int i = 0; i < 4; ++i) {
            p.corners[i].colour = word(fan->color);
            p.corners[i].s = s[i], p.corners[i].t = t[i];
        }
        prim_set_tex(&p, fan->texture, 0, 0, 0, 1, 1);
        prim_set_blend(&p, 1);
        prim_set_matrix(&p, kWorldSlot);
        float depth = 0;
        // Each quad is sorted by its own depth, as the turned copies can lie at different
        // distances.
        if (prim_view_transform(corners, view, &p, &depth)) prim_add(&p, prim_get_main_table(), depth_bucket(depth));
    }
}

// x and y count from the screen's top left. pos is stored relative to the centre, so (100, 50)
// becomes (-220, -190), while rect and target keep the numbers as given.
void hud_box_init(HudBox* box, int32_t x, int32_t y, int32_t w, int32_t h) {
    box->unused = 0;
    box->pos[0] = static_cast<float>(x) - kHudHalfWidth, box->pos[1] = static_cast<float>(y) - kHudHalfHeight;
    box->size[0] = static_cast<float>(w), box->size[1] = static_cast<float>(h);
    const int32_t rect[4] = {x, y, w, h};
    std::memcpy(box->rect, rect, sizeof rect);
    std::memcpy(box->target, rect, sizeof rect);
    HudStrip& s = box->outline;
    // Clears the strip, its points pointer included, so box_points has to come after this.
    s = HudStrip{};
    s.flags = kHudScrolling;
    s.texture = draw_asset_image(kSystemKind, kLineTextureSet, kBoxTexture);
    s.count = kHudBoxPoints;
    s.line_width = kBoxLineWidth;
    s.blend = 0;
    s.tile = kBoxTile;
    s.scroll = kBoxScroll;
    const float uv[4] = {0, 0, 0, 1.0f};
    std::memcpy(s.uv, uv, sizeof uv);
    std::memcpy(s.color, kBoxColour, 4);
    box_points(box);
}

// The points are worked out again from pos and size at each draw, which is how a moved or resized
// box shows; rect and target are not read here.
void hud_box_draw(HudBox* box) {
    box_points(box);
    hud_draw_strip_2d(&box->outline);
}

// The frame is always drawn; the picture follows only for kinds 1 and 5 with a number other than
// their value for none. It sits 4 units inside each edge, so a frame 96 wide holds a picture 88
// wide.
void hud_draw_framed_picture(int32_t style, int32_t kind, int32_t sub, float x, float y, float w, float h,
                             const uint8_t* color) {
    window_draw_color(style, color, x, y, w, h);
    const bool picture =
        (kind == kGeneralKind && sub != kNoGeneralPicture) || (kind == kPictureKind && sub != kNoMonster);
    if (!picture) return;
    const GfxTexture* texture = draw_asset_image(kind, sub, 0);
    // Must stop here: hud_draw_sprite would take the null texture as a request for the screen
    // copy.
    if (texture == nullptr) return;
    HudSprite sprite{};
    sprite.flags = kHudSpriteFiltered | kHudAtOnce;
    sprite.texture = texture;
    sprite.uv1[0] = sprite.uv1[1] = 1;
    std::memcpy(sprite.color, color, 4);
    sprite.pos[0] = x + kPictureInset - kHudHalfWidth, sprite.pos[1] = y + kPictureInset - kHudHalfHeight;
    sprite.size[0] = w - 2 * kPictureInset, sprite.size[1] = h - 2 * kPictureInset;
    hud_draw_sprite(&sprite);
}

void hud_draw_icon_cell(float x, float y, uint8_t alpha) {
    const GfxTexture* texture = draw_asset_image(kSystemKind, 0, kIconTexture);
    // The image's size is the divisor for the texture coordinates below, so it is needed before
    // anything is drawn.
    if (texture == nullptr || texture->image == nullptr) return;
    const float tw = texture->image->width, th = texture->image->height;
    HudSprite sprite{};
    sprite.flags = kHudAtOnce;
    sprite.texture = texture;
    sprite.uv0[0] = kIconCellU0 / tw, sprite.uv0[1] = kIconCellV0 / th;
    sprite.uv1[0] = kIconCellU1 / tw, sprite.uv1[1] = kIconCellV1 / th;
    sprite.color[0] = sprite.color[1] = sprite.color[2] = kOpaque;
    sprite.color[3] = alpha;
    sprite.pos[0] = x - kHudHalfWidth, sprite.pos[1] = y - kHudHalfHeight;
    sprite.size[0] = kIconCellW, sprite.size[1] = kIconCellH;
    hud_draw_sprite(&sprite);
}

void hud_draw_scroll_arrows(int32_t orientation, float x, float y, float w, float h, uint8_t alpha) {
    if (orientation != 0 && orientation != 1) return;
    const GfxTexture* texture = draw_asset_image(kSystemKind, 0, kIconTexture);
    if (texture == nullptr || texture->image == nullptr) return;
    // In a cycle of 20 frames the arrows are 16 units for the first 13 and 18 for the other 7.
    const float s = (game_frame_count() % kArrowPulseFrames) < kArrowSmallFrames ? kArrowSmall : kArrowLarge;
    // Whole units keep the arrows off fractional positions: a box 81 high gives 40 - 8 = 32 below
    // its top.
    const float half = std::trunc(s / 2);
    // Corners top left, top right, bottom right, bottom left: row 48 away from the box, row 64 facing it.
    const float along[4] = {kArrowU0, kArrowU0, kArrowU1, kArrowU1};
    const float across[4] = {kArrowU0, kArrowU1, kArrowU1, kArrowU0};
    if (orientation == 1) {
        const float top = y + std::trunc(h / 2) - half;
        // u changes down the side and v across it, which turns the cell a quarter. The arrows
        // touch the box at x and x + w, so the pulse grows outwards.
        draw_arrow(texture, alpha, x - s, top, s, along, {kArrowAway, kArrowFacing, kArrowFacing, kArrowAway});
        draw_arrow(texture, alpha, x + w, top, s, along, {kArrowFacing, kArrowAway, kArrowAway, kArrowFacing});
    } else {
        const float left = x + std::trunc(w / 2) - half;
        draw_arrow(texture, alpha, left, y - s, s, across, {kArrowAway, kArrowAway, kArrowFacing, kArrowFacing});
        draw_arrow(texture, alpha, left, y + h, s, across, {kArrowFacing, kArrowFacing, kArrowAway, kArrowAway});
    }
}

// The scope is left again even for an orientation that draws nothing, since that return happens
// inside the inner call.
void hud_draw_marker_anchored(int32_t orientation, float x, float y, float w, float h, uint8_t alpha) {
    hud_cursor_scope_enter();
    hud_draw_scroll_arrows(orientation, x, y, w, h, alpha);
    hud_cursor_scope_leave();
}

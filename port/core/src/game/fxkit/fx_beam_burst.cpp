/*
 * Draws and advances two effects: a beam between two points with glows, ribbons, a textured tube,
 * rays and a flash, and a burst of sparks, motes, swirls and tilted rings. Their state is mostly
 * ramps from 0 to 0x4000: the start functions seed them, the draw functions turn them into sizes,
 * alphas and positions, and the step functions move them on by phase. Drawing also writes state:
 * the beam and the rings overwrite the header's root transform, and the burst pins the bases of
 * elements not yet born. Draw and step therefore belong together in each frame.
 */
#include "port/core/src/game/fxkit/fx_beam_burst.h"

#include <cstdlib>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// A finished ramp. It is also a quarter turn in the 0x10000 angle units used here, so the sine of
// a ramp runs smoothly from 0 to 1.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendEcho = 2;

// The order matters: the textures land in head->tex in this order, and the BurstTex values index
// that array.
constexpr int32_t kBurstTextures[5] = {45, 40, 1, 45, 36};
enum BeamTex { kCoreTex = 0, kRayTex = 1 };
enum BurstTex { kSparkTex = 1, kMoteTex = 3, kSwirlTex = 4 };

constexpr int32_t kGlowRingPoints = 17;
constexpr int32_t kGlowStep = 0x1000;
constexpr int32_t kCoreGrid = 9;
constexpr int32_t kSpine = 9;
constexpr int32_t kRays = 64;
constexpr int32_t kFlashRings = 5;
constexpr int32_t kFlashPoints = 25;
constexpr float kRayFlicker = 1.05f;
constexpr SBL_LightPointDesc kBeamLight = {0.99f, 3.5f, 2};
constexpr int32_t kSwirlPoints = 7;
constexpr float kSwirlFlicker = 0.3f;
constexpr float kEchoDistance = 1.2f;
constexpr int32_t kEchoTurn = 18515;
constexpr float kMoteFlickerSize = 1.2f;
constexpr float kMoteFlickerAlpha = 0.7f;
constexpr int32_t kEchoDivisor = 0x10;
constexpr float kShape1Outer = 1.3f, kShape2Outer = 0.7f;

int32_t clamp_ramp(int32_t v, int32_t top = kFull) { return v < 0 ? 0 : (v > top ? top : v); }
int32_t min_i(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max_i(int32_t a, int32_t b) { return a > b ? a : b; }
// Flicker follows the parity of the counter, which moves in the step functions, so everything
// drawn between two steps agrees on whether this is a bright or a dim frame.
bool odd(int32_t counter) { return (counter & 1) != 0; }

FxRgba rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
// Scales a colour byte by a ramp that is clamped first, so the product stays within the byte: 0x80
// at ramp 0x2000 of 0x4000 gives 0x40.
uint8_t scaled(uint8_t v, int32_t ramp, int32_t whole) { return static_cast<uint8_t>(v * clamp_ramp(ramp, whole) / whole); }

Vec to_camera(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}

Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec times(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

void put(FxQuadColours* q, int i, const Vec& p, FxRgba c) { q->v[i] = {c, p.x, p.y, p.z}; }
// Sets colour and position but leaves u and v alone. draw_core and draw_rings rely on that, since
// they fill the texture coordinates separately.
void put(FxQuadTexColours* q, int i, const Vec& p, FxRgba c) {
    q->v[i].colour = c;
    q->v[i].x = p.x, q->v[i].y = p.y, q->v[i].z = p.z;
}

// Callers refill one local prim and queue it again for each quad, so this relies on prim_add
// taking the contents during the call.
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }

// ---- the beam ----

void draw_glow(const FxBeamHead* head, const FxBeamBody* b, const Vec& centre, float disc_r, float halo_r,
               float offset) {
    float depth = 0.0f;
    const Vec c = to_camera(head->mtx, centre, &depth);
    // Odd frames turn the polygon a little, which makes its rim shimmer.
    const int32_t turn = odd(head->counter) ? b->glow_turn : 0;
    Vec disc[kGlowRingPoints], halo[kGlowRingPoints];
    // Seventeen points at 0x1000 apart: the last lies at 0x10000, a full turn, on top of the
    // first. The loops below can read k + 1 or k + 2 without wrapping the index.
    for (int32_t k = 0; k < kGlowRingPoints; ++k) {
        const int64_t a = turn + static_cast<int64_t>(k) * kGlowStep;
        disc[k] = {c.x + fx_sin16(a) * disc_r, c.y + fx_cos16(a) * disc_r, c.z};
        halo[k] = {c.x + fx_sin16(a) * halo_r, c.y + fx_cos16(a) * halo_r, c.z};
    }
    const FxRgba centre_colour = rgba(b->glow_centre.r, b->glow_centre.g, b->glow_centre.b,
                                      scaled(b->glow_centre.a, b->glow_fade, kFull));
    const FxRgba rim = rgba(b->glow_rim.r, b->glow_rim.g, b->glow_rim.b, scaled(b->glow_rim.a, b->glow_fade, kFull));
    const FxRgba rim_clear = rgba(rim.r, rim.g, rim.b, 0);
    const int32_t bucket = fx_bucket(depth, offset);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // One quad covers two slices of the disc, the centre plus three rim points, so eight quads
    // close the circle. The step of 2 keeps them from overlapping, which would brighten under
    // additive blending.
    for (int32_t k = 0; k < kGlowRingPoints - 1; k += 2) {
        put(&q, 0, c, centre_colour);
        put(&q, 1, disc[k], rim);
        put(&q, 2, disc[k + 1], rim);
        put(&q, 3, disc[k + 2], rim);
        queue(&q, bucket);
    }
    // The halo keeps the rim's colour and drops just the alpha to 0 at its outer edge, so it fades
    // without a change of hue.
    for (int32_t k = 0; k < kGlowRingPoints - 1; ++k) {
        put(&q, 0, disc[k], rim);
        put(&q, 1, disc[k + 1], rim);
        put(&q, 2, halo[k + 1], rim_clear);
        put(&q, 3, halo[k], rim_clear);
        queue(&q, bucket);
    }
}

// There is no upper clamp on purpose of use: the far glow's ramp goes past a full one, and 24576
// gives 1.5 times the radius.
float glow_size(int32_t ramp, float radius) { return ramp < 1 ? 0.0f : radius * static_cast<float>(ramp) / kFullF; }

// Lays glowing strips along the visible part of the beam, in world space. The spine starts at the
// tail and spans g, the length between tail and head, so it shrinks to nothing when the tail
// catches up.
void draw_ribbons(const EffectWorkHeader* h, const FxBeamHead* head, const FxBeamBody* b, const Vec& d, int32_t g) {
    Vec spine[kSpine];
    float depth[kSpine];
    const Vec base = plus(b->from, times(d, static_cast<float>(b->tail) / kFullF));
    const Vec span = times(d, static_cast<float>(g) / kFullF);
    for (int32_t k = 0; k < kSpine; ++k) {
        spine[k] = plus(base, times(span, static_cast<float>(k) / (kSpine - 1)));
        // The end point borrows the depth of the point before it. The loop must run upwards,
        // because that entry has to be filled first.
        depth[k] = k == kSpine - 1 ? depth[k - 1] : point_view_depth(h->view, &spine[k]);
    }
    const float half = b->ribbon_half_width * (odd(head->counter) ? head->flicker : 1.0f);
    const FxRgba edge = b->ribbon_edge, core = b->ribbon_spine, clear = rgba(0, 0, 0, 0);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    for (int32_t k = 0; k < kSpine - 1; ++k) {
        Vec quads[16];
        // A fresh copy for each segment, so whatever the call does to the pair cannot reach the
        // depths of the next segment. The bucket is read from the pair after the call.
        float pair[2] = {depth[k], depth[k + 1]};
        fx_ribbon_quads(quads, spine[k], spine[k + 1], pair, half, half, b->ribbon_fringe);
        const int32_t bucket = fx_bucket(pair[0]);
        const FxRgba body[4] = {edge, core, core, edge};
        const FxRgba fringe[4] = {clear, edge, edge, clear};
        // The first two of the four quads form the body, bright along the spine and edge-coloured
        // outside; the last two are the fringe, fading from the edge colour to nothing.
        for (int32_t n = 0; n < 4; ++n) {
            for (int i = 0; i < 4; ++i) put(&q, i, quads[n * 4 + i], n < 2 ? body[i] : fringe[i]);
            queue(&q, bucket);
        }
    }
}

// Builds an open tube of 8 by 8 cells around the beam's y axis, from tail to head, and draws each
// cell twice with textures that slide against each other. It needs head->mtx, like the glow.
void draw_core(const FxBeamHead* head, const FxBeamBody* b, float length, int32_t g, const FxBeamLook& look) {
    Vec grid[kCoreGrid][kCoreGrid];
    const float bottom = length * static_cast<float>(b->tail) / kFullF;
    const float row = length * static_cast<float>(g) / kFullF / (kCoreGrid - 1);
    // Nine columns at 0x2000 apart make a full turn, so the last column repeats the first and the
    // tube closes without a wrapped index.
    for (int32_t i = 0; i < kCoreGrid; ++i)
        for (int32_t j = 0; j < kCoreGrid; ++j)
            grid[i][j] = {fx_sin16(j * 0x2000) * b->core_radius, bottom + static_cast<float>(i) * row,
                          fx_cos16(j * 0x2000) * b->core_radius};
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(head->tex[kCoreTex]), kBlendAdd);
    const int32_t c = head->counter;
    const float su = b->core_size[0], sv = b->core_size[1];
    const float cu = b->core_cell[0], cv = b->core_cell[1];
    for (int i = 0; i < 4; ++i) q.v[i].colour = i == 0 || i == 3 ? b->core_near : b->core_far;
    for (int32_t i = 0; i < kCoreGrid - 1; ++i) {
        for (int32_t j = 0; j < kCoreGrid - 1; ++j) {
            const Vec cell[4] = {grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]};
            float depth = 0.0f;
            prim_view_transform(cell, head->mtx, &q, &depth);
            const int32_t bucket = fx_bucket(depth + look.core_offset);
            // The cast wraps the scroll at 16 bits so it stays bounded however long the effect
            // runs. At 16 units a frame, counter 2048 gives 32768, which becomes -32768.
            const int32_t scroll_u = static_cast<int16_t>(c * b->core_scroll[0]);
            const int32_t scroll_v = static_cast<int16_t>(c * b->core_scroll[1]);
            // The two passes scroll u in opposite directions and both scroll v the same way, with
            // the second one row ahead. The corners are transformed once per cell; the passes
            // differ in texture coordinates alone.
            const float u_first[2] = {(j * cu + scroll_u) / su, (j * cu - scroll_u) / su};
            const float v_first[2] = {(i * cv - scroll_v) / sv, ((i + 1) * cv - scroll_v) / sv};
            for (int pass = 0; pass < 2; ++pass) {
                const float u0 = u_first[pass], v0 = v_first[pass], u1 = u0 + cu / su, v1 = v0 + cv / sv;
                q.v[0].u = u0, q.v[0].v = v0;
                q.v[1].u = u1, q.v[1].v = v0;
                q.v[2].u = u1, q.v[2].v = v1;
                q.v[3].u = u0, q.v[3].v = v1;
                queue(&q, bucket);
            }
        }
    }
}

// Takes a as the elevation and b as the heading about the y axis. The result lies exactly r from
// the centre for any pair of angles, because cos(a) shortens the level part as sin(a) lifts it.
Vec ray_point(const Vec& centre, float r, int64_t a, int64_t b) {
    const float ca = fx_cos16(a);
    return {centre.x + r * fx_sin16(b) * ca, centre.y + r * fx_sin16(a), centre.z + r * fx_cos16(b) * ca};
}

// Draws 64 tapering rays from one end of the beam, fan 0 at its start and fan 1 at its end. The
// ramp sets length and width together, and the fade touches just the alpha at the root; the tips
// are clear.
void draw_fan(const EffectWorkHeader* h, const FxBeamHead* head, const FxBeamBody* b, int fan, const FxBeamLook& look) {
    const int32_t ramp = fan == 0 ? b->near_fan : b->far_fan;
    const int32_t fade = fan == 0 ? b->near_fan_fade : b->far_fan_fade;
    const bool near_gates = look.fan_gate == FxFanGate::near_for_both;
    // With near_for_both the near fan's ramp and fade decide for the far fan too, so the far rays
    // vanish with the near ones even if their own fade is still above 0.
    if ((near_gates ? b->near_fan : ramp) <= 0 || (near_gates ? b->near_fan_fade : fade) <= 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(head->tex[kRayTex]), kBlendAdd);
    const Vec& centre = fan == 0 ? b->from : b->to;
    const float radius = (fan == 0 ? b->near_fan_radius : b->far_fan_radius) * static_cast<float>(ramp) / kFullF *
                         (odd(head->counter) ? kRayFlicker : 1.0f);
    const float root_w = b->ray_root[fan] * static_cast<float>(ramp) / kFullF;
    const float tip_w = b->ray_tip[fan] * static_cast<float>(ramp) / kFullF;
    const uint8_t* rc = b->ray_colours;
    // Colour bytes are interleaved by fan: red at 0 and 1, green at 2 and 3, blue at 4 and 5, then
    // the same for the tip from 6. fx_beam_start writes them in this layout.
    const FxRgba root = rgba(rc[0 + fan], rc[2 + fan], rc[4 + fan], scaled(b->ray_alpha, fade, kFull));
    const FxRgba tip = rgba(rc[6 + fan], rc[8 + fan], rc[10 + fan], 0);
    // Spin wraps at a full turn. With the 0x200 set at the start, the angles come round every 128
    // frames.
    const int32_t s = static_cast<uint16_t>(head->counter * b->fan_spin);
    float depth[2];
    const Vec c = to_camera(h->view, centre, &depth[0]);
    // Each ray's direction comes from its index times fixed odd-looking steps plus the shared
    // spin, so the spray seems scattered while needing no stored angles, and a ray moves evenly
    // from frame to frame.
    for (int32_t i = 0; i < kRays; ++i) {
        const int64_t a = fan == 0 ? int64_t{i} * 25477 + s - 18269 : s + int64_t{i} * 25477 - 26141;
        const int64_t bb = fan == 0 ? s - int64_t{i} * 27804 + 1980 : s - int64_t{i} * 27804 - 8004;
        const Vec tip_point = to_camera(h->view, ray_point(centre, radius, a, bb), &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, tip_point, depth, root_w, tip_w);
        for (int k = 0; k < 4; ++k) put(&q, k, corners[k], k < 2 ? root : tip);
        queue(&q, fx_bucket(depth[0]));
    }
}

// Draws expanding camera-facing rings at the beam's start, clear on the inside and coloured on the
// outside. A ring whose ramp is 0 has not begun and is skipped.
void draw_flash(const EffectWorkHeader* h, const FxBeamHead* head, const FxBeamBody* b) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    float depth = 0.0f;
    const Vec c = to_camera(h->view, b->from, &depth);
    const int32_t turn = odd(head->counter) ? b->flash_turn : 0;
    const uint8_t(*fc)[5] = b->flash_colours;
    for (int32_t n = 0; n < kFlashRings; ++n) {
        const int32_t ramp = b->flash_ramps[n];
        if (ramp <= 0) continue;
        const float inner_r = b->flash_radius * static_cast<float>(ramp) / kFullF;
        const float outer_r = (b->flash_radius + b->flash_width) * static_cast<float>(ramp) / kFullF;
        // Alpha holds for the first half of the ramp and falls to 0 over the second: 0x80 at ramp
        // 0x3000 gives 0x40. A ramp resting at 0x4000 therefore shows nothing.
        const uint8_t alpha = ramp < 0x2000 ? fc[6][n] : static_cast<uint8_t>(fc[6][n] * clamp_ramp(kFull - ramp) / 0x2000);
        const FxRgba inner = rgba(fc[3][n], fc[4][n], fc[5][n], 0);
        const FxRgba outer = rgba(fc[0][n], fc[1][n], fc[2][n], alpha);
        Vec in[kFlashPoints], out[kFlashPoints];
        for (int32_t k = 0; k < kFlashPoints; ++k) {
            // Multiplying before dividing keeps the rounding from adding up: the last point comes
            // to exactly 0x10000 and meets the first.
            const int64_t a = int64_t{k} * 0x10000 / (kFlashPoints - 1) + turn;
            in[k] = {c.x + fx_sin16(a) * inner_r, c.y + fx_cos16(a) * inner_r, c.z};
            out[k] = {c.x + fx_sin16(a) * outer_r, c.y + fx_cos16(a) * outer_r, c.z};
        }
        for (int32_t k = 0; k < kFlashPoints - 1; ++k) {
            put(&q, 0, in[k], inner);
            put(&q, 1, in[k + 1], inner);
            put(&q, 2, out[k + 1], outer);
            put(&q, 3, out[k], outer);
            queue(&q, fx_bucket(depth) - 1);
        }
    }
}

// ---- the burst ----

void shape_ring(Vec* points, float radius, FxRingPlane plane) {
    for (int32_t k = 0; k < kFxShapePoints; ++k) {
        const int64_t a = int64_t{k} * 0x10000 / (kFxShapePoints - 1);
        const float across = fx_sin16(a) * radius, along = fx_cos16(a) * radius;
        points[k] = plane == FxRingPlane::xz ? Vec{across, 0.0f, along} : Vec{across, along, 0.0f};
    }
}

// A camera-facing square about a world point, turned by `turn`.
void draw_square(const EffectWorkHeader* h, GfxQuadTex* q, const Vec& at, float size, int64_t turn,
                 int32_t blend, FxRgba colour) {
    // The caller's prim supplies texture and texture coordinates; this fills the corners, colour
    // and blend afresh. The blend has to be set each time because sparks switch between two blends
    // on the same prim.
    float depth = 0.0f;
    const Vec c = to_camera(h->view, at, &depth);
    fx_sprite_corners(q, c, size, turn);
    std::memcpy(&q->colour, &colour, sizeof colour);
    prim_set_blend(q, blend);
    queue(q, fx_bucket(depth, size));
}

// Where one spark or mote stands this frame: its place, the place of its echo, its size, and e,
// the ramp after any reversal, from which the callers work out alpha.
struct CloudElement {
    Vec position;
    Vec echo;
    float size;
    int32_t e;
};

// Places an element from its index and ramp alone. The angles a and c are fixed by k, so an
// element keeps one direction for life and the ramp just moves it along that line.
CloudElement cloud_element(const FxBurstBody* b, const Vec& base, int32_t k, int32_t ramp, float distance_base,
                           float spread, float base_size, float size_add, float wobble, bool absolute_wobble) {
    int32_t e = clamp_ramp(ramp);
    // In phases 0 and 1 the motion runs backwards, so elements gather towards the base instead of
    // flying out. A ramp of 0x1000 is then read as 0x3000, still far out, and a full ramp as 0.
    if (b->phase == 0 || b->phase == 1) e = kFull - e;
    const int64_t a = 9046 + int64_t{k} * 21336, bb = 21539 + int64_t{k} * 22611, c = 39011 + int64_t{k} * 9048;
    // The sine eases the flight: quick near the base and slow at the far end.
    const float se = fx_sin16(e);
    const float dist = distance_base + spread * se;
    const float lean = fx_sin16(c - 0x4000);
    CloudElement out;
    out.e = e;
    out.position = plus(base, {fx_sin16(a) * lean * dist, fx_sin16(c) * dist, fx_cos16(a) * lean * dist});
    // The echo keeps the element's height but has its heading turned by kEchoTurn and stands 1.2
    // times as far out. Adding 0x4000 to the angle turns the sine into a cosine.
    out.echo = plus(base, times({fx_sin16(a + kEchoTurn) * lean * dist, fx_sin16(c) * dist,
                                 fx_sin16(a + 0x4000 + kEchoTurn) * lean * dist},
                                kEchoDistance));
    // With absolute_wobble the variation can just enlarge the element; without it, some elements
    // come out smaller than the plain size.
    const float w = fx_sin16(bb) * wobble;
    out.size = ((absolute_wobble ? std::abs(w) : w) + size_add) * se + base_size;
    return out;
}

// Gives neighbours different starting angles. Within a group of three each is 0x20A0 further on,
// and each new group drops back 0x18F0, so element 3 starts 0x48F0 after element 0. All turn at
// the same speed.
int64_t square_turn(int32_t counter, int32_t spin, int32_t k) {
    return int64_t{counter} * spin - 0x2000 + int64_t{k} * 0x20A0 - int64_t{k / 3} * 0x18F0;
}

void draw_sparks(const EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* b, const Vec& spawn) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(head->tex[kSparkTex]), kBlendAdd);
    const bool flicker = odd(b->counter) && b->spark_flicker != 0.0f;
    for (int32_t k = 0; k < kFxSparks; ++k) {
        const int32_t ramp = b->spark_ramps[k];
        // An element that waits, or gathers in phase 0 or 1, follows the spawn point. Once it
        // flies outwards its base stays put, so a moving spawn leaves it behind. This must run
        // before the skip below, or newborn elements would start from an old base.
        if (ramp <= 0 || b->phase == 0 || b->phase == 1) b->spark_bases[k] = spawn;
        const CloudElement el = cloud_element(b, b->spark_bases[k], k, ramp, 0.0f, b->spark_shape[0],
                                              b->spark_shape[1], b->spark_shape[2], b->spark_shape[3], true);
        // Ramps at or below 0 have not begun, and those held at 0x4000 are over.
        if (ramp < 1 || ramp > kFull - 1) continue;
        const uint8_t top = b->spark_colour.a;
        // Full alpha near the base, then a fall to 0 at the far end: 0x80 at e 0x3000 gives 0x40.
        // When the motion is reversed the same rule makes elements fade in as they gather.
        uint8_t alpha = el.e < 0x2000 ? top : static_cast<uint8_t>(top * (kFull - el.e) >> 13);
        float size = el.size;
        // The comma joins both changes under the one condition: larger and fainter on the same
        // frame.
        if (flicker) size *= kMoteFlickerSize, alpha = static_cast<uint8_t>(alpha * kMoteFlickerAlpha);
        const int64_t turn = square_turn(b->counter, b->spark_spin, k);
        draw_square(h, &q, el.position, size, turn, kBlendAdd,
                    rgba(b->spark_colour.r, b->spark_colour.g, b->spark_colour.b, alpha));
        if (odd(k)) {
            // Dividing by the spark's own alpha makes the echo reach its set colour at full
            // strength and dim in step with the spark. The other choice divides by a fixed 16 and
            // so scales the colour much higher.
            const int32_t divisor = b->echo_by_alpha != 0 ? top : kEchoDivisor;
            draw_square(h, &q, el.echo, size, turn, kBlendEcho,
                        rgba(static_cast<uint8_t>(fx_div(b->spark_echo[0] * alpha, divisor)),
                             static_cast<uint8_t>(fx_div(b->spark_echo[1] * alpha, divisor)),
                             static_cast<uint8_t>(fx_div(b->spark_echo[2] * alpha, divisor)), alpha));
        }
    }
}

// Works like draw_sparks, without echoes, and picks a part of the texture sheet for each mote. The
// wobble is signed here, so some motes are smaller than the base shape.
void draw_motes(const EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* b, const Vec& spawn) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(head->tex[kMoteTex]), kBlendAdd);
    const bool flicker = odd(b->counter) && b->mote_flicker != 0.0f;
    const uint16_t* cells = b->mote_cell_table;
    // Held between 1 and 4: at least 1 because it divides the index below, at most 4 because the
    // table has four columns.
    const int32_t in_use = b->mote_cells < 1 ? 1 : (b->mote_cells > 4 ? 4 : b->mote_cells);
    for (int32_t k = 0; k < kFxMotes; ++k) {
        const int32_t ramp = b->mote_ramps[k];
        if (ramp <= 0 || b->phase == 0 || b->phase == 1) b->mote_bases[k] = spawn;
        const CloudElement el = cloud_element(b, b->mote_bases[k], k, ramp, b->mote_base_distance, b->mote_spread,
                                              b->mote_base_size, b->mote_size_add, b->mote_wobble, false);
        if (ramp < 1 || ramp > kFull - 1) continue;
        const uint8_t top = b->mote_colour.a;
        uint8_t alpha = el.e < 0x2000 ? top : static_cast<uint8_t>(top * (kFull - el.e) >> 13);
        float size = el.size;
        if (flicker) size *= kMoteFlickerSize, alpha = static_cast<uint8_t>(alpha * kMoteFlickerAlpha);
        const int32_t cell = k % in_use;
        // The table holds four rows of four: left, top, width and height in sheet units. On a
        // sheet 128 wide, a cell at 32 with width 32 spans u from 0.25 to 0.5.
        const float u0 = cells[cell] / b->mote_sheet[0], v0 = cells[4 + cell] / b->mote_sheet[1];
        const float u1 = (cells[cell] + cells[8 + cell]) / b->mote_sheet[0];
        const float v1 = (cells[4 + cell] + cells[12 + cell]) / b->mote_sheet[1];
        q.corners[0].s = u0, q.corners[0].t = v0;
        q.corners[1].s = u1, q.corners[1].t = v0;
        q.corners[2].s = u1, q.corners[2].t = v1;
        q.corners[3].s = u0, q.corners[3].t = v1;
        draw_square(h, &q, el.position, size, square_turn(b->counter, b->mote_spin, k), kBlendAdd,
                    rgba(b->mote_colour.r, b->mote_colour.g, b->mote_colour.b, alpha));
    }
}

// Draws each swirl as a ribbon of seven points that winds out from the spawn point. Its path is
// computed anew from the index and the number of finished turns, so it holds still during a turn
// and changes for the next.
void draw_swirls(const EffectWorkHeader* h, const FxBurstHead* head, const FxBurstBody* b, const Vec& spawn) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(head->tex[kSwirlTex]), kBlendAdd);
    const float width = b->swirl_width * (odd(b->counter) ? kSwirlFlicker : 1.0f);
    for (int32_t k = 0; k < kFxSwirls; ++k) {
        const int32_t ramp = b->swirl_ramps[k];
        const int64_t n = b->swirl_turns[k];
        const int32_t e = fx_angle(n * 31062 + int64_t{k} * 9046) & 0xFFFF;
        const int32_t f = fx_angle(n * 30819 + int64_t{k} * 22627) & 0xFFFF;
        const int32_t g = fx_angle(n * 30243 + int64_t{k} * 21539) & 0xFFFF;
        // The angle f sets how far the path leans from the vertical. Values up to 4096, or within
        // 4095 of 0x8000, lie close to the poles, so they are pushed on by up to 0x2FFF.
        const bool bend = f <= 4096 || (f >= 28673 && f <= 36863);
        const int64_t big_f = bend ? int64_t{f} + e % 0x3000 : f;
        const int32_t sign = odd(k) ? -1 : 1;
        Vec points[kSwirlPoints];
        float depths[kSwirlPoints];
        for (int32_t p = 0; p < kSwirlPoints; ++p) {
            // Each later point lags the ramp by one spacing, which makes the tail. Points whose
            // ramp is still 0 or less sit on the spawn point, so a new swirl grows out of it.
            const int32_t c = clamp_ramp(ramp - b->swirl_spacing * p);
            // Over a full ramp l makes one and a half turns and o makes eight: a wide slow sway
            // with a small fast ripple on top. Odd swirls are mirrored through the sign.
            const int64_t l = g + int64_t{6} * c, o = g + int64_t{32} * c;
            const int32_t first = sign * fx_trunc(fx_cos16(l) * 1536.0f);
            const int32_t second = sign * fx_trunc(fx_sin16(o) * 336.0f);
            const int32_t third = sign * fx_trunc(fx_cos16(o) * 336.0f);
            const int32_t fourth = sign * fx_trunc(fx_sin16(l) * 1792.0f);
            const int64_t w = big_f + second + fourth, az = e + int64_t{first} + third;
            const float r = b->swirl_radius * static_cast<float>(c) / kFullF;
            const Vec at = plus(spawn, times({fx_sin16(az) * fx_sin16(w), fx_cos16(w), fx_cos16(az) * fx_sin16(w)}, r));
            points[p] = to_camera(h->view, at, &depths[p]);
        }
        const int32_t top = b->swirl_colour.a;
        // Alpha is full until 0x3000 and then falls to 0 over the last 0x1000, so 0x80 at ramp
        // 0x3800 gives 0x40. The leading point's ramp decides for the whole ribbon.
        const uint8_t alpha = ramp < 0x3000 ? static_cast<uint8_t>(top)
                                            : static_cast<uint8_t>(top * clamp_ramp(kFull - ramp) / 4096);
        const FxRgba colour = rgba(b->swirl_colour.r, b->swirl_colour.g, b->swirl_colour.b, alpha);
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t p = 0; p < kSwirlPoints - 1; ++p) {
            Vec corners[4];
            float pair[2] = {depths[p], depths[p + 1]};
            fx_beam_quad(corners, points[p], points[p + 1], pair, width, width);
            // Each segment takes a quarter of the texture's length, so the coordinates stay
            // continuous from one segment to the next; the six of them run to 1.5.
            const float v0 = p * 0.25f, v1 = (p + 1) * 0.25f;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int i = 0; i < 4; ++i)
                q.corners[i] = {us[i], vs[i], corners[i].x, corners[i].y, corners[i].z};
            queue(&q, fx_bucket(pair[0]));
        }
    }
}

// Rises over the first 0x1000, holds, and falls over the last 0x1000. A base of 0x80 gives 0x40 at
// e 0x800 and again at e 0x3800, and there is no jump at either bend.
uint8_t ring_alpha(uint8_t base, int32_t e) {
    if (e < 4096) return static_cast<uint8_t>(base * e >> 12);
    if (e > 0x2FFF) return static_cast<uint8_t>(base * (kFull - e) >> 12);
    return base;
}

// Draws tilted rings that show the screen from slightly beside themselves, which bends the picture
// behind them. The header's root transform serves as scratch space and is left holding the last
// ring's values, so set it again before relying on it.
void draw_rings(EffectWorkHeader* h, FxBurstBody* b) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAdd);
    fx_copy_quad_preset(&q, b->distortion_blend != 0 ? 1 : 0);
    for (int32_t k = 0; k < kFxRings; ++k) {
        const int32_t ramp = b->ring_ramps[k];
        const int32_t e = clamp_ramp(ramp);
        // A ring that has not begun follows the target; afterwards its centre stays where it was
        // until fx_burst_step starts it over.
        if (ramp <= 0) b->ring_centres[k] = b->target;
        const float scale = static_cast<float>(e) / kFullF;
        h->root_position = b->ring_centres[k];
        h->root_scale = {scale, scale, scale};
        h->root_rotation[0] = 0x5863 + k * 0x2358;
        h->root_rotation[1] = 0x2356 + k * 0x5358;
        h->root_rotation[2] = 0;
        h->root_flags = 0;
        fx_transform(h);
        // Stored before the skip below, so each ring's matrix is refreshed even when the ring is
        // not drawn.
        MtxCopy34(h->root_modelview, b->ring_mtx[k]);
        if (ramp < 1 || ramp > kFull - 1) continue;
        const uint8_t* rc = b->ring_colours;
        const FxRgba inner = rgba(rc[0], rc[2], rc[4], ring_alpha(b->ring_alpha_inner, e));
        const FxRgba outer = rgba(rc[1], rc[3], rc[5], ring_alpha(b->ring_alpha_outer, e));
        for (int32_t p = 0; p < kFxShapePoints - 1; ++p) {
            const Vec looked[4] = {b->shape1_outer[p], b->shape1_outer[p + 1], b->shape2_outer[p + 1],
                                   b->shape2_outer[p]};
            const Vec shown[4] = {b->shape1_inner[p], b->shape1_inner[p + 1], b->shape2_inner[p + 1],
                                  b->shape2_inner[p]};
            Vec corners[4];
            // Two passes share the corners array and their order counts. The first set gives the
            // screen coordinates to sample, the second overwrites it with the place to draw; put
            // then leaves u and v as the first pass set them.
            for (int i = 0; i < 4; ++i) mtx_mult_vec(b->ring_mtx[k], &looked[i], &corners[i]);
            fx_quad_screen_uv(&q, corners);
            for (int i = 0; i < 4; ++i) {
                mtx_mult_vec(b->ring_mtx[k], &shown[i], &corners[i]);
                put(&q, i, corners[i], i < 2 ? inner : outer);
            }
            // Rings go to the fixed bucket 0 instead of one chosen by depth.
            queue(&q, 0);
        }
    }
}

// Seeds the burst for both start and restart. Negative ramps are waiting times that stagger the
// elements: ring 1 begins at -0x800 and, at 0x300 a step, turns positive on its third. Bases and
// ring centres are left to the draw functions, which pin them while the ramps are still 0 or less.
void burst_values(FxBurstBody* b, const FxBurstLook& look, const FxBurstValues& values) {
    b->counter = 0;
    b->phase = 0;
    for (int32_t k = 0; k < kFxSwirls; ++k) b->swirl_ramps[k] = -0x100 * k, b->swirl_turns[k] = 0;
    b->swirl_step = 0x480;
    b->swirl_spacing = 768;
    b->swirl_radius = look.swirl_radius;
    b->swirl_width = look.swirl_width;
    b->swirl_colour = look.swirl_colour;
    b->distortion_blend = 0;
    shape_ring(b->shape1_inner, look.ring_radii[0], values.ring_plane);
    shape_ring(b->shape1_outer, look.ring_radii[0] * kShape1Outer, values.ring_plane);
    shape_ring(b->shape2_inner, look.ring_radii[1], values.ring_plane);
    shape_ring(b->shape2_outer, look.ring_radii[1] * kShape2Outer, values.ring_plane);
    for (int32_t k = 0; k < kFxRings; ++k) b->ring_ramps[k] = -0x800 * k;
    b->ring_step = 0x300;
    std::memcpy(b->ring_colours, look.ring_colours, sizeof b->ring_colours);
    b->ring_alpha_inner = look.ring_colours[6];
    b->ring_alpha_outer = look.ring_colours[7];
    // The sparks are spread evenly over one whole ramp, so once they loop, births come in a steady
    // stream instead of in clumps.
    for (int32_t k = 0; k < kFxSparks; ++k) b->spark_ramps[k] = -(kFull * k / kFxSparks);
    b->spark_flicker = 0.0f;
    b->spark_step = look.spark_step;
    b->spark_spin = 80;
    std::memcpy(b->spark_shape, look.spark_shape, sizeof b->spark_shape);
    b->spark_colour = look.spark_colour;
    std::memcpy(b->spark_echo, look.echo, 3);
    b->echo_by_alpha = values.echo_by_alpha ? 1 : 0;
    for (int32_t k = 0; k < kFxMotes; ++k) b->mote_ramps[k] = -0x80 * k;
    b->mote_flicker = 1.0f;
    b->mote_step = look.mote_step;
    b->mote_spin = 256;
    b->mote_base_distance = look.mote_base_distance;
    b->mote_spread = look.mote_spread;
    b->mote_base_size = look.mote_shape[0];
    b->mote_size_add = look.mote_shape[1];
    b->mote_wobble = look.mote_shape[2];
    b->mote_colour = rgba(0x80, 0x80, 0x80, 0x80);
    b->mote_cells = 1;
    b->mote_sheet[0] = 128.0f;
    b->mote_sheet[1] = 64.0f;
    std::memcpy(b->mote_cell_table, values.mote_cell_table, sizeof b->mote_cell_table);
}

// Moves a set of ramps on and either loops or holds them at the end. Looping subtracts a full ramp
// instead of setting 0, so the remainder survives and the spacing between elements does not drift.
void step_elements(int32_t* ramps, Vec* bases, int32_t count, int32_t step, int32_t phase, const Vec& spawn) {
    // In phase 1 finished elements wait at the full ramp, where they are not drawn. When looping
    // resumes, those held ones restart together at one step, which gives a common outburst. Past
    // the middle of the fade they stay finished.
    const bool hold = phase == 1 || phase > kEffectPhaseFadeMiddle;
    for (int32_t k = 0; k < count; ++k) {
        ramps[k] += step;
        if (ramps[k] < kFull) continue;
        if (hold) {
            ramps[k] = kFull;
        } else {
            ramps[k] -= kFull;
            bases[k] = spawn;
        }
    }
}

}  // namespace

// Takes the textures and sets the beam to its unlit state; the return value is what
// fx_textures_take reports. The end points from and to are not set here, so they must be filled
// before the first draw.
int fx_beam_start(FxBeamHead* head, FxBeamBody* b, float near_fan_radius, float far_fan_radius,
                  const FxBeamValues& v) {
    const int all = fx_textures_take(head->tex, v.textures, 3);
    head->counter = 0;
    head->phase = 0;
    head->flicker = 1.1f;
    b->glow_h = 1.5f;
    // At 0x800 a step the head needs eight steps to reach the target, and the tail later needs
    // eight to follow.
    b->head = 0, b->head_step = 0x800, b->tail = 0, b->tail_step = 0x800;
    b->near_glow = 0, b->far_glow = 0, b->near_glow_step = 768;
    std::memcpy(b->glow_radii, v.glow_radii, sizeof b->glow_radii);
    b->glow_centre = v.glow_centre;
    b->glow_rim = v.glow_rim;
    b->glow_fade = kFull, b->glow_fade_step = 0x400;
    b->glow_turn = 128;
    b->core_radius = v.core_radius;
    b->core_scroll[0] = 1, b->core_scroll[1] = 16;
    b->core_size[0] = v.core_size[0], b->core_size[1] = v.core_size[1];
    b->core_cell[0] = v.core_cell[0], b->core_cell[1] = v.core_cell[1];
    b->core_near = b->core_far = v.core_colour;
    b->ribbon_half_width = v.ribbon_half_width, b->ribbon_fringe = 3.0f;
    b->ribbon_spine = v.ribbon_spine;
    b->ribbon_edge = v.ribbon_edge;
    b->near_fan = 0, b->far_fan = 0, b->fan_step = 0x1000;
    b->near_fan_fade = kFull, b->far_fan_fade = kFull, b->fan_fade_step = 0x400;
    b->fan_spin = 0x200;
    b->near_fan_radius = near_fan_radius, b->far_fan_radius = far_fan_radius;
    std::memcpy(b->ray_root, v.ray_root, sizeof b->ray_root);
    std::memcpy(b->ray_tip, v.ray_tip, sizeof b->ray_tip);
    // Channel by channel, the near fan's byte before the far fan's.
    for (int c = 0; c < 3; ++c) {
        b->ray_colours[2 * c] = b->ray_colours[2 * c + 1] = v.ray_root_rgb[c];
        b->ray_colours[6 + 2 * c] = b->ray_colours[6 + 2 * c + 1] = v.ray_tip_rgb[c];
    }
    b->ray_alpha = 0x80;
    b->flash_radius = v.flash_radius, b->flash_width = v.flash_width;
    const uint8_t flash[7] = {v.flash_outer_rgb[0], v.flash_outer_rgb[1], v.flash_outer_rgb[2], v.flash_inner_rgb[0],
                              v.flash_inner_rgb[1], v.flash_inner_rgb[2], 0x80};
    for (int c = 0; c < 7; ++c) std::memset(b->flash_colours[c], flash[c], 5);
    // Half the angle between two ring points, 0x10000 / 24 being about 2730, so on odd frames the
    // corners fall midway between those of even frames.
    b->flash_turn = 0x555;
    for (int32_t& r : b->flash_ramps) r = 0;
    b->flash_step = 0x300;
    b->light_ramp = 0;
    b->light_slot = kFxLightSlot, b->light_flags = 4;
    std::memcpy(b->light_colour, v.light_rgb, 3);
    return all;
}

// Draws the beam as it stands without advancing it. The aim and transform come first because the
// glows and the tube read the matrix saved in head->mtx, in which the beam runs up the y axis from
// its start. Ribbons, rays and flash work from the world points instead.
void fx_beam_draw(EffectWorkHeader* h, FxBeamHead* head, FxBeamBody* b, const FxBeamLook& look) {
    Vec d;
    vec_sub(&b->to, &b->from, &d);
    const float length = vec_mag(&d);
    h->root_position = b->from;
    fx_beam_aim(&b->from, &b->to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    h->root_flags = 0;
    fx_transform(h);
    MtxCopy34(h->root_modelview, head->mtx);

    const int32_t tail = clamp_ramp(b->tail), top = clamp_ramp(b->head);
    // The visible length. The clamp makes it 0, not negative, should the tail ever pass the head.
    const int32_t g = clamp_ramp(top - tail);
    const Vec tail_point = {0.0f, length * static_cast<float>(tail) / kFullF, 0.0f};
    const Vec head_point = {0.0f, length * static_cast<float>(top) / kFullF, 0.0f};
    const float flicker = odd(head->counter) ? head->flicker : 1.0f;
    draw_glow(head, b, tail_point, glow_size(b->near_glow, b->glow_radii[0]) * flicker,
              glow_size(b->near_glow, b->glow_radii[1]) * flicker, 0.0f);
    if (look.far_glow)
        draw_glow(head, b, head_point, glow_size(b->far_glow, b->glow_radii[2]) * flicker,
                  glow_size(b->far_glow, b->glow_radii[3]) * flicker, look.far_glow_offset);
    draw_ribbons(h, head, b, d, g);
    draw_core(head, b, length, g, look);
    draw_fan(h, head, b, 0, look);
    if (look.far_fan) draw_fan(h, head, b, 1, look);
    draw_flash(h, head, b);
}

// Advances the beam by one frame. The caller moves the phase, except for the step from 4 to 5,
// which happens here when the head arrives.
void fx_beam_step(EffectWorkHeader* h, FxBeamHead* head, FxBeamBody* b) {
    int32_t& phase = head->phase;
    if (phase <= kEffectPhaseFadeLast) {
        // The light climbs in stages: by 0x400 up to 0x1000 while waiting, by 0x800 up to 0x1800
        // in phases 1 to 3, then jumps to 0x2000 and to full. After the middle of the fade it
        // sinks by 0x200 a step and stops at 0.
        int32_t& ramp = b->light_ramp;
        if (phase <= 0) {
            if (ramp <= 0xFFF) ramp = min_i(ramp + 0x400, 0x1000);
        } else if (phase <= 3) {
            if (ramp <= 0x17FF) ramp = min_i(ramp + 0x800, 0x1800);
        } else if (phase == 4) {
            ramp = 0x2000;
        } else if (phase <= kEffectPhaseFadeMiddle) {
            ramp = kFull;
        } else {
            ramp = max_i(ramp - 0x200, 0);
        }
        b->light_position = h->actor_point;
        fx_light_point(b->light_slot, static_cast<uint16_t>(b->light_flags), b->light_colour, ramp, b->light_position,
                       kBeamLight);
    }
    if (phase >= 4) {
        if (b->head < kFull) {
            b->head += b->head_step;
            if (b->head >= kFull) {
                b->head = kFull;
                // phase is a reference, so the rest of this call already sees 5, and the far rays
                // and the hit start on the frame of arrival. The test keeps a later phase set by
                // the caller from being pulled back.
                if (phase <= 4) phase = 5;
            }
        } else if (phase >= kEffectPhaseFadeMiddle) {
            b->tail = min_i(b->tail + b->tail_step, kFull);
        }
    }
    b->near_glow = min_i(b->near_glow + b->near_glow_step, kFull);
    // Before the first phase change just the light, the near glow and the counter move; fans and
    // flash wait.
    if (phase == 0) {
        ++head->counter;
        return;
    }
    if (phase == 4) b->far_glow = kFull;
    if (phase >= 5) b->far_glow = fx_trunc(b->glow_h * kFullF);
    if (phase == kEffectPhaseFadeLast) {
        b->near_glow = max_i(b->near_glow - b->near_glow_step, 0);
        b->far_glow = min_i(fx_trunc(b->glow_h * 768.0f + static_cast<float>(b->far_glow)),
                            fx_trunc(b->glow_h * 2.0f * kFullF));
        b->glow_fade = max_i(b->glow_fade - b->glow_fade_step, 0);
    }
    b->near_fan = min_i(b->near_fan + b->fan_step, kFull);
    if (phase >= kEffectPhaseFadeFirst) b->near_fan_fade = max_i(b->near_fan_fade - b->fan_fade_step, 0);
    if (phase >= 5) {
        b->far_fan = min_i(b->far_fan + b->fan_step, kFull);
        // Raised on each step from arrival until the effect ends, and not lowered here.
        if (phase < kEffectPhaseEnded) h->hit = 1;
        if (phase == kEffectPhaseFadeLast) {
            b->far_fan = min_i(b->far_fan + 0x400, 2 * kFull);
            b->far_fan_fade = max_i(b->far_fan_fade - b->fan_fade_step, 0);
        }
    }
    b->flash_ramps[0] = min_i(b->flash_ramps[0] + b->flash_step, kFull);
    ++head->counter;
}

// The caller's echo colour replaces the one in the start look. The look is copied first so the
// shared values stay unchanged.
int fx_burst_start(FxBurstHead* head, FxBurstBody* b, const uint8_t echo[3], const FxBurstValues& values) {
    const int all = fx_textures_take(head->tex, kBurstTextures, 5);
    FxBurstLook look = values.start;
    std::memcpy(look.echo, echo, sizeof look.echo);
    burst_values(b, look, values);
    return all;
}

// Resets the whole body, phase and counter included, but carries the two points across the clear.
// The textures belong to the head and are not taken again. The echo colour now comes from the
// restart look, not from the caller's start call.
void fx_burst_restart(FxBurstBody* b, const FxBurstValues& values) {
    const Vec actor = b->actor, target = b->target;
    std::memset(b, 0, sizeof(*b));
    b->actor = actor, b->target = target;
    burst_values(b, values.restart, values);
}

// Changes the body while drawing: bases of waiting elements are pinned to the spawn point. An
// element that begins between two draws flies from the base the last draw gave it.
void fx_burst_draw_cloud(const EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* b, const Vec& spawn) {
    draw_sparks(h, head, b, spawn);
    draw_motes(h, head, b, spawn);
}

void fx_burst_draw_rings(EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* b, const Vec& spawn) {
    draw_swirls(h, head, b, spawn);
    draw_rings(h, b);
}

// Advances the burst by one frame. Sparks and motes move in every phase, while swirls and rings
// wait until phase 2 and then loop up to the middle of the fade.
void fx_burst_step(EffectWorkHeader* h, FxBurstBody* b, const Vec& spawn) {
    step_elements(b->spark_ramps, b->spark_bases, kFxSparks, b->spark_step, b->phase, spawn);
    step_elements(b->mote_ramps, b->mote_bases, kFxMotes, b->mote_step, b->phase, spawn);
    if (b->phase >= 2 && b->phase <= kEffectPhaseFadeMiddle) {
        for (int32_t k = 0; k < kFxSwirls; ++k) {
            b->swirl_ramps[k] += b->swirl_step;
            // The new turn count feeds the path angles in draw_swirls, so each pass takes another
            // route. Both changes hang on the condition through the comma.
            if (b->swirl_ramps[k] >= kFull) b->swirl_ramps[k] -= kFull, ++b->swirl_turns[k];
        }
        for (int32_t k = 0; k < kFxRings; ++k) {
            b->ring_ramps[k] += b->ring_step;
            if (b->ring_ramps[k] >= kFull) b->ring_ramps[k] -= kFull, b->ring_centres[k] = b->target;
        }
        h->hit = 1;
    } else if (b->phase == kEffectPhaseFadeLast) {
        // In the last fade phase nothing starts over: ramps run to full and rest there, where
        // swirls have alpha 0 and rings are skipped.
        for (int32_t& r : b->swirl_ramps) r = min_i(r + b->swirl_step, kFull);
        for (int32_t& r : b->ring_ramps) r = min_i(r + b->ring_step, kFull);
    }
    ++b->counter;
}
